// Prints the calc layer's results over a fixed pseudo-random sweep, one line
// per case, for comparing two builds bit for bit (the arm64 build under
// qemu-user against the x86 one): every EffectiveRate as its bits, every
// NumberToText as its text and every TextToNumber as its bits.
//
//   calc_sweep_outputs [CASES]      CASES per kind, 200000 if not given
//
// The operands come from the whole range: whole amounts, decimal rates,
// arbitrary bit patterns (NaNs, infinities, subnormals), and texts as typed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc/effective_rate.h"
#include "calc/numeric_text.h"
#include "test_support.h"

namespace {

using quvenda::testing::Bits;
using quvenda::testing::FromBits;

double Operand(std::mt19937_64& rng) {
  switch (rng() % 5) {
    case 0:
      return static_cast<double>(rng() % 1000000);
    case 1:
      return static_cast<double>(rng() % 1000000) / 100.0;
    case 2:
      return FromBits(rng());  // anything, NaNs and infinities included
    case 3:
      return FromBits(rng() % 0x0020000000000000u);  // subnormals and the lowest normals
    default:
      return -static_cast<double>(rng() % 100000) / 10000.0;
  }
}

std::string Typed(std::mt19937_64& rng) {
  static const char kChars[] = "0123456789..--++eEe ,x";
  std::string text;
  const int length = static_cast<int>(rng() % 24);
  for (int i = 0; i < length; ++i) text += kChars[rng() % (sizeof kChars - 1)];
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const long cases = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
  if (cases <= 0) return 2;
  auto rng = quvenda::testing::Generator(100);
  for (long i = 0; i < cases; ++i) {
    const double a = Operand(rng), b = Operand(rng), c = Operand(rng);
    std::printf("rate %016llx %016llx %016llx %016llx\n", static_cast<unsigned long long>(Bits(a)),
                static_cast<unsigned long long>(Bits(b)), static_cast<unsigned long long>(Bits(c)),
                static_cast<unsigned long long>(Bits(quvenda::EffectiveRate(a, b, c))));
  }
  for (long i = 0; i < cases; ++i) {
    const double x = Operand(rng);
    std::printf("text %016llx %s\n", static_cast<unsigned long long>(Bits(x)),
                quvenda::NumberToText(x).c_str());
  }
  for (long i = 0; i < cases; ++i) {
    const std::string typed = Typed(rng);
    std::printf("number [%s] %016llx\n", typed.c_str(),
                static_cast<unsigned long long>(Bits(quvenda::TextToNumber(typed))));
  }
  return 0;
}

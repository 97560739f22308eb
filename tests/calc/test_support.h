#pragma once
// Small helpers shared by the calc tests.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace quvenda::testing {

inline std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }
inline double FromBits(std::uint64_t b) { return std::bit_cast<double>(b); }

inline std::string Hex(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "0x%016llx", static_cast<unsigned long long>(Bits(x)));
  return buffer;
}

// How many random cases a sweep runs: a quick sample normally, the long sweep
// when the build asks for it.
inline int SweepCases() {
#ifdef QUVENDA_LONG_TESTS
  return 10'000'000;
#else
  return 100'000;
#endif
}

// One generator for all sweeps, fixed seed: a failure reproduces.
inline std::mt19937_64 Generator(std::uint64_t salt) { return std::mt19937_64(0x5175'7665'6e64'61u ^ salt); }

}  // namespace quvenda::testing

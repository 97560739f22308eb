// Speed of the calculation core against the standard library doing the
// nearest comparable job. Figures go to bench/README.md; nothing here asserts.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "calc/effective_rate.h"
#include "calc/numeric_text.h"

namespace {

// What operators type into the fields.
const std::vector<std::string>& FieldTexts() {
  // The list mixes whole numbers, decimals, exponent form and a negative number. Being static, it
  // is built once on first use, so building it is never part of a timed loop.
  static const std::vector<std::string> texts = {"100", "20", "0.8446", "1.5E-2", "16513",
                                                 "27101", "0.5", "1000", "-25", "0.95"};
  return texts;
}

void BM_TextToNumber(benchmark::State& state) {
  const auto& texts = FieldTexts();
  for (auto _ : state) {
    // DoNotOptimize keeps each result alive, so the compiler cannot drop a call whose value goes
    // unused.
    for (const auto& t : texts) benchmark::DoNotOptimize(quvenda::TextToNumber(t));
  }
  // Ten texts per iteration, so the report gives a per-text rate that compares directly with
  // BM_FromChars.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_TextToNumber);

void BM_FromChars(benchmark::State& state) {
  const auto& texts = FieldTexts();
  for (auto _ : state) {
    for (const auto& t : texts) {
      double v;
      // The default general format takes both fixed and exponent forms, so "1.5E-2" and "-25" are
      // parsed here too.
      std::from_chars(t.data(), t.data() + t.size(), v);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_FromChars);

void BM_TextToNumberFullWidth(benchmark::State& state) {
  // "１００", "０．８４４６", "１．５Ｅ－２" in GBK
  const std::vector<std::string> texts = {"\xA3\xB1\xA3\xB0\xA3\xB0",
                                          "\xA3\xB0\xA3\xAE\xA3\xB8\xA3\xB4\xA3\xB4\xA3\xB6",
                                          "\xA3\xB1\xA3\xAE\xA3\xB5\xA3\xC5\xA3\xAD\xA3\xB2"};
  // Only three texts per iteration, so the items-per-second figure is per text, as in
  // BM_TextToNumber.
  for (auto _ : state) {
    for (const auto& t : texts) benchmark::DoNotOptimize(quvenda::TextToNumber(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_TextToNumberFullWidth);

void BM_TextToNumberTenMegabytes(benchmark::State& state) {
  // A 10 MB paste: digits all the way (the worst case: every byte is read).
  const std::string text = "0." + std::string(10'000'000, '7');
  // One conversion of the whole text per iteration.
  for (auto _ : state) benchmark::DoNotOptimize(quvenda::TextToNumber(text));
  // The text is 10,000,002 bytes ("0." plus ten million digits), so the report is a throughput in
  // bytes per second.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
// Each iteration reads the full 10 MB, so milliseconds are the readable unit.
BENCHMARK(BM_TextToNumberTenMegabytes)->Unit(benchmark::kMillisecond);

// Results as they come out of the calculation, and arbitrary doubles.
std::vector<double> ResultValues() {
  std::vector<double> values;
  // A fixed seed gives the same 64 values on every run, so figures compare across runs.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 64; ++i) {
    // a lies in 1 to 100000, never zero, and b lies in 0 to 49999.
    const double a = static_cast<double>(rng() % 100000 + 1), b = static_cast<double>(rng() % 50000);
    // c steps by 0.0001 from 0.0001 (draw 0) to 1.0 (draw 9999), so it is never zero.
    const double c = static_cast<double>(rng() % 10000 + 1) / 10000.0;
    values.push_back(quvenda::EffectiveRate(a, b, c));
  }
  // Six fixed values are appended, 70 in all, reaching very large and very small magnitudes.
  values.insert(values.end(), {100.0, 0.5, 0.8333333333333334, 1e21, 12345678901234.0, 2.5e-7});
  return values;
}

void BM_NumberToText(benchmark::State& state) {
  const auto values = ResultValues();
  for (auto _ : state) {
    for (double v : values) benchmark::DoNotOptimize(quvenda::NumberToText(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_NumberToText);

void BM_Snprintf13g(benchmark::State& state) {
  const auto values = ResultValues();
  // "%.13g" gives at most 13 significant digits plus sign, point and exponent, well inside 32
  // bytes.
  char buffer[32];
  for (auto _ : state) {
    for (double v : values) {
      std::snprintf(buffer, sizeof buffer, "%.13g", v);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_Snprintf13g);

void BM_EffectiveRate(benchmark::State& state) {
  std::vector<double> inputs;
  // Seed 9 with the same draws as BM_PlainDoubleRate, so both time identical triples.
  std::mt19937_64 rng(9);
  for (int i = 0; i < 300; ++i) {
    inputs.push_back(static_cast<double>(rng() % 100000));
    inputs.push_back(static_cast<double>(rng() % 50000));
    inputs.push_back(static_cast<double>(rng() % 10000 + 1) / 10000.0);
  }
  for (auto _ : state) {
    // The inputs are stored flat as (top-up, bonus, rate) triples, hence the step of 3.
    for (std::size_t i = 0; i < inputs.size(); i += 3) {
      benchmark::DoNotOptimize(quvenda::EffectiveRate(inputs[i], inputs[i + 1], inputs[i + 2]));
    }
  }
  // inputs.size() / 3 is 300 rates per iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size() / 3));
}
BENCHMARK(BM_EffectiveRate);

void BM_PlainDoubleRate(benchmark::State& state) {
  // The three operations in plain doubles, for scale (gives wrong bits now and then).
  std::vector<double> inputs;
  std::mt19937_64 rng(9);
  for (int i = 0; i < 300; ++i) {
    inputs.push_back(static_cast<double>(rng() % 100000));
    inputs.push_back(static_cast<double>(rng() % 50000));
    inputs.push_back(static_cast<double>(rng() % 10000 + 1) / 10000.0);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < inputs.size(); i += 3) {
      // Same order as EffectiveRate (sum, divide by c, divide a by that), but each step uses plain
      // double rounding.
      benchmark::DoNotOptimize(inputs[i] / ((inputs[i] + inputs[i + 1]) / inputs[i + 2]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size() / 3));
}
BENCHMARK(BM_PlainDoubleRate);

}  // namespace

// Supplies main, which reads the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();

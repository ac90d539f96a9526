// Parsing random number texts to doubles and singles against the standard library's from_chars.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numeric/number_parse.h"

namespace {

constexpr std::size_t kTexts = 4096;

// Random values over the whole range, printed with enough digits to tell them apart: 17 for a
// double, 9 for a single.
template <typename Value>
std::vector<std::string> random_texts(int digits) {
  std::mt19937_64 random(0x5EED0012);
  std::vector<std::string> texts;
  char buffer[64];
  while (texts.size() < kTexts) {
    Value value;
    if constexpr (sizeof(Value) == 8) {
      value = std::bit_cast<double>(random() & 0xFFEFFFFFFFFFFFFF);
    } else {
      value = std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7F800000));
    }
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits)
            .ptr;
    texts.emplace_back(buffer, end);
  }
  return texts;
}

void BM_ParseDoubleText(benchmark::State& state) {
  const std::vector<std::string> texts = random_texts<double>(17);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::parse_double_text(texts[i++ % kTexts]));
  state.SetItemsProcessed(state.iterations());
}

void BM_DoubleFromChars(benchmark::State& state) {
  const std::vector<std::string> texts = random_texts<double>(17);
  std::size_t i = 0;
  double value = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % kTexts];
    benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ParseSingleText(benchmark::State& state) {
  const std::vector<std::string> texts = random_texts<float>(9);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::parse_single_text(texts[i++ % kTexts]));
  state.SetItemsProcessed(state.iterations());
}

void BM_SingleFromChars(benchmark::State& state) {
  const std::vector<std::string> texts = random_texts<float>(9);
  std::size_t i = 0;
  float value = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % kTexts];
    benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ParseDoubleText);
BENCHMARK(BM_DoubleFromChars);
BENCHMARK(BM_ParseSingleText);
BENCHMARK(BM_SingleFromChars);

}  // namespace

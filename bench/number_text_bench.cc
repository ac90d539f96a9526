// Text forms of random singles and doubles against the standard library's shortest-free general
// format with the same number of digits (16 and 7).
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <vector>

#include "numeric/number_text.h"

namespace {

constexpr std::size_t kValues = 4096;

std::vector<double> random_doubles() {
  std::mt19937_64 random(0x5EED0010);
  std::vector<double> values;
  while (values.size() < kValues) {
    values.push_back(std::bit_cast<double>(random() & 0xFFEFFFFFFFFFFFFF));
  }
  return values;
}

std::vector<float> random_singles() {
  std::mt19937_64 random(0x5EED0011);
  std::vector<float> values;
  while (values.size() < kValues) {
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7F800000)));
  }
  return values;
}

template <typename Value>
void text_form_into_buffer(benchmark::State& state, const std::vector<Value>& values) {
  numeric::NumberTextBuffer buffer;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numeric::format_text_form(values[i++ % kValues], buffer));
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename Value>
void text_form_as_string(benchmark::State& state, const std::vector<Value>& values) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::text_form(values[i++ % kValues]));
  state.SetItemsProcessed(state.iterations());
}

template <typename Value>
void to_chars_general(benchmark::State& state, const std::vector<Value>& values, int precision) {
  char buffer[64];
  std::size_t i = 0;
  for (auto _ : state) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i++ % kValues],
                                      std::chars_format::general, precision);
    benchmark::DoNotOptimize(result.ptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DoubleTextForm(benchmark::State& state) { text_form_into_buffer(state, random_doubles()); }
void BM_DoubleTextFormString(benchmark::State& state) {
  text_form_as_string(state, random_doubles());
}
void BM_DoubleToChars16(benchmark::State& state) { to_chars_general(state, random_doubles(), 16); }
void BM_SingleTextForm(benchmark::State& state) { text_form_into_buffer(state, random_singles()); }
void BM_SingleTextFormString(benchmark::State& state) {
  text_form_as_string(state, random_singles());
}
void BM_SingleToChars7(benchmark::State& state) { to_chars_general(state, random_singles(), 7); }

BENCHMARK(BM_DoubleTextForm);
BENCHMARK(BM_DoubleTextFormString);
BENCHMARK(BM_DoubleToChars16);
BENCHMARK(BM_SingleTextForm);
BENCHMARK(BM_SingleTextFormString);
BENCHMARK(BM_SingleToChars7);

}  // namespace

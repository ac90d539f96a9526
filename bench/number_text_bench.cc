// Text forms of singles and doubles against the standard library's to_chars: the general format
// with the same number of digits (16 and 7), and the shortest form that reads back. Whole
// scores, scores with a few decimals, random values over the whole range, and a mix of the
// three.
#include <benchmark/benchmark.h>

#include <charconv>
#include <vector>

#include "numeric/number_text.h"
#include "score_sets.h"

namespace {

using bench::Set;

// Value alone decides whether format_text_form is handed a double or a float. The timed step is
// one value turned into text, with the buffer set up once outside the loop.
template <typename Value>
void text_form(benchmark::State& state, Set set) {
  // The fixed seed in bench::values gives to_chars below the same values in the same order for the
  // same Value and Set, so their times can be compared.
  const std::vector<Value> values = bench::values<Value>(set);
  numeric::NumberTextBuffer buffer;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numeric::format_text_form(values[i++ % bench::kSetSize], buffer));
  }
  state.SetItemsProcessed(state.iterations());
}

// precision 0: the shortest form.
template <typename Value>
void to_chars(benchmark::State& state, Set set, int precision) {
  const std::vector<Value> values = bench::values<Value>(set);
  // The longest shortest form of a double takes 24 characters, as in -2.2250738585072014e-308, so
  // 64 leave room for each form asked for here and the error code is not looked at.
  char buffer[64];
  std::size_t i = 0;
  for (auto _ : state) {
    const Value value = values[i++ % bench::kSetSize];
    // The two forms can differ: the double sum 0.1 + 0.2 gives 0.30000000000000004 in the shortest
    // form, but 0.3 in the general format with 16 digits, which drops trailing zeros.
    const auto result = precision == 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                       : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                       std::chars_format::general, precision);
    // The pointer into buffer escapes here, and ClobberMemory then makes the compiler treat the
    // characters as read, so writing them cannot be optimized away.
    benchmark::DoNotOptimize(result.ptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// The digit count is fixed here, by function name, so that the registrations below vary just the
// set.
void DoubleTextForm(benchmark::State& state, Set set) { text_form<double>(state, set); }
void DoubleToChars16(benchmark::State& state, Set set) { to_chars<double>(state, set, 16); }
void DoubleToCharsShortest(benchmark::State& state, Set set) { to_chars<double>(state, set, 0); }
void SingleTextForm(benchmark::State& state, Set set) { text_form<float>(state, set); }
void SingleToChars7(benchmark::State& state, Set set) { to_chars<float>(state, set, 7); }
void SingleToCharsShortest(benchmark::State& state, Set set) { to_chars<float>(state, set, 0); }

// Registered in threes, so the report lists the text form beside its two to_chars rivals for one
// set.
BENCHMARK_CAPTURE(DoubleTextForm, Whole, Set::kWhole);
BENCHMARK_CAPTURE(DoubleToChars16, Whole, Set::kWhole);
BENCHMARK_CAPTURE(DoubleToCharsShortest, Whole, Set::kWhole);
BENCHMARK_CAPTURE(DoubleTextForm, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(DoubleToChars16, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(DoubleToCharsShortest, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(DoubleTextForm, Any, Set::kAny);
BENCHMARK_CAPTURE(DoubleToChars16, Any, Set::kAny);
BENCHMARK_CAPTURE(DoubleToCharsShortest, Any, Set::kAny);
BENCHMARK_CAPTURE(DoubleTextForm, Mixed, Set::kMixed);
BENCHMARK_CAPTURE(DoubleToChars16, Mixed, Set::kMixed);
BENCHMARK_CAPTURE(DoubleToCharsShortest, Mixed, Set::kMixed);
BENCHMARK_CAPTURE(SingleTextForm, Whole, Set::kWhole);
BENCHMARK_CAPTURE(SingleToChars7, Whole, Set::kWhole);
BENCHMARK_CAPTURE(SingleToCharsShortest, Whole, Set::kWhole);
BENCHMARK_CAPTURE(SingleTextForm, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(SingleToChars7, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(SingleToCharsShortest, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(SingleTextForm, Any, Set::kAny);
BENCHMARK_CAPTURE(SingleToChars7, Any, Set::kAny);
BENCHMARK_CAPTURE(SingleToCharsShortest, Any, Set::kAny);
BENCHMARK_CAPTURE(SingleTextForm, Mixed, Set::kMixed);
BENCHMARK_CAPTURE(SingleToChars7, Mixed, Set::kMixed);
BENCHMARK_CAPTURE(SingleToCharsShortest, Mixed, Set::kMixed);

}  // namespace

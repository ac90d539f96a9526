// Parsing number texts to doubles and singles against the standard library's from_chars: whole
// scores, scores with a few decimals, random values over the whole range, and a mix of the three.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "numeric/number_parse.h"
#include "score_sets.h"

namespace {

using bench::Set;

// The size of Value picks the parser at compile time: 8 bytes takes the double parser, any other
// size the single parser. One iteration parses one text, so the reported item rate is parses per
// second.
template <typename Value>
void parse(benchmark::State& state, Set set) {
  // Built before the loop, so making the texts is not timed. bench::texts starts from a fixed
  // seed, so from_chars below reads the same texts for the same Value and Set.
  const std::vector<std::string> texts = bench::texts<Value>(set);
  std::size_t i = 0;
  for (auto _ : state) {
    // The index wraps at 4096, the length of texts, so iteration 4096 reads texts[0] again.
    const std::string& text = texts[i++ % bench::kSetSize];
    if constexpr (sizeof(Value) == 8) {
      benchmark::DoNotOptimize(numeric::parse_double_text(text));
    } else {
      benchmark::DoNotOptimize(numeric::parse_single_text(text));
    }
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename Value>
void from_chars(benchmark::State& state, Set set) {
  const std::vector<std::string> texts = bench::texts<Value>(set);
  std::size_t i = 0;
  Value value = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % bench::kSetSize];
    // The call returns an end pointer and an error code but delivers the number through value, so
    // both go to DoNotOptimize to keep the compiler from dropping either.
    benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

// Plain names for the template instances: BENCHMARK_CAPTURE reports the function's name with the
// case, as in ParseDouble/Whole.
void ParseDouble(benchmark::State& state, Set set) { parse<double>(state, set); }
void DoubleFromChars(benchmark::State& state, Set set) { from_chars<double>(state, set); }
void ParseSingle(benchmark::State& state, Set set) { parse<float>(state, set); }
void SingleFromChars(benchmark::State& state, Set set) { from_chars<float>(state, set); }

BENCHMARK_CAPTURE(ParseDouble, Whole, Set::kWhole);
BENCHMARK_CAPTURE(DoubleFromChars, Whole, Set::kWhole);
BENCHMARK_CAPTURE(ParseDouble, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(DoubleFromChars, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(ParseDouble, Any, Set::kAny);
BENCHMARK_CAPTURE(DoubleFromChars, Any, Set::kAny);
BENCHMARK_CAPTURE(ParseDouble, Mixed, Set::kMixed);
BENCHMARK_CAPTURE(DoubleFromChars, Mixed, Set::kMixed);
BENCHMARK_CAPTURE(ParseSingle, Whole, Set::kWhole);
BENCHMARK_CAPTURE(SingleFromChars, Whole, Set::kWhole);
BENCHMARK_CAPTURE(ParseSingle, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(SingleFromChars, Decimal, Set::kDecimal);
BENCHMARK_CAPTURE(ParseSingle, Any, Set::kAny);
BENCHMARK_CAPTURE(SingleFromChars, Any, Set::kAny);
BENCHMARK_CAPTURE(ParseSingle, Mixed, Set::kMixed);
BENCHMARK_CAPTURE(SingleFromChars, Mixed, Set::kMixed);

}  // namespace

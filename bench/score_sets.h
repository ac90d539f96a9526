// The number sets the benchmarks use: the scores a roster holds (whole numbers, and a few with
// decimals), random values over the whole range, and a mix of the three.
#ifndef BENCH_SCORE_SETS_H_
#define BENCH_SCORE_SETS_H_

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bench {

inline constexpr std::size_t kSetSize = 4096;

// Whole scores as the game writes them: mostly a few digits, some negative, some large.
inline double whole_score(std::mt19937_64& random) {
  const int digits = std::uniform_int_distribution<int>(1, 7)(random);
  std::uint64_t limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  const auto magnitude = static_cast<double>(random() % limit);
  return random() % 8 == 0 ? -magnitude : magnitude;
}

// Scores with one to three decimals.
inline double decimal_score(std::mt19937_64& random) {
  const double scale[] = {10, 100, 1000};
  return whole_score(random) / scale[random() % 3];
}

// Any finite value of the kind.
template <typename Value>
Value any_value(std::mt19937_64& random) {
  if constexpr (sizeof(Value) == 8) {
    return std::bit_cast<double>(random() & 0xFFEFFFFFFFFFFFFF);
  } else {
    return std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7F800000));
  }
}

enum class Set { kWhole, kDecimal, kAny, kMixed };

template <typename Value>
std::vector<Value> values(Set set) {
  std::mt19937_64 random(0x5EED0012);
  std::vector<Value> result;
  while (result.size() < kSetSize) {
    const Set pick = set == Set::kMixed ? static_cast<Set>(result.size() % 3) : set;
    switch (pick) {
      case Set::kWhole:
        result.push_back(static_cast<Value>(whole_score(random)));
        break;
      case Set::kDecimal:
        result.push_back(static_cast<Value>(decimal_score(random)));
        break;
      default:
        result.push_back(any_value<Value>(random));
    }
  }
  return result;
}

// The values as field texts: the shortest form that reads back to each (what the game and an
// editor write), never more digits than the kind keeps.
template <typename Value>
std::vector<std::string> texts(Set set) {
  std::vector<std::string> result;
  char buffer[64];
  for (const Value value : values<Value>(set)) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    result.emplace_back(buffer, end);
  }
  return result;
}

}  // namespace bench

#endif  // BENCH_SCORE_SETS_H_

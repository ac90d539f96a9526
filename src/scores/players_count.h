// How many players a period has: the entries that the roster's load reads, k = 1, 2, ... while
// k <= count, so a count of 2.5 has two and a count below 1 none.
#ifndef SCORES_PLAYERS_COUNT_H_
#define SCORES_PLAYERS_COUNT_H_

#include <cstdint>
#include <limits>

namespace scores {

inline std::uint64_t players_count(float count) {
  if (!(count >= 1)) return 0;                        // a NaN too, which no read gives
  constexpr float kBeyond = 18446744073709551616.0f;  // 2^64
  if (count >= kBeyond) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(count);
}

}  // namespace scores

#endif  // SCORES_PLAYERS_COUNT_H_

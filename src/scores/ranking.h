// The ranking rule of the roster: descending score, equal scores in file order. It gives exactly
// the order that exchange passes over the roster give (swap neighbours only when the first
// scores strictly less), in O(n log n).
#ifndef SCORES_RANKING_H_
#define SCORES_RANKING_H_

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "scores/roster.h"

namespace scores {

// A score as an unsigned key whose order is the ranking's: a greater score gets a smaller key,
// equal scores get the same key (-0 and +0 are equal), and a NaN, which no read produces, ranks
// after every number and level with other NaNs. A single converts to a double exactly, so both
// precisions share the key.
inline std::uint64_t rank_key(double score) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  if (std::isnan(score)) return std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(score + 0.0);  // -0 becomes +0
  const std::uint64_t ascending = (bits & kSign) != 0 ? ~bits : bits | kSign;
  return ~ascending;
}

// Sorts small (key, file position) pairs rather than the entries themselves: the position breaks
// ties, so equal scores keep their file order, and each entry moves once.
template <typename Score>
void rank(Roster<Score>& roster) {
  std::vector<std::pair<std::uint64_t, std::size_t>> order;
  order.reserve(roster.entries.size());
  for (std::size_t i = 0; i < roster.entries.size(); ++i) {
    order.emplace_back(rank_key(static_cast<double>(roster.entries[i].score)), i);
  }
  std::sort(order.begin(), order.end());
  std::vector<Entry<Score>> ranked;
  ranked.reserve(roster.entries.size());
  for (const auto& [key, position] : order) ranked.push_back(std::move(roster.entries[position]));
  roster.entries = std::move(ranked);
}

}  // namespace scores

#endif  // SCORES_RANKING_H_

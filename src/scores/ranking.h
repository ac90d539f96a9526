// The ranking rule of the roster: descending score, equal scores in file order. It gives exactly
// the order that exchange passes over the roster give (swap neighbours only when the first
// scores strictly less). The programs show only the first entries of that order, so the roster is
// ranked while it is read: only the best entries so far are kept.
#ifndef SCORES_RANKING_H_
#define SCORES_RANKING_H_

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "numeric/ieee_bits.h"
#include "scores/roster.h"

namespace scores {

// A score as an unsigned key whose order is the ranking's: a greater score gets a smaller key,
// equal scores get the same key (-0 and +0 are equal), and a NaN, which no read produces, ranks
// after every number and level with other NaNs. A single converts to a double exactly, so both
// precisions share the key.
inline std::uint64_t rank_key(double score) {
  using Bits = numeric::IeeeBits<double>;
  if (std::isnan(score)) return std::numeric_limits<std::uint64_t>::max();
  const Bits bits(score + 0.0);  // -0 becomes +0
  const std::uint64_t ascending = bits.sign() ? ~bits.bits() : bits.bits() | Bits::kSignBit;
  return ~ascending;
}

// The first `kept` entries of the ranked roster, gathered from the entries offered in file order.
// An entry ranks by (key, file position); each offered entry comes after every kept one, so it
// enters only with a key strictly below the last kept key, and after every kept entry of its
// own key. Names are copied only for entries that enter.
template <typename Score>
class BestEntries {
 public:
  explicit BestEntries(std::size_t kept)
      : kept_(kept),
        bar_(kept == 0 ? std::numeric_limits<double>::infinity()
                       : -std::numeric_limits<double>::infinity()) {
    entries_.reserve(kept);
    keys_.reserve(kept);
  }

  // The score that an entry offered next must exceed to be kept: -infinity while there is room,
  // +infinity when nothing is kept.
  double bar() const { return bar_; }

  // Whether an entry with this score, offered next, would be kept.
  bool admits(Score score) const { return admits_key(rank_key(static_cast<double>(score))); }

  void offer(std::string_view name, Score score) {
    const std::uint64_t key = rank_key(static_cast<double>(score));
    if (!admits_key(key)) return;
    const auto place =
        static_cast<std::size_t>(std::upper_bound(keys_.begin(), keys_.end(), key) - keys_.begin());
    if (entries_.size() < kept_) {
      entries_.emplace_back();
      keys_.push_back(key);
    }
    // The last slot, free or dropped, takes the new entry and moves up to its place; its string
    // keeps its room for the next name.
    entries_.back().name.assign(name);
    entries_.back().score = score;
    keys_.back() = key;
    std::rotate(entries_.begin() + static_cast<std::ptrdiff_t>(place), entries_.end() - 1,
                entries_.end());
    std::rotate(keys_.begin() + static_cast<std::ptrdiff_t>(place), keys_.end() - 1, keys_.end());
    if (entries_.size() == kept_) bar_ = static_cast<double>(entries_.back().score);
  }

  // The kept entries in rank order.
  std::vector<Entry<Score>> take() { return std::move(entries_); }

 private:
  bool admits_key(std::uint64_t key) const {
    return entries_.size() < kept_ || (kept_ > 0 && key < keys_.back());
  }

  std::size_t kept_;
  std::vector<Entry<Score>> entries_;
  std::vector<std::uint64_t> keys_;
  double bar_;
};

}  // namespace scores

#endif  // SCORES_RANKING_H_

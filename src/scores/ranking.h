// The ranking rule of the roster: descending score, equal scores in file order. It gives exactly
// the order that exchange passes over the roster give (swap neighbours only when the first
// scores strictly less), in O(n log n).
#ifndef SCORES_RANKING_H_
#define SCORES_RANKING_H_

#include <algorithm>
#include <cmath>

#include "scores/roster.h"

namespace scores {

// Whether score `a` ranks strictly before score `b`, compared in the roster's own precision.
// A NaN (which no read produces) ranks after every number and level with other NaNs, so that
// the relation stays a strict weak order and the sort's preconditions hold whatever it meets.
template <typename Score>
bool ranks_before(Score a, Score b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

template <typename Score>
void rank(Roster<Score>& roster) {
  std::stable_sort(
      roster.entries.begin(), roster.entries.end(),
      [](const Entry<Score>& a, const Entry<Score>& b) { return ranks_before(a.score, b.score); });
}

}  // namespace scores

#endif  // SCORES_RANKING_H_

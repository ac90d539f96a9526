// The roster as the programs hold it: the count as player.dat holds it and the best entries of
// the file in rank order. gtbull holds single scores, maint double scores; each ranks in its own
// precision.
#ifndef SCORES_ROSTER_H_
#define SCORES_ROSTER_H_

#include <string>
#include <vector>

namespace scores {

// One player of the period. The roster file also holds a note after each name; no program uses
// it, so it is read past and not kept.
template <typename Score>
struct Entry {
  std::string name;
  Score score = 0;
};

template <typename Score>
struct Roster {
  // As read, not rounded: loops over the roster compare against it as a number, so a count of
  // 2.5 means two entries.
  float count = 0;
  // The first entries of the ranked roster, as many as the load kept: entries[0] is the leader.
  std::vector<Entry<Score>> entries;
};

using SingleRoster = Roster<float>;
using DoubleRoster = Roster<double>;

// The leader; an empty name and score 0 when the roster holds no entry (a count below 1).
template <typename Score>
Entry<Score> first_entry(const Roster<Score>& roster) {
  return roster.entries.empty() ? Entry<Score>{} : roster.entries.front();
}

}  // namespace scores

#endif  // SCORES_ROSTER_H_

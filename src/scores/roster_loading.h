// Loading the roster from player.dat: the count as a single, then for k = 1, 2, ... while
// k <= count the name, the note and the score of entry k. The roster is ranked as it is read and
// only its best entries are kept, so a roster of any length loads in the same memory. The caller
// opens and closes the file.
#ifndef SCORES_ROSTER_LOADING_H_
#define SCORES_ROSTER_LOADING_H_

#include <cstddef>

#include "scores/roster.h"

namespace textio {
class Channels;
}

namespace scores {

enum class Sizing {
  // gtbull sizes its roster from the count before it reads an entry: r is the count rounded to
  // the nearest whole number, halves to even. r outside -32,768..32,767 is 6 "Overflow"; r below
  // 0 or of 16,384 or more is 9 "Subscript out of range"; r of exactly 16,383 is 7 "Out of
  // memory" (its three 4-byte arrays of positions 0..r would need exactly 65,536 bytes).
  kFromCount,
  // Any count: the file may hold any number of entries.
  kUnbounded,
};

// Both read the whole roster from the open input channel `number` and keep its first `kept`
// entries in rank order (descending score, equal scores in file order). Every failure is a fatal
// error of the frame: those of the field reader (62 "Input past end of file" for a short file)
// and those of the sizing rule.
SingleRoster load_single_roster(textio::Channels& channels, int number, Sizing sizing,
                                std::size_t kept);
DoubleRoster load_double_roster(textio::Channels& channels, int number, Sizing sizing,
                                std::size_t kept);

}  // namespace scores

#endif  // SCORES_ROSTER_LOADING_H_

// The standings for browsers and scripts: the same top ten as the bulletins, with names in
// Unicode, when they were made and how many players the period has.
#ifndef BULLETIN_STANDINGS_H_
#define BULLETIN_STANDINGS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/local_time.h"
#include "scores/roster.h"

namespace bulletin {

// One shown entry.
struct Standing {
  int rank = 0;  // its place in the list, from 1; equal scores keep file order, as the bulletins
  // The whole name, not cut to the bulletins' name column, in UTF-8 from code page 437: control
  // bytes and bytes from 80h on as the characters that the code page shows for them.
  std::string name;
  // The score's text form as the bulletins show it, without the blank of a sign position.
  std::string score_text;
  // The shortest decimal that reads back as the same single: a JSON number, "1e+07" included.
  std::string score_number;
};

struct Standings {
  std::string title;
  host::LocalTime made;
  std::uint64_t players = 0;
  std::vector<Standing> shown;
};

// The first entries of the ranked roster while their position is at most `shown`, their names
// whole.
Standings make_standings(std::string_view title, const scores::SingleRoster& roster, float shown,
                         std::uint64_t players, const host::LocalTime& made);

}  // namespace bulletin

#endif  // BULLETIN_STANDINGS_H_

// The standings as JSON (RFC 8259), for scripts and chat bots:
//
//   {
//     "title": "Glyphtangle",
//     "made": "2026-01-05T04:00:00+01:00",
//     "players": 12,
//     "standings": [
//       {"rank": 1, "name": "ada", "score": 7735, "score_text": "7735"},
//       {"rank": 2, "name": "Lucía Fernández", "score": 2980.5, "score_text": "2980.5"}
//     ]
//   }
//
// in UTF-8, each line ended by CR LF. "made" is when the file was made, in local time with its
// offset from UTC; "players" how many players the period has; "standings" the shown entries in
// rank order, each with its place, its whole name (in Unicode from code page 437), its score as
// a number that reads back as the same single, and its score's text as the bulletins show it. Only
// the quotation mark and the backslash are escaped: no name decodes to a control character.
//
// With a history, "standings" is followed by
//
//     "history": [
//       {"closed": "2026-01-05T04:00:00+01:00", "leader": "ada", "score": 7735,
//        "score_text": "7735", "players": 12, "best": true}
//     ]
//
// (each entry on one line): the last periods, the newest first, then the best period of all where
// it is older than all of them; "best" marks it. "leader" is the history's UTF-8 as it is, its
// control characters escaped; "score" the score as written, made a JSON number (".5" is 0.5),
// "score_text" the score as written.
#ifndef BULLETIN_STANDINGS_JSON_H_
#define BULLETIN_STANDINGS_JSON_H_

#include <string>
#include <string_view>

#include "bulletin/standings.h"
#include "scores/period_history.h"

namespace textio {
class Channels;
}

namespace bulletin {

// The text as a JSON string, quotation marks included.
std::string json_string(std::string_view text);

// The decimal number of a history's score text (scores::ClosedPeriod::score_text) in the form of
// a JSON number, of the same value: "+.5E+3" is "0.5E+3", "007" is "7", "5." is "5".
std::string json_number(std::string_view decimal);

// Writes the standings to the native path `path` (as the operator typed it), line by line as the
// bulletins are written; "history" only where `history` is given.
void write_standings_json(textio::Channels& channels, std::string_view path,
                          const Standings& standings,
                          const scores::PeriodHistory* history = nullptr);

}  // namespace bulletin

#endif  // BULLETIN_STANDINGS_JSON_H_

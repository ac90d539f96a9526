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
#ifndef BULLETIN_STANDINGS_JSON_H_
#define BULLETIN_STANDINGS_JSON_H_

#include <string>
#include <string_view>

#include "bulletin/standings.h"

namespace textio {
class Channels;
}

namespace bulletin {

// The text as a JSON string, quotation marks included.
std::string json_string(std::string_view text);

// Writes the standings to the native path `path` (as the operator typed it), line by line as the
// bulletins are written.
void write_standings_json(textio::Channels& channels, std::string_view path,
                          const Standings& standings);

}  // namespace bulletin

#endif  // BULLETIN_STANDINGS_JSON_H_

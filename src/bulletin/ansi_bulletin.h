// The ANSI bulletin: the top ten drawn as a 52-column box of code-page-437 double lines, a white
// frame around a blue panel, the title, a heading and one line per shown player in bright
// colours.
#ifndef BULLETIN_ANSI_BULLETIN_H_
#define BULLETIN_ANSI_BULLETIN_H_

#include <string_view>

#include "scores/roster.h"

namespace textio {
class Channels;
}

namespace bulletin {

// Writes the bulletin to `path`, showing the first entries of the ranked roster while their
// position is at most `shown`, each name as shown_name() shows it.
void write_ansi_bulletin(textio::Channels& channels, std::string_view path, std::string_view title,
                         const scores::SingleRoster& roster, float shown);

}  // namespace bulletin

#endif  // BULLETIN_ANSI_BULLETIN_H_

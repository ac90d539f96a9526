// The plain bulletin: the same top ten as the ANSI bulletin in plain text, for terminals that
// do not speak ANSI.
#ifndef BULLETIN_PLAIN_BULLETIN_H_
#define BULLETIN_PLAIN_BULLETIN_H_

#include <string_view>

#include "scores/roster.h"

namespace textio {
class Channels;
}

namespace bulletin {

// Writes the bulletin to `path`, showing the first entries of the ranked roster while their
// position is at most `shown`.
void write_plain_bulletin(textio::Channels& channels, std::string_view path, std::string_view title,
                          const scores::SingleRoster& roster, float shown);

}  // namespace bulletin

#endif  // BULLETIN_PLAIN_BULLETIN_H_

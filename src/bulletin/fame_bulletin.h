// The hall of fame bulletin (gtbull --fame): the last periods' leaders and the best period of
// all, drawn in the top-ten bulletin's box and colours for the same callers' terminals, in code
// page 437 with CR LF line ends. Under the title, "H A L L    O F    F A M E" and a line for each
// of the last ten periods, the newest first; then "B E S T    O F    A L L" and the best period.
// A line is the date the period closed (bright white), its leader (bright green, in the name
// column of the top ten) and the score (bright red, as the top ten shows a score). A history of
// no period shows "no period closed yet" in place of both lists.
#ifndef BULLETIN_FAME_BULLETIN_H_
#define BULLETIN_FAME_BULLETIN_H_

#include <string_view>

#include "scores/period_history.h"

namespace textio {
class Channels;
}

namespace bulletin {

// Writes the bulletin to the native path `path` (as the operator typed it). The names of the
// history are UTF-8: each is shown in code page 437 ("?" for a character it has none for), then
// as the bulletins show names (shown_name.h).
void write_fame_bulletin(textio::Channels& channels, std::string_view path, std::string_view title,
                         const scores::PeriodHistory& history);

}  // namespace bulletin

#endif  // BULLETIN_FAME_BULLETIN_H_

// The standings page: one self-contained HTML5 file in UTF-8 (inline style, no script, nothing
// fetched from elsewhere) that shows the top ten in the ANSI bulletin's look: a white frame with
// a double line around a blue panel, the title in bright cyan, the heading in bright yellow, the
// names in bright green and the scores in bright red. The rows are a table with header cells,
// which reads well, copies into a spreadsheet and works with a screen reader. Below them: how
// many players the period has, and when the page was made. With a history, a second table
// follows, the hall of fame: the last periods, the newest first (the local date each closed, its
// leader, the score as the history writes it, the players), the best period of all marked "best",
// in a row of its own at the end where it is older than all of them.
#ifndef BULLETIN_STANDINGS_PAGE_H_
#define BULLETIN_STANDINGS_PAGE_H_

#include <string>
#include <string_view>

#include "bulletin/standings.h"
#include "scores/period_history.h"

namespace textio {
class Channels;
}

namespace bulletin {

// UTF-8 text as HTML text: the five bytes that could open or close markup written as character
// references, so that whatever a name holds shows as its characters.
std::string html_text(std::string_view text);

// Writes the page to the native path `path` (as the operator typed it), line by line as the
// bulletins are written; the hall of fame only where `history` is given. The names of the history
// are UTF-8 already: they are escaped as the roster's are, with the characters that a document's
// text may not hold shown as "?" (scores::printable_text).
void write_standings_page(textio::Channels& channels, std::string_view path,
                          const Standings& standings,
                          const scores::PeriodHistory* history = nullptr);

}  // namespace bulletin

#endif  // BULLETIN_STANDINGS_PAGE_H_

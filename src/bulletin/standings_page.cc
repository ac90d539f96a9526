/*
 * Writes the standings as an HTML page from fixed lines and a few built ones, all through one
 * NumberedLines, so each write is one numbered line of the file. The small functions each return a
 * finished line; the text that comes from outside goes through html_text on its way in. The fixed
 * parts are cut where variable lines go between them: an element opened by one constant may be
 * closed by another or by the writer, so their order has to stay. A history adds its style rules
 * to the head and a second table after the first.
 */
#include "bulletin/standings_page.h"

#include <cstddef>

#include "bulletin/numbered_lines.h"
#include "bulletin/steps.h"
#include "host/ascii.h"
#include "scores/local_time_text.h"
#include "scores/utf8_text.h"

namespace bulletin {

namespace {

// The page stands alone: the browser is told to fetch nothing and to run nothing, should any
// markup ever get into it.
constexpr std::string_view kHead[] = {
    "<!DOCTYPE html>",
    "<html lang=\"en\">",
    "<head>",
    "<meta charset=\"utf-8\">",
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'\">",
};

// The colours of the ANSI bulletin, as a VGA screen shows them: the frame black on white, the
// panel blue with bright white, the title bright cyan, the heading bright yellow, the names
// bright green, the scores bright red. Lengths are in the columns and lines of a text screen.
constexpr std::string_view kStyle[] = {
    "<style>",
    "html{background:#000}",
    "body{margin:2em 1ch;color:#aaa;font:16px/1.25 \"DejaVu Sans Mono\",\"Liberation Mono\","
    "Consolas,\"Courier New\",monospace}",
    ".frame{display:block;width:max-content;margin:0 auto;padding:.625em .5ch;background:#aaa}",
    ".box{border:.3125em double #000;padding:.3125em 1ch}",
    ".panel{padding:1.25em 3ch;background:#00a;color:#fff}",
    "h1{margin:0 0 1.25em;color:#5ff;font-size:inherit;text-align:center;white-space:pre}",
    "table{margin:0 auto;border-collapse:collapse}",
    "caption{padding-bottom:1.25em;color:#ff5;font-weight:bold;white-space:pre}",
    "th{padding:0 1ch;font-weight:normal;text-align:left}",
    "td{padding:0 1ch;font-weight:bold}",
    ".rank,.score{text-align:right}",
    "td.name{min-width:22ch;max-width:40ch;color:#5f5;white-space:pre-wrap;overflow-wrap:anywhere}",
    "td.score{min-width:12ch;color:#f55}",
    "p{margin:1.25em 0 0;text-align:center}",
    ".reader{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);"
    "white-space:nowrap}",
    "</style>",
};

// The hall of fame's own, written only with it: the last rule of kStyle closes the element.
constexpr std::string_view kFameStyle[] = {
    "table.fame{margin-top:2.5em}", "td.closed{color:#fff}", ".players{text-align:right}",
    "td.players{color:#fff}",       "td.mark{color:#ff5}",
};

// The blank beside the title belongs to the decoration, so it lies in the part that a screen
// reader skips. The h1 rule sets white-space:pre, which keeps it and any run of blanks in the
// title.
constexpr std::string_view kTitleDecorationLeft = "-=-= ";
constexpr std::string_view kTitleDecorationRight = " =-=-";
constexpr std::string_view kHeading = "T O P    T E N";
constexpr std::string_view kHeadingRead = "Top ten";

// Leaves the tbody open for the rows; write_standings_page closes it after the last one.
constexpr std::string_view kTableHead[] = {
    "<thead>",
    "<tr><th scope=\"col\" class=\"rank\">Rank</th><th scope=\"col\">Player</th>"
    "<th scope=\"col\" class=\"score\">Score</th></tr>",
    "</thead>",
    "<tbody>",
};

constexpr std::string_view kFameHeading = "H A L L    O F    F A M E";
constexpr std::string_view kFameHeadingRead = "Hall of fame";
constexpr std::string_view kBestMark = "best";

// Unlike kTableHead this opens no tbody, because write_fame_table opens one for the last periods
// and a second where an older best follows.
constexpr std::string_view kFameTableHead[] = {
    "<thead>",
    "<tr><th scope=\"col\">Closed</th><th scope=\"col\">Leader</th>"
    "<th scope=\"col\" class=\"score\">Score</th><th scope=\"col\" class=\"players\">Players</th>"
    "<th scope=\"col\"><span class=\"reader\">Best</span></th></tr>",
    "</thead>",
};

// The cell spans the five columns of kFameTableHead; a column added there needs a new number here.
constexpr std::string_view kNoPeriodRow = "<tr><td colspan=\"5\">no period closed yet</td></tr>";

constexpr std::string_view kEnd[] = {
    "</div>", "</div>", "</main>", "</body>", "</html>",
};

// The decorations are the bulletin's look; a screen reader reads the title alone.
std::string heading_line(std::string_view title) {
  // The title is put in capitals before it is escaped, so that the character references html_text
  // writes keep their own letters.
  return "<h1><span aria-hidden=\"true\">" + std::string(kTitleDecorationLeft) + "</span>" +
         html_text(host::upper_case(title)) + "<span aria-hidden=\"true\">" +
         std::string(kTitleDecorationRight) + "</span></h1>";
}

// The spaced heading is the bulletin's look; a screen reader reads the plain words.
std::string caption_line(std::string_view heading, std::string_view read) {
  // Both texts go in unescaped, so they have to be free of markup characters, as the heading
  // constants are.
  return "<caption><span aria-hidden=\"true\">" + std::string(heading) +
         "</span><span class=\"reader\">" + std::string(read) + "</span></caption>";
}

std::string row_line(const Standing& standing) {
  return "<tr><td class=\"rank\">" + std::to_string(standing.rank) + "</td><td class=\"name\">" +
         html_text(standing.name) + "</td><td class=\"score\">" + html_text(standing.score_text) +
         "</td></tr>";
}

// "2026-01-05T04:00:00+01:00" is shown as "2026-01-05 04:00:00 UTC+01:00".
std::string about_line(const Standings& standings) {
  const std::string machine = scores::iso_8601_text(standings.made);
  const std::size_t time_start = machine.find('T');
  // Searched from the T on, since the hyphens of the date would match first. In the example the T
  // is at 10 and the sign at 19, which leaves 19 - 10 - 1 = 8 characters for the time.
  const std::size_t offset_start = machine.find_first_of("+-", time_start);
  const std::string shown = machine.substr(0, time_start) + " " +
                            machine.substr(time_start + 1, offset_start - time_start - 1) + " UTC" +
                            machine.substr(offset_start);
  // Only 1 takes the singular; 0 reads "0 players".
  const std::string players = std::to_string(standings.players) +
                              (standings.players == 1 ? " player" : " players") + " this period";
  return "<p>" + players + "<br>made <time datetime=\"" + machine + "\">" + shown + "</time></p>";
}

// "2026-01-05", the local date of the close-out, with its whole time for the machine.
std::string period_row(const scores::ClosedPeriod& period, bool best) {
  const std::string machine = scores::iso_8601_text(period.closed);
  // The leader is made printable first and escaped last, so that the references html_text adds are
  // the final text. The score needs no such step before its escaping. The mark's cell is written
  // even when empty, which keeps five cells in each row.
  return std::string(best ? "<tr class=\"best\">" : "<tr>") +
         "<td class=\"closed\"><time datetime=\"" + machine + "\">" + machine.substr(0, 10) +
         "</time></td><td class=\"name\">" + html_text(scores::printable_text(period.leader)) +
         "</td><td class=\"score\">" + html_text(period.score_text) +
         "</td><td class=\"players\">" + std::to_string(period.players) +
         "</td><td class=\"mark\">" + (best ? std::string(kBestMark) : std::string()) +
         "</td></tr>";
}

// Writes the whole second table, its rows in the order the history holds them. The older best gets
// a tbody of its own, which sets it apart from the last periods in the markup.
void write_fame_table(NumberedLines& lines, const scores::PeriodHistory& history) {
  lines.write("<table class=\"fame\">");
  lines.write(caption_line(kFameHeading, kFameHeadingRead));
  for (const std::string_view line : kFameTableHead) lines.write(line);
  lines.write("<tbody>");
  // A history without a best stands for one without any closed period, and the row keeps the table
  // from being empty.
  if (!history.best) lines.write(kNoPeriodRow);
  for (const scores::ClosedPeriod& period : history.latest) {
    lines.write(period_row(period, history.is_best(period)));
  }
  lines.write("</tbody>");
  // The best is dereferenced below, which relies on best_is_older() being true only where there is
  // one. A best among the last periods has been marked in the loop already and is not repeated.
  if (history.best_is_older()) {
    lines.write("<tbody class=\"older\">");
    lines.write(period_row(*history.best, true));
    lines.write("</tbody>");
  }
  lines.write("</table>");
}

}  // namespace

// Each byte is looked at once, so the & of a reference just written is not escaped again, while
// text that already holds "&amp;" becomes "&amp;amp;" and shows as typed. UTF-8 characters pass
// whole, as their bytes are all 80h or above and match no case.
std::string html_text(std::string_view text) {
  std::string escaped;
  // A lower bound: the result is never shorter than the text, and grows past this only where
  // something is escaped.
  escaped.reserve(text.size());
  for (const char byte : text) {
    switch (byte) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += byte;
    }
  }
  return escaped;
}

void write_standings_page(textio::Channels& channels, std::string_view path,
                          const Standings& standings, const scores::PeriodHistory* history) {
  NumberedLines lines(channels, kPageArea, path, PathForm::kNative);
  for (const std::string_view line : kHead) lines.write(line);
  lines.write("<title>" + html_text(standings.title) + ": top ten</title>");
  // Stops one short of the end: the last line is the closing tag of the style element, and the
  // hall of fame's rules must come before it.
  for (std::size_t k = 0; k + 1 < std::size(kStyle); ++k) lines.write(kStyle[k]);
  if (history != nullptr) {
    for (const std::string_view line : kFameStyle) lines.write(line);
  }
  lines.write(kStyle[std::size(kStyle) - 1]);
  lines.write("</head>");
  lines.write("<body>");
  lines.write("<main class=\"frame\">");
  lines.write("<div class=\"box\">");
  lines.write("<div class=\"panel\">");
  lines.write(heading_line(standings.title));
  lines.write("<table>");
  lines.write(caption_line(kHeading, kHeadingRead));
  for (const std::string_view line : kTableHead) lines.write(line);
  for (const Standing& standing : standings.shown) lines.write(row_line(standing));
  lines.write("</tbody>");
  lines.write("</table>");
  lines.write(about_line(standings));
  // Written inside the panel, after the line about the players and before kEnd closes the divs, so
  // both tables share one frame.
  if (history != nullptr) write_fame_table(lines, *history);
  for (const std::string_view line : kEnd) lines.write(line);
  lines.close();
}

}  // namespace bulletin

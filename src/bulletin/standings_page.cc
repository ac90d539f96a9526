/*
 * Writes the page as a fixed sequence of lines: constant arrays for the head, the style, the table
 * head and the closing tags, and lines built by helpers for the title, heading, caption, rows and
 * footer. Title, names and score texts pass through html_text on their way in; ranks, the player
 * count and the time are formatted here and go in as they are. Everything goes through one
 * NumberedLines, so each array element counts as one line in a fatal report. Elements are opened
 * and closed in different places, so a change to one needs its counterpart changed too.
 */
#include "bulletin/standings_page.h"

#include <cstddef>

#include "bulletin/numbered_lines.h"
#include "bulletin/steps.h"
#include "host/ascii.h"
#include "scores/local_time_text.h"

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

constexpr std::string_view kTitleDecorationLeft = "-=-= ";
constexpr std::string_view kTitleDecorationRight = " =-=-";
// The run of four blanks survives in a browser only because kStyle gives the caption
// white-space:pre.
constexpr std::string_view kHeading = "T O P    T E N";
constexpr std::string_view kHeadingRead = "Top ten";

// The header cells stand in the order in which row_line writes its cells. The three literals of
// the header row have no comma between them and so form one line. The tbody opened here is closed
// by write_standings_page after the rows.
constexpr std::string_view kTableHead[] = {
    "<thead>",
    "<tr><th scope=\"col\" class=\"rank\">Rank</th><th scope=\"col\">Player</th>"
    "<th scope=\"col\" class=\"score\">Score</th></tr>",
    "</thead>",
    "<tbody>",
};

// Closes, innermost first, the panel, the box and the main element that write_standings_page
// opens, then the body and the html element.
constexpr std::string_view kEnd[] = {
    "</div>", "</div>", "</main>", "</body>", "</html>",
};

// The decorations are the bulletin's look; a screen reader reads the title alone.
std::string heading_line(std::string_view title) {
  // The title is put in upper case before it is escaped, so that the change of case never touches
  // a character reference such as &amp;.
  return "<h1><span aria-hidden=\"true\">" + std::string(kTitleDecorationLeft) + "</span>" +
         html_text(host::upper_case(title)) + "<span aria-hidden=\"true\">" +
         std::string(kTitleDecorationRight) + "</span></h1>";
}

// Holds the heading twice: the spaced letters are for the eye and hidden from screen readers,
// while the "reader" span is clipped out of sight by kStyle but stays available to them.
std::string caption_line() {
  return "<caption><span aria-hidden=\"true\">" + std::string(kHeading) +
         "</span><span class=\"reader\">" + std::string(kHeadingRead) + "</span></caption>";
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
  // The search starts at the T to skip the hyphens of the date. In the example above, T is at 10
  // and the sign at 19, so the time is the 19 - 10 - 1 = 8 characters from 11 on. The text must
  // have a signed offset: without one, offset_start would be npos and the last substr would throw.
  const std::size_t offset_start = machine.find_first_of("+-", time_start);
  const std::string shown = machine.substr(0, time_start) + " " +
                            machine.substr(time_start + 1, offset_start - time_start - 1) + " UTC" +
                            machine.substr(offset_start);
  // Only a count of exactly 1 takes the singular; none gives "0 players".
  const std::string players = std::to_string(standings.players) +
                              (standings.players == 1 ? " player" : " players") + " this period";
  return "<p>" + players + "<br>made <time datetime=\"" + machine + "\">" + shown + "</time></p>";
}

}  // namespace

std::string html_text(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // One pass over the input means that the & of a reference just written is not escaped again.
  // Going byte by byte suits UTF-8, because the bytes of a multibyte character are all 80h or
  // above and cannot match one of the five.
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
                          const Standings& standings) {
  NumberedLines lines(channels, kPageArea, path, PathForm::kNative);
  for (const std::string_view line : kHead) lines.write(line);
  lines.write("<title>" + html_text(standings.title) + ": top ten</title>");
  for (const std::string_view line : kStyle) lines.write(line);
  lines.write("</head>");
  lines.write("<body>");
  lines.write("<main class=\"frame\">");
  lines.write("<div class=\"box\">");
  lines.write("<div class=\"panel\">");
  lines.write(heading_line(standings.title));
  lines.write("<table>");
  lines.write(caption_line());
  for (const std::string_view line : kTableHead) lines.write(line);
  // With no shown entries the table keeps its header row and an empty body.
  for (const Standing& standing : standings.shown) lines.write(row_line(standing));
  lines.write("</tbody>");
  lines.write("</table>");
  lines.write(about_line(standings));
  for (const std::string_view line : kEnd) lines.write(line);
  lines.close();
}

}  // namespace bulletin

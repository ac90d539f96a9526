/*
 * Draws the top ten by passing ready-made box lines to NumberedLines, one write per line in
 * top-to-bottom order. The roster must arrive ranked, since entries are taken from the front as
 * they stand.
 */
#include "bulletin/ansi_bulletin.h"

#include <cstddef>
#include <string>

#include "bulletin/ansi_box.h"
#include "bulletin/numbered_lines.h"
#include "bulletin/shown_name.h"
#include "bulletin/steps.h"

namespace bulletin {

namespace {

constexpr std::string_view kHeading = "T O P    T E N";

// A player line's 48 columns: a margin, the name left-aligned in its column, the score
// right-aligned in its column, a pad.
constexpr std::size_t kNameMargin = 7;
constexpr std::size_t kScorePad = 7;

std::string player_line(std::string_view name, float score) {
  const std::string shown = shown_name(name);
  std::string text = blanks(kNameMargin);
  text += shown;
  // Needs a shown name of at most kNameColumns bytes, as the unsigned difference would wrap
  // otherwise.
  text += blanks(kNameColumns - shown.size());
  text += score_cells(score, kScorePad);
  return panel_line(kNameColour, text);
}

}  // namespace

void write_ansi_bulletin(textio::Channels& channels, std::string_view path, std::string_view title,
                         const scores::SingleRoster& roster, float shown) {
  const std::string empty_panel = empty_panel_line();
  NumberedLines lines(channels, kAnsiArea, path);
  lines.write("");
  lines.write(top_border());
  lines.write(empty_panel);
  lines.write(panel_line(kTitleColour, title_text(title)));
  lines.write(empty_panel);
  lines.write(panel_line(kHeadingColour, centred(kHeading)));
  lines.write(empty_panel);
  // Positions count from 1 and entries from 0: with `shown` at 2, k takes 1 and 2 and reads
  // entries 0 and 1. With 0 no player line is written.
  for (float k = 1; k <= shown; ++k) {
    const scores::Entry<float>& entry = roster.entries[static_cast<std::size_t>(k) - 1];
    lines.write(player_line(entry.name, entry.score));
  }
  lines.write(empty_panel);
  lines.write(bottom_border());
  lines.write(kReset);
  lines.close();
}

}  // namespace bulletin

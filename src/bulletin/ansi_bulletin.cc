#include "bulletin/ansi_bulletin.h"

#include <cstddef>
#include <string>

#include "bulletin/numbered_lines.h"
#include "bulletin/shown_name.h"
#include "bulletin/steps.h"
#include "host/ascii.h"
#include "numeric/number_text.h"

namespace bulletin {

namespace {

constexpr std::string_view kFrameColour = "\x1B[0;30;47m";    // black on white
constexpr std::string_view kPanelColour = "\x1B[1;37;44m";    // bright white on blue
constexpr std::string_view kTitleColour = "\x1B[1;36;44m";    // bright cyan on blue
constexpr std::string_view kHeadingColour = "\x1B[1;33;44m";  // bright yellow on blue
constexpr std::string_view kNameColour = "\x1B[1;32;44m";     // bright green on blue
constexpr std::string_view kScoreColour = "\x1B[1;31;44m";    // bright red on blue
constexpr std::string_view kReset = "\x1B[0m";

// Code page 437 double lines.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';

constexpr std::size_t kIndent = 13;
constexpr std::size_t kBorderRun = 50;
constexpr std::size_t kPanelColumns = 48;

constexpr std::string_view kTitleDecorationLeft = "-=-= ";
constexpr std::string_view kTitleDecorationRight = " =-=-";
constexpr std::string_view kHeading = "T O P    T E N";

// A player line's 48 columns: a margin, the name left-aligned in its column, the score
// right-aligned in its column, a pad.
constexpr std::size_t kNameMargin = 7;
constexpr std::size_t kScoreColumns = 12;
constexpr std::size_t kScorePad = 7;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string border(char left, char right) {
  std::string line = blanks(kIndent);
  line += kFrameColour;
  line += left;
  line += std::string(kBorderRun, kHorizontal);
  line += right;
  line += kReset;
  return line;
}

// `text` is the 48 visible columns of the panel, in `colour`; it may change colour within.
std::string panel_line(std::string_view colour, std::string_view text) {
  std::string line = blanks(kIndent);
  line += kFrameColour;
  line += kVertical;
  line += ' ';
  line += colour;
  line += text;
  line += kFrameColour;
  line += ' ';
  line += kVertical;
  line += kReset;
  return line;
}

// Centred in the panel, an odd blank going to the right.
std::string centred(std::string_view text) {
  const std::size_t room = text.size() < kPanelColumns ? kPanelColumns - text.size() : 0;
  const std::size_t left = room / 2;
  return blanks(left) + std::string(text) + blanks(room - left);
}

std::string title_text(std::string_view title) {
  std::string decorated(kTitleDecorationLeft);
  decorated += title;
  decorated += kTitleDecorationRight;
  return centred(host::upper_case(decorated));
}

// A score of 10,000,000 or more has a 13-byte text form, one more than its column: the extra
// byte comes out of the pad after it, so that the line keeps its 48 columns.
std::string player_line(std::string_view name, float score) {
  const std::string shown = shown_name(name);
  const std::string score_text = numeric::text_form(score);
  const std::size_t excess =
      score_text.size() > kScoreColumns ? score_text.size() - kScoreColumns : 0;
  const std::size_t lead = kScoreColumns + excess - score_text.size();
  const std::size_t pad = excess < kScorePad ? kScorePad - excess : 0;

  std::string text = blanks(kNameMargin);
  text += shown;
  text += blanks(kNameColumns - shown.size() + lead);
  text += kScoreColour;
  text += score_text;
  text += blanks(pad);
  return panel_line(kNameColour, text);
}

}  // namespace

void write_ansi_bulletin(textio::Channels& channels, std::string_view path, std::string_view title,
                         scores::SingleRoster& roster, float shown) {
  const std::string empty_panel = panel_line(kPanelColour, blanks(kPanelColumns));
  NumberedLines lines(channels, kAnsiArea, path);
  lines.write("");
  lines.write(border(kTopLeft, kTopRight));
  lines.write(empty_panel);
  lines.write(panel_line(kTitleColour, title_text(title)));
  lines.write(empty_panel);
  lines.write(panel_line(kHeadingColour, centred(kHeading)));
  lines.write(empty_panel);
  for (float k = 1; k <= shown; ++k) {
    scores::Entry<float>& entry = roster.entries[static_cast<std::size_t>(k) - 1];
    if (entry.name.size() > kNameColumns) entry.name.resize(kNameColumns);
    lines.write(player_line(entry.name, entry.score));
  }
  lines.write(empty_panel);
  lines.write(border(kBottomLeft, kBottomRight));
  lines.write(kReset);
  lines.close();
}

}  // namespace bulletin

/*
 * Builds the lines of a bulletin's box as strings, without writing anything or adding line ends,
 * so the order of lines is the caller's. Panel lines take text already filled to the panel's
 * width, which centred() and score_cells() help to reach.
 */
#include "bulletin/ansi_box.h"

#include "host/ascii.h"
#include "numeric/number_text.h"

namespace bulletin {

namespace {

constexpr std::string_view kFrameColour = "\x1B[0;30;47m";  // black on white

// Code page 437 double lines.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';

constexpr std::size_t kIndent = 13;
// The 48 panel columns plus the blank on either side; the two corners make it 52.
constexpr std::size_t kBorderRun = 50;
constexpr std::size_t kScoreColumns = 12;

constexpr std::string_view kTitleDecorationLeft = "-=-= ";
constexpr std::string_view kTitleDecorationRight = " =-=-";

std::string border(char left, char right) {
  std::string line = blanks(kIndent);
  line += kFrameColour;
  line += left;
  line += std::string(kBorderRun, kHorizontal);
  line += right;
  line += kReset;
  return line;
}

}  // namespace

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string top_border() { return border(kTopLeft, kTopRight); }

std::string bottom_border() { return border(kBottomLeft, kBottomRight); }

std::string panel_line(std::string_view colour, std::string_view text) {
  std::string line = blanks(kIndent);
  line += kFrameColour;
  line += kVertical;
  line += ' ';
  line += colour;
  line += text;
  // The text may end in another colour, so the frame's is set again before the right-hand blank
  // and border.
  line += kFrameColour;
  line += ' ';
  line += kVertical;
  line += kReset;
  return line;
}

std::string empty_panel_line() { return panel_line(kPanelColour, blanks(kPanelColumns)); }

std::string centred(std::string_view text) {
  // Text wider than the panel is returned whole; the comparison keeps the unsigned subtraction
  // from wrapping.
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

std::string score_cells(float score, std::size_t pad) {
  const std::string score_text = numeric::text_form(score);
  const std::size_t excess =
      score_text.size() > kScoreColumns ? score_text.size() - kScoreColumns : 0;
  // A 2-byte text gets 10 blanks; a 13-byte one has excess 1, so 12 + 1 - 13 leaves none and the
  // pad gives up one.
  std::string cells = blanks(kScoreColumns + excess - score_text.size());
  cells += kScoreColour;
  cells += score_text;
  cells += blanks(excess < pad ? pad - excess : 0);
  return cells;
}

}  // namespace bulletin

#include "bulletin/fame_bulletin.h"

#include <cstddef>
#include <limits>
#include <string>

#include "bulletin/ansi_box.h"
#include "bulletin/numbered_lines.h"
#include "bulletin/shown_name.h"
#include "bulletin/steps.h"
#include "numeric/number_parse.h"
#include "scores/local_time_text.h"
#include "scores/utf8_text.h"

namespace bulletin {

namespace {

constexpr std::string_view kHeading = "H A L L    O F    F A M E";
constexpr std::string_view kBestHeading = "B E S T    O F    A L L";
constexpr std::string_view kNoPeriod = "no period closed yet";

// A period line's 48 columns: a margin, the date, a gap, the name left-aligned in the name
// column, the score right-aligned in its column, a pad.
constexpr std::size_t kMargin = 1;
constexpr std::size_t kDateColumns = 10;  // 2026-01-05
constexpr std::size_t kGap = 2;
constexpr std::size_t kScorePad = 1;

// The score as the top ten shows a score, a single; one beyond a single's range, which no game
// gives, as an infinity.
float shown_score(const scores::ClosedPeriod& period) {
  const numeric::ParsedSingle single = numeric::parse_single_text(period.score_text);
  if (single.fault == numeric::NumberFault::kNone) return single.value;
  const float infinity = std::numeric_limits<float>::infinity();
  return period.score < 0 ? -infinity : infinity;
}

std::string period_line(const scores::ClosedPeriod& period) {
  const std::string date = scores::iso_8601_text(period.closed).substr(0, kDateColumns);
  const std::string name = shown_name(scores::code_page_437_from_utf8(period.leader));
  std::string text = blanks(kMargin);
  text += date;
  text += blanks(kGap);
  text += kNameColour;
  text += name;
  text += blanks(kNameColumns - name.size());
  text += score_cells(shown_score(period), kScorePad);
  return panel_line(kPanelColour, text);
}

}  // namespace

void write_fame_bulletin(textio::Channels& channels, std::string_view path, std::string_view title,
                         const scores::PeriodHistory& history) {
  const std::string empty_panel = empty_panel_line();
  NumberedLines lines(channels, kFameArea, path, PathForm::kNative);
  lines.write("");
  lines.write(top_border());
  lines.write(empty_panel);
  lines.write(panel_line(kTitleColour, title_text(title)));
  lines.write(empty_panel);
  if (!history.best) {
    lines.write(panel_line(kPanelColour, centred(kNoPeriod)));
  } else {
    lines.write(panel_line(kHeadingColour, centred(kHeading)));
    lines.write(empty_panel);
    for (const scores::ClosedPeriod& period : history.latest) lines.write(period_line(period));
    lines.write(empty_panel);
    lines.write(panel_line(kHeadingColour, centred(kBestHeading)));
    lines.write(empty_panel);
    lines.write(period_line(*history.best));
  }
  lines.write(empty_panel);
  lines.write(bottom_border());
  lines.write(kReset);
  lines.close();
}

}  // namespace bulletin

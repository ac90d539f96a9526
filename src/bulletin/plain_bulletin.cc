/*
 * Lays out a blank line, the indented title, another blank line and one line for each shown
 * player, all through one NumberedLines that is closed last.
 */
#include "bulletin/plain_bulletin.h"

#include <cstddef>
#include <string>

#include "bulletin/numbered_lines.h"
#include "bulletin/shown_name.h"
#include "bulletin/steps.h"
#include "numeric/number_text.h"

namespace bulletin {

namespace {

constexpr std::size_t kTitleIndent = 35;
constexpr std::size_t kNameIndent = 24;
constexpr std::size_t kScoreGap = 5;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// The name filled to its column, then the score's text form, which starts with its sign
// position.
std::string player_line(std::string_view name, float score) {
  const std::string shown = shown_name(name);
  std::string line = blanks(kNameIndent);
  line += shown;
  // The shown name has at most kNameColumns bytes, so this unsigned subtraction cannot wrap. "Ann"
  // gets 22 - 3 + 5 = 24 blanks, which puts the score at offset 24 + 22 + 5 = 51 like that of any
  // other name.
  line += blanks(kNameColumns - shown.size() + kScoreGap);
  line += numeric::text_form(score);
  return line;
}

}  // namespace

void write_plain_bulletin(textio::Channels& channels, std::string_view path, std::string_view title,
                          const scores::SingleRoster& roster, float shown) {
  NumberedLines lines(channels, kPlainArea, path);
  lines.write("");
  lines.write(blanks(kTitleIndent) + std::string(title));
  lines.write("");
  for (float k = 1; k <= shown; ++k) {
    // Positions count from 1 and entries from 0. The size is not checked here, so the caller must
    // keep `shown` within the roster's entries.
    const scores::Entry<float>& entry = roster.entries[static_cast<std::size_t>(k) - 1];
    lines.write(player_line(entry.name, entry.score));
  }
  lines.close();
}

}  // namespace bulletin

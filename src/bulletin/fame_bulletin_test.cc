/*
 * Checks the hall of fame bulletin by running its writer in a fake program and comparing the
 * file's bytes with lines spelled out here. Most tests build a history with period(), pass it to
 * written() and look for the text that period_line() expects. The cases cover the whole layout, an
 * empty history, awkward names, extreme scores and a full disk.
 */
#include "bulletin/fame_bulletin.h"

#include <gtest/gtest.h>

#include <string>

#include "scores/code_page_437.h"
#include "support/fake_program.h"

namespace bulletin {
namespace {

using frame::ErrorNumber;
using testing_support::FakeProgram;

// The score is given twice because the writer draws it from the text and turns to the number only
// for the sign of a score beyond a single's range. The line number and the player count are not
// drawn.
scores::ClosedPeriod period(std::uint64_t line, int day, std::string leader, std::string score_text,
                            double score) {
  scores::ClosedPeriod period;
  period.line = line;
  period.closed = {2026, 1, day, 4, 0, 0, 60};
  period.leader = std::move(leader);
  period.score_text = std::move(score_text);
  period.score = score;
  period.players = 1;
  return period;
}

struct Written {
  ErrorNumber status;
  std::string bytes;
  std::string output;
};

// A capacity of 0 leaves the fake disk unlimited. The captured output carries the fatal report, if
// the run ends in one.
Written written(const scores::PeriodHistory& history, std::uint64_t disk_capacity = 0) {
  FakeProgram program;
  if (disk_capacity != 0) program.seam->set_disk_capacity(disk_capacity);
  const ErrorNumber status = program.run(
      [&] { write_fame_bulletin(program.channels, "fame.ans", "Glyphtangle", history); });
  return {status, program.file("fame.ans"), program.seam->standard_output()};
}

// These pieces repeat the escape sequences instead of calling the box's own functions, so that a
// changed byte there fails the tests. Each is built from those above it and must stay below them,
// as initialisation follows the order of definition.
const std::string kIndent(13, ' ');
const std::string kFrameOn = "\x1B[0;30;47m";
const std::string kLeft = kIndent + kFrameOn + "\xBA ";
const std::string kRight = kFrameOn + " \xBA\x1B[0m\r\n";
const std::string kEmpty = kLeft + "\x1B[1;37;44m" + std::string(48, ' ') + kRight;
const std::string kTop = "\r\n" + kIndent + kFrameOn + "\xC9" + std::string(50, '\xCD') +
                         "\xBB\x1B[0m\r\n" + kEmpty + kLeft + "\x1B[1;36;44m" +
                         std::string(13, ' ') + "-=-= GLYPHTANGLE =-=-" + std::string(14, ' ') +
                         kRight + kEmpty;
const std::string kBottom =
    kEmpty + kIndent + kFrameOn + "\xC8" + std::string(50, '\xCD') + "\xBC\x1B[0m\r\n\x1B[0m\r\n";

// A period's line: the date bright white, the name bright green in 22 columns, the score bright
// red in 12 (a 13-byte one taking the last blank).
std::string period_line(const std::string& date, const std::string& name,
                        const std::string& score) {
  // The blanks before the score belong to the name's colour, so name padding and score alignment
  // form one run: "bob" and "-3" give 22 - 3 + 10 = 29 blanks.
  const std::size_t lead = score.size() > 12 ? 0 : 12 - score.size();
  return kLeft + "\x1B[1;37;44m " + date + "  \x1B[1;32;44m" + name +
         std::string(22 - name.size() + lead, ' ') + "\x1B[1;31;44m" + score +
         (score.size() > 12 ? "" : " ") + kRight;
}

// Every byte for a small history whose best is older than its last periods.
TEST(FameBulletin, WritesTheLastPeriodsAndTheBestByteForByte) {
  scores::PeriodHistory history;
  history.latest = {period(4, 19, "Lucía", "2980.5", 2980.5), period(3, 12, "bob", "-3", -3)};
  // The best period is absent from the latest ones, so its line can only come from `best`.
  history.best = period(2, 5, "ada", "12345678", 12345678);
  const Written fame = written(history);
  ASSERT_EQ(fame.status, ErrorNumber::kNone) << fame.output;
  // The accented letter is two bytes in UTF-8 but one in code page 437, so the name is padded as 5
  // columns. Its literal is split because the "a" would otherwise be read as part of the hex
  // escape. The best score has a 13-byte text, which uses up the pad.
  EXPECT_EQ(fame.bytes, kTop + kLeft + "\x1B[1;33;44m" + std::string(11, ' ') +
                            "H A L L    O F    F A M E" + std::string(12, ' ') + kRight + kEmpty +
                            period_line("2026-01-19",
                                        "Luc\xA1"
                                        "a",
                                        " 2980.5") +
                            period_line("2026-01-12", "bob", "-3") + kEmpty + kLeft +
                            "\x1B[1;33;44m" + std::string(12, ' ') + "B E S T    O F    A L L" +
                            std::string(13, ' ') + kRight + kEmpty +
                            period_line("2026-01-05", "ada", " 1.234568E+07") + kBottom);

  // An empty history has no best period, so the message replaces both headings and both lists.
  const Written none = written({});
  EXPECT_EQ(none.bytes, kTop + kLeft + "\x1B[1;37;44m" + std::string(14, ' ') +
                            "no period closed yet" + std::string(14, ' ') + kRight + kBottom);
}

// Names come as UTF-8 from a file that anyone may have edited: each is shown in code page 437,
// then as the bulletins show a roster's names, cut to 22 bytes with its control bytes as "?".
TEST(FameBulletin, ShowsEachNameAsTheBulletinsShowNames) {
  std::string every_byte;
  // The counter is an int because an unsigned char could never exceed 0xFF and the loop would not
  // end.
  for (int byte = 0x20; byte <= 0xFF; ++byte) every_byte += static_cast<char>(byte);
  struct Case {
    const char* what;
    std::string leader;
    std::string shown;
  };
  // The markup name is 25 bytes and loses its last three. The explicit length of 10 keeps the zero
  // byte and the "x" after it, where a plain literal would stop at the zero. Characters without a
  // code page 437 form give one "?" each, not one per UTF-8 byte.
  const Case cases[] = {
      {"markup", "<script>alert(1)</script>", "<script>alert(1)</scri"},
      {"control characters", std::string("\x01\x1B[2J\r\n\x7F\0x", 10), "??[2J????x"},
      {"the glyphs of control bytes, as the roster's control bytes show", "☺☻\u2400⌂", "????"},
      {"characters that code page 437 does not have", "Zoë Ж😀ő\u0301", "Zo\x89 ????"},
      {"the box pieces, which the bulletin draws with too", "╔═╗░▒▓█",
       "\xC9\xCD\xBB\xB0\xB1\xB2\xDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scores::PeriodHistory history;
    history.latest = {period(2, 5, c.leader, "1", 1)};
    // Without a best period the writer would show no list at all, so the single period serves as
    // both.
    history.best = history.latest[0];
    const std::string line = period_line("2026-01-05", c.shown, " 1");
    const Written fame = written(history);
    ASSERT_EQ(fame.status, ErrorNumber::kNone);
    EXPECT_NE(fame.bytes.find(line), std::string::npos) << fame.bytes;
  }
  // Every character of code page 437 from 20h on, in slices of a name's width.
  for (std::size_t start = 0; start < every_byte.size(); start += 22) {
    // The 224 bytes make ten slices of 22 and a last one of 4, as substr() stops at the end.
    const std::string bytes = every_byte.substr(start, 22);
    scores::PeriodHistory history;
    history.latest = {period(2, 5, scores::utf8_from_code_page_437(bytes), "1", 1)};
    history.best = history.latest[0];
    std::string shown = bytes;
    for (char& byte : shown) {
      // The slices start at 20h, so 7Fh is the only control byte among them.
      if (byte == '\x7F') byte = '?';
    }
    EXPECT_NE(written(history).bytes.find(period_line("2026-01-05", shown, " 1")),
              std::string::npos)
        << start;
  }
}

// A score too large for a single, which no game gives, shows as an infinity; the line keeps its
// columns whatever the score's text.
TEST(FameBulletin, ShowsEveryScoreAsTheTopTenShowsOne) {
  scores::PeriodHistory history;
  // 1D+300 is far beyond a single's range, so the positive number beside it decides on a positive
  // infinity. The second score is ordinary and keeps its form without a leading zero.
  history.latest = {period(3, 12, "a", "1D+300", 1e300), period(2, 5, "b", "-.5", -0.5)};
  history.best = history.latest[0];
  const Written fame = written(history);
  EXPECT_NE(fame.bytes.find(period_line("2026-01-12", "a", " INF")), std::string::npos);
  EXPECT_NE(fame.bytes.find(period_line("2026-01-05", "b", "-.5")), std::string::npos);
}

TEST(FameBulletin, AFullDiskNamesTheLineThatDidNotFit) {
  // The blank line and the top border take 83 bytes, so 100 bytes run out within the next panel
  // line. The expected text ends after the area, 0046, whatever line number follows.
  const Written fame = written({}, 100);
  EXPECT_EQ(fame.status, ErrorNumber::kDiskFull);
  EXPECT_NE(fame.output.find("Disk full in module TEST     at address 0046:"), std::string::npos)
      << fame.output;
}

}  // namespace
}  // namespace bulletin

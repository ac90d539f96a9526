// The standings page and JSON read as browsers and scripts read them: the page by a strict
// parser of the HTML standard, the JSON by a strict JSON reader, both in Python
// (tests/support/standings_outline.py, with Debian's python3-html5lib). Skipped, with the
// reason, where no python3 has html5lib.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bulletin/standings.h"
#include "bulletin/standings_json.h"
#include "bulletin/standings_page.h"
#include "numeric/number_parse.h"
#include "scores/code_page_437.h"
#include "scores/local_time_text.h"
#include "scores/period_history.h"
#include "support/binary_run.h"
#include "support/fake_program.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::BinaryRun;
using testing_support::ScratchDir;

// The path starts at the source directory because outline runs the script from the scratch
// directory, where a relative path would lead nowhere.
const std::string kOutlineScript =
    std::string(GT_SOURCE_DIR) + "/tests/support/standings_outline.py";

// The first python3 that can import html5lib: Debian's, then the one on PATH.
std::optional<std::string> python_with_html5lib() {
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    // Importing the modules is the whole probe: Python exits with 0 only if every import works, so
    // an interpreter without html5lib is passed over here instead of failing each test later.
    const BinaryRun run =
        testing_support::run_command({candidate, "-c", "import html5lib, json, struct"}, "/");
    if (run.status == 0) return candidate;
  }
  return std::nullopt;
}

// Finds the interpreter before each test and turns written bytes into outline lines, which the
// tests pick apart with item and items.
class StandingsRead : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = python_with_html5lib();
    // A skip in SetUp keeps the test body from running, so outline can dereference python_ without
    // a check of its own.
    if (!python_) GTEST_SKIP() << "no python3 with html5lib (apt-get install python3-html5lib)";
  }

  // The outline of `bytes` read as `kind` ("html" or "json"), one item a line.
  std::vector<std::string> outline(const std::string& kind, const std::string& bytes) {
    scratch_.write("standings", bytes);
    const BinaryRun run = testing_support::run_command(
        {*python_, kOutlineScript, kind, scratch_.file("standings")}, scratch_.path());
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. After a failed
    // read the lines are still returned, and the test's own comparisons fail beside this message.
    EXPECT_EQ(run.status, 0) << kind << " not read strictly:\n" << bytes;
    std::vector<std::string> lines;
    std::istringstream text(run.output);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  std::optional<std::string> python_;
  ScratchDir scratch_;
};

struct Player {
  std::string name;  // code page 437, as the roster holds it
  float score;
  std::string shown;       // the name in UTF-8
  // Not always the exact value: 12345678 shows as 1.234568E+07, and 0.1 as .1 with no leading
  // zero.
  std::string score_text;  // as the bulletins show it
};

// Names that try to be markup, character references, JSON, controls and other code pages.
const std::vector<Player> kHostilePlayers = {
    {"<script>alert(1)</script>", 90, "<script>alert(1)</script>", "90"},
    {"&amp;", 80, "&amp;", "80"},
    {"\"><img src=x onerror=alert(1)>", 70, "\"><img src=x onerror=alert(1)>", "70"},
    {"Jos\x82 \x80\x9B\xE1\xFF", 60, "José Ç¢ß\u00A0", "60"},
    {"\x01\x07\x08\t\x1B[2J\x7F", 50, "☺•◘○←[2J⌂", "50"},
    {"</td></tr></table><p>", 40.5f, "</td></tr></table><p>", "40.5"},
    {"<!-- ]]> \"}, {\"x\": 1", 30, "<!-- ]]> \"}, {\"x\": 1", "30"},
    {"' onmouseover='x' \\u0000", -20, "' onmouseover='x' \\u0000", "-20"},
    {"&#60;b&#x3e; &lt", 12345678, "&#60;b&#x3e; &lt", "1.234568E+07"},
    {"\xB0\xB1\xB2\xDB \xC9\xCD\xBB", 0.1f, "░▒▓█ ╔═╗", ".1"},
};

// The last field is the offset from UTC in minutes, so 60 appears as +01:00 in the expected times.
const host::LocalTime kMade{2026, 1, 5, 4, 0, 0, 60};

// The roster carries its count as a float beside the entries, so the two are set together here. An
// empty list gives a count of 0, which the empty JSON case relies on.
bulletin::Standings standings_of(const std::vector<Player>& players) {
  scores::SingleRoster roster;
  for (const Player& player : players) roster.entries.push_back({player.name, player.score});
  roster.count = static_cast<float>(players.size());
  return bulletin::make_standings("Glyphtangle", roster, 10, players.size(), kMade);
}

// Runs either writer inside a fake program and hands back the bytes of the one file it wrote. With
// the default null history the JSON has no history key.
template <typename Writer>
std::string written(Writer writer, const bulletin::Standings& standings,
                    const scores::PeriodHistory* history = nullptr) {
  testing_support::FakeProgram program;
  program.run([&] { writer(program.channels, "st.out", standings, history); });
  return program.file("st.out");
}

std::string item(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& line : lines) {
    if (line.starts_with(name + ": ")) return line.substr(name.size() + 2);
  }
  return "<none>";
}

// Matching the colon and space too keeps "fame" from also collecting the "fame-header" line.
std::vector<std::string> items(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.starts_with(name + ": ")) found.push_back(line.substr(name.size() + 2));
  }
  return found;
}

// Ten rows are compared with a page of one row, so the elements and attributes items must not
// depend on the number of rows.
TEST_F(StandingsRead, APageShowsEveryHostileNameAsTextInOrder) {
  const std::vector<std::string> page =
      outline("html", written(bulletin::write_standings_page, standings_of(kHostilePlayers)));
  const std::vector<std::string> plain = outline(
      "html", written(bulletin::write_standings_page, standings_of({{"ada", 1, "ada", "1"}})));
  // No name adds an element or an attribute: the page holds what a page of a plain name holds.
  EXPECT_EQ(item(page, "elements"), item(plain, "elements"));
  EXPECT_EQ(item(page, "attributes"), item(plain, "attributes"));
  // The comparison with the plain page would not notice a script that both pages hold, so this
  // rules one out by itself.
  EXPECT_EQ(item(page, "elements").find("script"), std::string::npos);
  EXPECT_EQ(item(page, "attributes").find(".on"), std::string::npos);
  EXPECT_EQ(item(page, "header"), "Rank\tPlayer\tScore");
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < kHostilePlayers.size(); ++k) {
    // The rank is the position in the roster, not an order by score: 12345678 stands ninth, after
    // -20. Tabs can part the fields because the tab byte in the fifth name is shown as ○.
    rows.push_back(std::to_string(k + 1) + "\t" + kHostilePlayers[k].shown + "\t" +
                   kHostilePlayers[k].score_text);
  }
  EXPECT_EQ(items(page, "row"), rows);
  EXPECT_EQ(item(page, "time"), "2026-01-05T04:00:00+01:00");
  // The two literals join with no space between them, as the page's two pieces of text follow each
  // other in the outline.
  EXPECT_EQ(item(page, "text"),
            "10 players this period"
            "made 2026-01-05 04:00:00 UTC+01:00");
}

// Comparing bits avoids any rounding through decimal text: 90 gives 42B40000. The buffer holds
// eight digits and the terminator.
std::string single_bits(float value) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", std::bit_cast<std::uint32_t>(value));
  return hex;
}

TEST_F(StandingsRead, JsonHoldsEveryHostileNameAndEachScoreAsItsSingle) {
  const std::vector<std::string> json =
      outline("json", written(bulletin::write_standings_json, standings_of(kHostilePlayers)));
  EXPECT_EQ(item(json, "keys"), "made players standings title");
  EXPECT_EQ(item(json, "title"), "Glyphtangle");
  EXPECT_EQ(item(json, "made"), "2026-01-05T04:00:00+01:00");
  EXPECT_EQ(item(json, "players"), "10");
  std::vector<std::string> entries;
  for (std::size_t k = 0; k < kHostilePlayers.size(); ++k) {
    const Player& player = kHostilePlayers[k];
    // The entry's key names come first, in alphabetical order, then the values with the rank ahead
    // of the name. The bits show that the JSON number keeps what score_text rounds away: 12345678
    // must come back as 4B3C614E, not as 12345680.
    entries.push_back("name rank score score_text\t" + std::to_string(k + 1) + "\t" + player.shown +
                      "\t" + single_bits(player.score) + "\t" + player.score_text);
  }
  EXPECT_EQ(items(json, "entry"), entries);
  // An empty roster is a document too.
  const std::vector<std::string> empty =
      outline("json", written(bulletin::write_standings_json, standings_of({})));
  EXPECT_EQ(item(empty, "players"), "0");
  EXPECT_TRUE(items(empty, "entry").empty());
}

// Leaders as a history that anyone may have edited holds them (UTF-8), with the text that the
// page shows for each: markup, references, every character of code page 437, controls, and
// characters that no code page 437 has.
struct Leader {
  std::string name;
  std::string shown;  // in the page
  const char* score_text;
};

std::vector<Leader> hostile_leaders() {
  std::string every_character;
  // The counter is an int because an unsigned char could never pass 0xFF and the loop would not
  // end.
  for (int byte = 0; byte <= 0xFF; ++byte) every_character += static_cast<char>(byte);
  every_character = scores::utf8_from_code_page_437(every_character);
  // The fourth name has a NUL inside, so its length of 17 is given outright; a plain literal would
  // stop there. Its page text has two question marks for 01 and 1B, then six for tab, CR, LF, 7F,
  // the two-byte U+0085 and NUL. In the fifth name only U+FFFE is replaced.
  return {
      {"<script>document.body.dataset.ran=1</script>",
       "<script>document.body.dataset.ran=1</script>", "7735"},
      {"\"><img src=x onerror=alert(1)>&amp;&#60;", "\"><img src=x onerror=alert(1)>&amp;&#60;",
       ".5"},
      {every_character, every_character, "-3"},
      {std::string("\x01\x1B[2J\t\r\n\x7F\xC2\x85\0</td>", 17),
       std::string(2, '?') + "[2J" + std::string(6, '?') + "</td>", "1E+16"},
      {"Zoë Ж 😀 \u202Eevil\uFFFE", "Zoë Ж 😀 \u202Eevil?", "2.5D3"},
  };
}

// Builds periods newest first, with line numbers falling from 100. The day is taken after the
// decrement, so five leaders close on January 16, 15, 14, 13 and 12; the remainder by 28 keeps any
// day valid.
scores::PeriodHistory history_of(const std::vector<Leader>& leaders) {
  scores::PeriodHistory history;
  std::uint64_t line = 100;
  for (const Leader& leader : leaders) {
    scores::ClosedPeriod period;
    period.line = line--;
    period.closed = {2026, 1, static_cast<int>(line % 28) + 1, 4, 0, 0, 60};
    period.leader = leader.name;
    period.score_text = leader.score_text;
    period.score = numeric::parse_double_text(leader.score_text).value;
    history.latest.push_back(period);
  }
  if (!history.latest.empty()) {
    // The best is chosen by position, not by score: of five leaders it is the third, whose -3 is
    // the lowest, so a writer that worked out the best itself would fail. A single leader is its
    // own best. The check for empty above keeps size() - 1 from wrapping around.
    history.best = history.latest[std::min<std::size_t>(2, history.latest.size() - 1)];
  }
  return history;
}

TEST_F(StandingsRead, APageShowsEveryHostileLeaderOfTheHistoryAsTextInOrder) {
  const std::vector<Leader> leaders = hostile_leaders();
  const scores::PeriodHistory history = history_of(leaders);
  const bulletin::Standings standings = standings_of({{"ada", 1, "ada", "1"}});
  const std::vector<std::string> page =
      outline("html", written(bulletin::write_standings_page, standings, &history));
  // The plain history's one period is also its best, so both pages contain a row marked as best
  // and their elements and attributes can be compared.
  const scores::PeriodHistory plain_history = history_of({{"ada", "ada", "1"}});
  const std::vector<std::string> plain =
      outline("html", written(bulletin::write_standings_page, standings, &plain_history));
  EXPECT_EQ(item(page, "elements"), item(plain, "elements"));
  EXPECT_EQ(item(page, "attributes"), item(plain, "attributes"));
  EXPECT_EQ(item(page, "header"), "Rank\tPlayer\tScore");
  EXPECT_EQ(item(page, "fame-header"), "Closed\tLeader\tScore\tPlayers\tBest");
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < leaders.size(); ++k) {
    const scores::ClosedPeriod& period = history.latest[k];
    // The closing time is expected twice, whole and as its first ten characters, the date. The
    // players field is 0 because history_of leaves it unset.
    rows.push_back(std::string(k == 2 ? "best" : "") + "\t" + scores::iso_8601_text(period.closed) +
                   "\t" + scores::iso_8601_text(period.closed).substr(0, 10) + "\t" +
                   leaders[k].shown + "\t" + leaders[k].score_text + "\t0\t" +
                   (k == 2 ? "best" : ""));
  }
  EXPECT_EQ(items(page, "fame"), rows);
}

// Hexadecimal keeps a name with tabs, line ends or NUL within one field of one outline line.
// Without the cast to unsigned char, a byte such as C2 could widen to a negative int and print as
// FF, cut short by the buffer.
std::string hexadecimal(const std::string& bytes) {
  std::string hex;
  for (const char byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex;
}

// Sixteen digits with leading zeros, so .5 gives 3FE0000000000000. The cast matches the type that
// the format's ll expects.
std::string double_bits(double value) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llX",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
  return hex;
}

TEST_F(StandingsRead, JsonHoldsEveryHostileLeaderWholeAndEachScoreAsItsValue) {
  const std::vector<Leader> leaders = hostile_leaders();
  const scores::PeriodHistory history = history_of(leaders);
  const std::vector<std::string> json = outline(
      "json",
      written(bulletin::write_standings_json, standings_of({{"ada", 1, "ada", "1"}}), &history));
  EXPECT_EQ(item(json, "keys"), "history made players standings title");
  std::vector<std::string> periods;
  for (std::size_t k = 0; k < leaders.size(); ++k) {
    const scores::ClosedPeriod& period = history.latest[k];
    // Here the leader is expected as its original bytes, not as the shown text: the question marks
    // belong to the page alone. True and False are Python's spelling of the JSON booleans.
    periods.push_back("best closed leader players score score_text\t" +
                      scores::iso_8601_text(period.closed) + "\t" + hexadecimal(leaders[k].name) +
                      "\t" + double_bits(period.score) + "\t" + leaders[k].score_text + "\t0\t" +
                      (k == 2 ? "True" : "False"));
  }
  EXPECT_EQ(items(json, "period"), periods);
}

}  // namespace

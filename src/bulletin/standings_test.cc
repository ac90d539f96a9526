/*
 * Checks the standings and both of their writers, mostly by comparing exact bytes. Rosters and
 * histories are built in memory, turned into Standings by make_standings and passed through
 * write_with, which runs a writer inside a FakeProgram and returns the status, the file and the
 * standard output. Because the expected texts include line ends and spacing, a change of layout in
 * a writer has to be made here as well. The number tests go the other way and read the text back.
 */
#include "bulletin/standings.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "bulletin/standings_json.h"
#include "bulletin/standings_page.h"
#include "fake/fake_seam.h"
#include "support/fake_program.h"

namespace bulletin {
namespace {

using frame::ErrorNumber;
using testing_support::FakeProgram;

// 5 January 2026, 04:00:00, with an offset of 60 minutes, which the writers show as +01:00.
const host::LocalTime kMade{2026, 1, 5, 4, 0, 0, 60};

// The entries are taken in the order given, with no sorting, so a test has to list them in rank
// order itself.
scores::SingleRoster roster_of(std::vector<scores::Entry<float>> entries) {
  scores::SingleRoster roster;
  // The count is a single, as the roster holds it, and is kept equal to the number of entries.
  roster.count = static_cast<float>(entries.size());
  roster.entries = std::move(entries);
  return roster;
}

TEST(Standings, ShowsTheEntriesAsTheBulletinsDoInUnicode) {
  // The literal is split after \xA1 because a hex escape takes every hex digit that follows, and
  // the "a" is one. The first name is 25 bytes long, three more than the bulletins' name column,
  // to show that it is not cut here.
  const scores::SingleRoster roster = roster_of({{std::string(22, 'a') + "XYZ", 12345678.0f},
                                                 {"Luc\xA1"
                                                  "a\x1B[2J",
                                                  2980.5f},
                                                 {"Old Bill", -40.0f},
                                                 {"never shown", -41.0f}});
  // Three of the four entries are asked for, while the number of players is passed separately and
  // stays 4.
  const Standings standings = make_standings("Glyphtangle", roster, 3, 4, kMade);
  EXPECT_EQ(standings.title, "Glyphtangle");
  EXPECT_EQ(standings.made, kMade);
  EXPECT_EQ(standings.players, 4u);
  ASSERT_EQ(standings.shown.size(), 3u);
  // The two forms of a score part at the first entry: the bulletins' text rounds 12345678 to seven
  // digits, while the number keeps all eight. In the second name A1h becomes "í" and ESC the arrow
  // that code page 437 shows for it.
  const Standing expected[] = {
      {1, std::string(22, 'a') + "XYZ", "1.234568E+07", "12345678"},
      {2, "Lucía←[2J", "2980.5", "2980.5"},
      {3, "Old Bill", "-40", "-40"},
  };
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(standings.shown[k].rank, expected[k].rank);
    EXPECT_EQ(standings.shown[k].name, expected[k].name);
    EXPECT_EQ(standings.shown[k].score_text, expected[k].score_text);
    EXPECT_EQ(standings.shown[k].score_number, expected[k].score_number);
  }
}

// A JSON reader reads a number as a double; rounded to a single it must be the score again,
// and so it must be when read as a single directly. Every single was tried once this way; only
// +-7.038531e-26 need more digits than their shortest text.
TEST(Standings, ScoreNumbersReadBackAsTheSameSingle) {
  // The seed is fixed, so each run tries the same values and a failure can be repeated.
  std::mt19937_64 random(20260105);
  // The edges of the type: both zeros, the largest finite single, the smallest subnormal and the
  // smallest normal one. 16777217 is 2^24 + 1, which a single cannot hold, so the literal is
  // already rounded to 16777216.
  std::vector<float> scores = {0.0f,     -0.0f,           0.1f,    1e7f, 16777217.0f, 3.4028235e38f,
                               1.4e-45f, 1.17549435e-38f, -2980.5f};
  for (int i = 0; i < 200000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random());
    // Random bits rather than random values, so that all exponents come up about equally often,
    // subnormal numbers included.
    const float value = std::bit_cast<float>(bits);
    // Infinities and NaN are left out because their number is written as "null", which does not
    // read back.
    if (std::isfinite(value)) scores.push_back(value);
  }
  for (const float score : scores) {
    const Standings standings = make_standings("T", roster_of({{"x", score}}), 1, 1, kMade);
    const std::string& text = standings.shown.at(0).score_number;
    float direct = 0;
    std::from_chars(text.data(), text.data() + text.size(), direct);
    double wide = 0;
    std::from_chars(text.data(), text.data() + text.size(), wide);
    const auto through_double = static_cast<float>(wide);
    // Compared as bits, since 0.0 == -0.0 would hold and hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(direct), std::bit_cast<std::uint32_t>(score)) << text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(through_double), std::bit_cast<std::uint32_t>(score))
        << text;
  }
}

TEST(Standings, EscapesTextForJsonAndHtml) {
  EXPECT_EQ(json_string("a\"b\\c/d é"), "\"a\\\"b\\\\c/d é\"");
  // The length is given because the third byte is zero, where a plain literal would end.
  EXPECT_EQ(json_string(std::string("\x01\x1F\0", 3)), "\"\\u0001\\u001F\\u0000\"");
  EXPECT_EQ(html_text("<script>alert(1)</script>"), "&lt;script&gt;alert(1)&lt;/script&gt;");
  // An & that already starts a reference is escaped like any other, so the reader sees the five
  // characters "&amp;" again.
  EXPECT_EQ(html_text("&amp; \"x\" 'y'"), "&amp;amp; &quot;x&quot; &#39;y&#39;");
}

// What one run of a writer left behind: how the program ended, the bytes of its file and what it
// printed, where a fatal report appears.
struct Written {
  ErrorNumber status;
  std::string bytes;
  std::string output;
};

// Runs the writer in a program of its own, so no file or setting passes from one call to the next.
// The writer's defaults do not reach it through a template parameter, which is why the history is
// always handed on, null included.
template <typename Writer>
Written write_with(Writer writer, const Standings& standings, std::uint64_t disk_capacity = 0,
                   const scores::PeriodHistory* history = nullptr) {
  FakeProgram program;
  // A capacity of 0 means that no limit is set, not a disk without room.
  if (disk_capacity != 0) program.seam->set_disk_capacity(disk_capacity);
  const ErrorNumber status =
      program.run([&] { writer(program.channels, "standing.out", standings, history); });
  return {status, program.file("standing.out"), program.seam->standard_output()};
}

TEST(StandingsJson, WritesTheDocumentedLayout) {
  const Standings standings = make_standings("Glyphtangle",
                                             roster_of({{"ada", 7735},
                                                        {"Luc\xA1"
                                                         "a \"\\\"",
                                                         2980.5f}}),
                                             2, 12, kMade);
  // The second name ends in a quotation mark, a backslash and a quotation mark; each gains a
  // backslash in the file, which this literal then has to escape once more.
  const Written json = write_with(write_standings_json, standings);
  ASSERT_EQ(json.status, ErrorNumber::kNone);
  EXPECT_EQ(json.bytes,
            "{\r\n"
            "  \"title\": \"Glyphtangle\",\r\n"
            "  \"made\": \"2026-01-05T04:00:00+01:00\",\r\n"
            "  \"players\": 12,\r\n"
            "  \"standings\": [\r\n"
            "    {\"rank\": 1, \"name\": \"ada\", \"score\": 7735, \"score_text\": \"7735\"},\r\n"
            "    {\"rank\": 2, \"name\": \"Lucía \\\"\\\\\\\"\", \"score\": 2980.5, "
            "\"score_text\": \"2980.5\"}\r\n"
            "  ]\r\n"
            "}\r\n");
  // With no entry to show, the brackets of the array stand on lines of their own with nothing
  // between them, and no comma is left over.
  const Written empty =
      write_with(write_standings_json, make_standings("G", roster_of({}), 0, 0, kMade));
  EXPECT_NE(empty.bytes.find("  \"standings\": [\r\n  ]\r\n}\r\n"), std::string::npos);
}

TEST(StandingsPage, ShowsEachRowNameAsTextAndTheTimeAndPlayers) {
  // The first two names are markup that would take effect if it were written as it is. The third
  // holds the bytes 01h and 82h, which code page 437 shows as a smiling face and "é". One player
  // is given for three rows, since the line below the table takes its number from the argument
  // alone, and 1 tries the singular.
  const Standings standings = make_standings(
      "Glyphtangle",
      roster_of({{"\"><img src=x onerror=alert(1)>", 50}, {"<b>&amp;", 40}, {"\x01\x82", 30}}), 3,
      1, kMade);
  const Written page = write_with(write_standings_page, standings);
  ASSERT_EQ(page.status, ErrorNumber::kNone);
  EXPECT_TRUE(page.bytes.starts_with("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n"));
  EXPECT_TRUE(page.bytes.ends_with("</body>\r\n</html>\r\n"));
  for (const char* row :
       {"<tr><td class=\"rank\">1</td><td class=\"name\">&quot;&gt;&lt;img src=x "
        "onerror=alert(1)&gt;</td><td class=\"score\">50</td></tr>\r\n",
        "<tr><td class=\"rank\">2</td><td class=\"name\">&lt;b&gt;&amp;amp;</td>"
        "<td class=\"score\">40</td></tr>\r\n",
        "<tr><td class=\"rank\">3</td><td class=\"name\">☺é</td><td class=\"score\">30</td>"
        "</tr>\r\n",
        "<p>1 player this period<br>made <time datetime=\"2026-01-05T04:00:00+01:00\">2026-01-05 "
        "04:00:00 UTC+01:00</time></p>\r\n"}) {
    EXPECT_NE(page.bytes.find(row), std::string::npos) << row;
  }
}

// Builds one closed period of January 2026 at 04:00 with the same offset as kMade, so that only
// the day differs between the periods.
scores::ClosedPeriod period(std::uint64_t line, int day, std::string leader, std::string score_text,
                            std::uint64_t players) {
  scores::ClosedPeriod period;
  period.line = line;
  period.closed = {2026, 1, day, 4, 0, 0, 60};
  period.leader = std::move(leader);
  period.score_text = std::move(score_text);
  period.players = players;
  return period;
}

// Two periods of a longer history, the newest first, and an older best that neither is.
scores::PeriodHistory history_with_older_best() {
  scores::PeriodHistory history;
  history.latest = {period(9, 19, "<script>x</script>&amp;", ".5", 2),
                    period(8, 12, "Luc\u00eda \"\\", "-3", 1)};
  history.best = period(2, 5, "ada", "1D+16", 12);
  return history;
}

TEST(StandingsJson, AddsTheHistoryNewestFirstAndMarksTheBest) {
  const Standings standings = make_standings("G", roster_of({{"ada", 1}}), 1, 1, kMade);
  scores::PeriodHistory history = history_with_older_best();
  const Written json = write_with(write_standings_json, standings, 0, &history);
  ASSERT_EQ(json.status, ErrorNumber::kNone);
  // The history's names are UTF-8 already and JSON needs no escape for < or &, so the first leader
  // stands unchanged, while the quotation mark and backslash of the second are escaped. The scores
  // appear twice, as a number and as written: 0.5 beside ".5", 1E+16 beside "1D+16".
  EXPECT_NE(
      json.bytes.find(
          "  ],\r\n"
          "  \"history\": [\r\n"
          "    {\"closed\": \"2026-01-19T04:00:00+01:00\", \"leader\": "
          "\"<script>x</script>&amp;\", \"score\": 0.5, \"score_text\": \".5\", "
          "\"players\": 2, \"best\": false},\r\n"
          "    {\"closed\": \"2026-01-12T04:00:00+01:00\", \"leader\": \"Lucía \\\"\\\\\", "
          "\"score\": -3, \"score_text\": \"-3\", \"players\": 1, \"best\": false},\r\n"
          "    {\"closed\": \"2026-01-05T04:00:00+01:00\", \"leader\": \"ada\", \"score\": 1E+16, "
          "\"score_text\": \"1D+16\", \"players\": 12, \"best\": true}\r\n"
          "  ]\r\n"
          "}\r\n"),
      std::string::npos)
      << json.bytes;

  // The best among the last periods is marked where it stands; no period, no entry.
  history.best = history.latest[1];
  // The searched text runs on to the closing bracket, so it also shows that the marked period is
  // the last entry and is not added a second time.
  EXPECT_NE(write_with(write_standings_json, standings, 0, &history)
                .bytes.find("\"players\": 1, \"best\": true}\r\n  ]\r\n}"),
            std::string::npos);
  // An empty history is not the same as none: the "history" member is still written, as an empty
  // array, where a null pointer leaves it out.
  const scores::PeriodHistory none;
  EXPECT_NE(write_with(write_standings_json, standings, 0, &none)
                .bytes.find("  ],\r\n  \"history\": [\r\n  ]\r\n}\r\n"),
            std::string::npos);
}

// Each decimal form of a score as a JSON number (RFC 8259: no sign +, no leading zero, digits on
// both sides of a point), its value kept.
TEST(StandingsJson, MakesEachScoreTextAJsonNumber) {
  // The zeros at the end of a fraction and at the start of an exponent are kept, as in "7.50" and
  // "0.0E00"; only those leading the whole part go. The last case has more digits than a single
  // can hold and passes through as text, without rounding.
  const std::pair<const char*, const char*> cases[] = {
      {"7735", "7735"},      {"-3", "-3"},
      {"+5", "5"},           {".5", "0.5"},
      {"-.5", "-0.5"},       {"5.", "5"},
      {"007.50", "7.50"},    {"0", "0"},
      {"-0", "-0"},          {"1E+16", "1E+16"},
      {"2.5d-3", "2.5E-3"},  {"1e5", "1E5"},
      {"00.0E00", "0.0E00"}, {"8.300000000000001", "8.300000000000001"},
  };
  for (const auto& [decimal, number] : cases) EXPECT_EQ(json_number(decimal), number) << decimal;
}

TEST(StandingsPage, AddsTheHallOfFameWithItsNamesAsText) {
  const Standings standings = make_standings("G", roster_of({{"ada", 1}}), 1, 1, kMade);
  const Written without = write_with(write_standings_page, standings);
  scores::PeriodHistory history = history_with_older_best();
  // Twelve bytes, counted out because of the zero byte inside. Each control character becomes one
  // "?", and C2 85 is a single character in UTF-8, so the five after "[2J" stand for CR, LF, 7Fh,
  // U+0085 and the zero byte.
  history.latest[1].leader = std::string("\x01\x1B[2J\r\n\x7F\xC2\x85\0x", 12);
  const Written page = write_with(write_standings_page, standings, 0, &history);
  ASSERT_EQ(page.status, ErrorNumber::kNone);
  const std::string fame_style =
      "table.fame{margin-top:2.5em}\r\ntd.closed{color:#fff}\r\n.players{text-align:right}\r\n"
      "td.players{color:#fff}\r\ntd.mark{color:#ff5}\r\n</style>\r\n";
  // Without a history the rules of the second table must not appear either, so a page of that kind
  // carries nothing it does not use.
  EXPECT_EQ(without.bytes.find(fame_style), std::string::npos);
  EXPECT_NE(page.bytes.find(fame_style), std::string::npos);
  const std::string table =
      "<table class=\"fame\">\r\n"
      "<caption><span aria-hidden=\"true\">H A L L    O F    F A M E</span>"
      "<span class=\"reader\">Hall of fame</span></caption>\r\n"
      "<thead>\r\n"
      "<tr><th scope=\"col\">Closed</th><th scope=\"col\">Leader</th>"
      "<th scope=\"col\" class=\"score\">Score</th><th scope=\"col\" class=\"players\">Players</th>"
      "<th scope=\"col\"><span class=\"reader\">Best</span></th></tr>\r\n"
      "</thead>\r\n"
      "<tbody>\r\n"
      "<tr><td class=\"closed\"><time datetime=\"2026-01-19T04:00:00+01:00\">2026-01-19</time>"
      "</td><td class=\"name\">&lt;script&gt;x&lt;/script&gt;&amp;amp;</td><td class=\"score\">.5"
      "</td><td class=\"players\">2</td><td class=\"mark\"></td></tr>\r\n"
      "<tr><td class=\"closed\"><time datetime=\"2026-01-12T04:00:00+01:00\">2026-01-12</time>"
      "</td><td class=\"name\">??[2J?????x</td><td class=\"score\">-3</td>"
      "<td class=\"players\">1</td><td class=\"mark\"></td></tr>\r\n"
      "</tbody>\r\n"
      "<tbody class=\"older\">\r\n"
      "<tr class=\"best\"><td class=\"closed\"><time datetime=\"2026-01-05T04:00:00+01:00\">"
      "2026-01-05</time></td><td class=\"name\">ada</td><td class=\"score\">1D+16</td>"
      "<td class=\"players\">12</td><td class=\"mark\">best</td></tr>\r\n"
      "</tbody>\r\n"
      "</table>\r\n"
      "</div>\r\n";
  // The end of the paragraph is searched together with the table, which fixes the table's place
  // directly after it.
  EXPECT_NE(page.bytes.find("</time></p>\r\n" + table), std::string::npos) << page.bytes;

  const scores::PeriodHistory none;
  // The row takes the place of the periods in the first tbody, and the table ends right after it,
  // with no second tbody for an older best.
  EXPECT_NE(write_with(write_standings_page, standings, 0, &none)
                .bytes.find("<tbody>\r\n<tr><td colspan=\"5\">no period closed yet</td></tr>\r\n"
                            "</tbody>\r\n</table>\r\n"),
            std::string::npos);
}

// A writer's fatal report names its area and the line being written, as a bulletin's does.
TEST(StandingsPage, AFullDiskNamesTheLineThatDidNotFit) {
  const Standings standings = make_standings("G", roster_of({{"ada", 1}}), 1, 1, kMade);
  // The first four lines of the page take 17 + 18 + 8 + 24 = 67 bytes with their line ends, so the
  // fifth no longer fits into 100.
  const Written page = write_with(write_standings_page, standings, 100);
  EXPECT_EQ(page.status, ErrorNumber::kDiskFull);
  EXPECT_NE(page.output.find("Disk full in module TEST     at address 0044:"), std::string::npos)
      << page.output;
  // In the JSON the five lines up to the opening bracket of the standings take 95 bytes, so the
  // first entry is the one that does not fit. The two writers have different areas, which tells
  // their reports apart.
  const Written json = write_with(write_standings_json, standings, 100);
  EXPECT_EQ(json.status, ErrorNumber::kDiskFull);
  EXPECT_NE(json.output.find("at address 0045:"), std::string::npos) << json.output;
}

}  // namespace
}  // namespace bulletin

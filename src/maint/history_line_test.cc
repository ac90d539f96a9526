/*
 * Checks the quoting of single fields, then whole lines for one fixed time, comparing the exact
 * text so that a stray blank or quotation mark shows.
 */
#include "maint/history_line.h"

#include <gtest/gtest.h>

namespace maint {
namespace {

TEST(HistoryLine, QuotesAFieldOnlyWhereAReaderWouldSplitOrTrimIt) {
  struct Case {
    const char* text;
    const char* field;
  };
  // A lone quotation mark becomes four: the two that enclose the field and the doubled one between
  // them.
  const Case cases[] = {
      {"ada", "ada"},
      {"", ""},
      {"Smith, J", "\"Smith, J\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {" Ann", "\" Ann\""},
      {"Ann ", "\"Ann \""},
      {"a\r\nb", "\"a\r\nb\""},
      {"=1+1", "=1+1"},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(HistoryLine, HoldsTheTimeTheLeaderTheScoreAndThePlayers) {
  // The last number is the offset from UTC in minutes: 60 comes out as +01:00.
  const host::LocalTime closed{2026, 1, 5, 4, 0, 0, 60};
  struct Case {
    const char* leader;  // code page 437
    double score;
    std::uint64_t players;
    const char* line;
  };
  // The second leader's literal is split after \xA1 because a hex escape takes in every hex digit
  // that follows it, and the next letter, a, is one.
  const Case cases[] = {
      {"ada", 7735, 12, "2026-01-05T04:00:00+01:00,ada,7735,12"},
      {"Luc\xA1"
       "a, Fern\xA0ndez",
       2980.5, 3, "2026-01-05T04:00:00+01:00,\"Lucía, Fernández\",2980.5,3"},
      {"", 0, 0, "2026-01-05T04:00:00+01:00,,0,0"},
      {"Old Bill", -40, 1, "2026-01-05T04:00:00+01:00,Old Bill,-40,1"},
      {"x", 1e16, 1, "2026-01-05T04:00:00+01:00,x,1E+16,1"},
      {"x", 0.5, 1, "2026-01-05T04:00:00+01:00,x,.5,1"},
      // Control bytes are the screen's glyphs: the line stays one line.
      {"a\r\n\x1B", 8.3, 2, "2026-01-05T04:00:00+01:00,a♪◙←,8.300000000000001,2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(history_line(closed, c.leader, c.score, c.players), c.line) << c.leader;
  }
}

}  // namespace
}  // namespace maint

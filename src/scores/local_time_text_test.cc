/*
 * Compares iso_8601_text() with whole expected texts for a few chosen times.
 */
#include "scores/local_time_text.h"

#include <gtest/gtest.h>

namespace scores {
namespace {

TEST(LocalTimeText, WritesTheDateTheTimeAndTheOffsetFromUtc) {
  struct Case {
    host::LocalTime time;
    const char* text;
  };
  // The last number is the offset in minutes: 845 is 14 * 60 + 5, and -330 is split as 330, into 5
  // and 30.
  const Case cases[] = {
      {{2026, 1, 5, 4, 0, 0, 60}, "2026-01-05T04:00:00+01:00"},
      {{2026, 12, 31, 23, 59, 60, 0}, "2026-12-31T23:59:60+00:00"},  // a leap second
      {{999, 7, 9, 8, 7, 6, -330}, "0999-07-09T08:07:06-05:30"},
      {{2030, 3, 30, 1, 2, 3, 845}, "2030-03-30T01:02:03+14:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(iso_8601_text(c.time), c.text);
}

}  // namespace
}  // namespace scores

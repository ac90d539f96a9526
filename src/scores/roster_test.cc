/*
 * Checks that a roster without entries still yields a leader, blank with score 0.
 */
#include "scores/roster.h"

#include <gtest/gtest.h>

namespace scores {
namespace {

TEST(Roster, FirstEntryOfAnEmptyRosterIsBlank) {
  const Entry<double> none = first_entry(Roster<double>{});
  EXPECT_EQ(none.name, "");
  EXPECT_EQ(none.score, 0.0);
}

}  // namespace
}  // namespace scores

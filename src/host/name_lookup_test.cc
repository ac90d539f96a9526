/*
 * Checks name matching on plain lists of names, with no file system behind them. The lookup cases
 * run through one table in which each row pits a rule against the next, so a change in their order
 * shows up as a wrong entry. Replacement temporaries and device names have tests of their own.
 */
#include "host/name_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/ascii.h"
#include "host/temporary_names.h"

namespace host {
namespace {

struct EntryCase {
  std::vector<std::string> names;
  const char* component;
  std::optional<std::string> expected;
  // Printed when the row fails, to tell which rule broke.
  const char* shows;
};

// For BULLETIN.S among {"bulletins"}, the exact, lower-case and case-blind rules find nothing, and
// the 8.3 form then decides. Two matches under one rule end the search with nullopt.
TEST(FindEntryTest, TakesTheFirstRuleThatFindsSomething) {
  const EntryCase cases[] = {
      {{"PLAYER.DAT", "player.dat"}, "PLAYER.DAT", "PLAYER.DAT", "the exact name comes first"},
      {{"player.dat", "Player.Dat"}, "PLAYER.DAT", "player.dat", "then the lower-case spelling"},
      {{"Player.Dat"}, "PLAYER.DAT", "Player.Dat", "then the one name equal without case"},
      {{"Player.Dat", "pLAYER.DAT"},
       "PLAYER.DAT",
       std::nullopt,
       "two names equal without case: missing, the 8.3 rule is not tried"},
      {{"bulletins"}, "BULLETIN.S", "bulletins", "then the one name with that 8.3 form"},
      {{"bulletins", "Bulletin.S"}, "BULLETIN.S", "Bulletin.S", "case rule before the 8.3 rule"},
      {{"scores.datx", "scores.daty"}, "SCORES.DAT", std::nullopt, "two names, one 8.3 form"},
      {{"bulletins"}, "bulletin.s", "bulletins", "8.3 comparison ignores case"},
      {{"a.b.c"}, "A.B", std::nullopt, "a name without an 8.3 form is never its match"},
      {{"other"}, "PLAYER.DAT", std::nullopt, "nothing matches"},
  };
  for (const EntryCase& c : cases) {
    EXPECT_EQ(find_entry(c.names, c.component), c.expected) << c.shows;
  }
}

TEST(FindEntryTest, NeverFindsOrIsConfusedByReplacementTemporaries) {
  const std::string temporary = std::string(kReplacementPrefix) + "7";
  const std::vector<std::string> names = {temporary, "data"};
  for (const std::string& component : {temporary, lower_case(temporary), std::string(".GT~7")}) {
    EXPECT_EQ(find_entry(names, component), std::nullopt) << component;
  }
  // An ordinary name beside the temporary is still found.
  EXPECT_EQ(find_entry(names, "DATA"), "data");
}

// Only the part before the first dot counts, and it must match whole: "X.NUL" is judged by "X".
TEST(DeviceNamedTest, NameBeforeAnyDotInAnyCase) {
  EXPECT_EQ(device_named("NUL"), DosDevice::kNull);
  EXPECT_EQ(device_named("nul.txt"), DosDevice::kNull);
  EXPECT_EQ(device_named("Con.X"), DosDevice::kConsole);
  EXPECT_EQ(device_named("NULL"), DosDevice::kNone);
  EXPECT_EQ(device_named("X.NUL"), DosDevice::kNone);
}

}  // namespace
}  // namespace host

#include "scores/settled_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_seam.h"
#include "scores/game_files.h"
#include "scores/roster_loading.h"
#include "support/fake_program.h"

namespace scores {
namespace {

using frame::ErrorNumber;
using host::SeamCall;
using host::SeamRecord;
using testing_support::FakeProgram;

constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";

// player.dat read as maint reads it, for its leader.
ErrorNumber read_leader(FakeProgram& program, DoubleRoster& roster) {
  return program.run([&] {
    read_settled_file(program.channels, kRosterFile, kFileChannel, [&] {
      roster = load_double_roster(program.channels, kFileChannel, Sizing::kUnbounded, 1);
    });
  });
}

// A roster met while the game rewrites it is read again; one that is simply short is not.
TEST(SettledRead, ARosterCutByTheGamesRewriteIsReadAgain) {
  FakeProgram program;
  host::FakeSeam& seam = *program.seam;
  seam.add_file("/game/player.dat", std::string(512, ' '));  // the first block of a long name
  bool rewritten = false;
  seam.add_failure_rule([&](const SeamRecord& call) {
    if (call.call == SeamCall::kClose && call.path == "/game/player.dat" && !rewritten) {
      rewritten = true;
      seam.write_in_place("/game/player.dat", kRoster);
    }
    return 0;
  });
  DoubleRoster roster;
  EXPECT_EQ(read_leader(program, roster), ErrorNumber::kNone);
  EXPECT_EQ(seam.standard_output(), "");
  EXPECT_EQ(first_entry(roster).name, "Ann");
  EXPECT_EQ(seam.sleeps(), (std::vector<int>{5}));
}

TEST(SettledRead, AShortRosterThatStaysAsItIsFailsAtOnce) {
  FakeProgram program;
  host::FakeSeam& seam = *program.seam;
  seam.add_file("/game/player.dat", "2\r\nBob\r\nx\r\n40\r\n");
  DoubleRoster roster;
  EXPECT_EQ(read_leader(program, roster), ErrorNumber::kInputPastEndOfFile);
  EXPECT_TRUE(seam.sleeps().empty());
}

// A roster that the game rewrites under every read never holds one whole roster: the read ends
// as on a file that another program holds.
TEST(SettledRead, ARosterChangingUnderEveryReadIsBusy) {
  FakeProgram program;
  host::FakeSeam& seam = *program.seam;
  seam.add_file("/game/player.dat", " 0 \r\n");
  seam.add_failure_rule([&](const SeamRecord& call) {
    if (call.call == SeamCall::kRead && call.path == "/game/player.dat") {
      seam.write_in_place("/game/player.dat", " 1 \r\nBo\r\nx\r\n 7 \r\n");
    }
    return 0;
  });
  DoubleRoster roster;
  EXPECT_EQ(read_leader(program, roster), ErrorNumber::kPermissionDenied);
  EXPECT_EQ(seam.sleeps(), (std::vector<int>{5, 10, 20, 40, 80, 80, 80, 80, 80, 80, 80}));
}

}  // namespace
}  // namespace scores

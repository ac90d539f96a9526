// Two runs of ours in one game directory, over the in-memory system: the second waits for the
// first to end, and ends with 70 before it touches a file when the first keeps the directory past
// the bound.
#include <gtest/gtest.h>

#include <cerrno>
#include <numeric>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "host/posix/files_posix.h"
#include "support/configuration.h"
#include "support/game_directory.h"
#include "textio/game_directory.h"

namespace {

using host::SeamCall;
using host::SeamRecord;
using testing_support::DirectoryFiles;
using testing_support::GameDirectory;

using testing_support::kConfiguration;

// One starting state with the files that the three programs work on, so that a run which had to
// wait can be compared with a run on its own.
const DirectoryFiles kGame = {{"cfg.txt", kConfiguration},
                              {"player.dat", "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n"},
                              {"hiscore.dat", "Eve\r\n 900 \r\nOld\r\n 10 \r\n"}};

// The module name is padded with blanks to eight characters, as the error line prints it; without
// the padding the expected text would not match.
struct Program {
  const app::ProgramInfo& (*info)();
  std::vector<std::string> arguments;
  const char* module_name;
};

const Program kPrograms[] = {{app::gtbull, {"cfg.txt"}, "GTBULL  "},
                             {app::maint, {}, "MAINT   "},
                             {app::gtinit, {}, "GTINIT  "}};

// Counts tries, whether or not they got the lock: the comparison adds 1 for each lock call on the
// game directory and 0 for any other record.
int locks_of_the_directory(const host::FakeSeam& seam) {
  int locks = 0;
  for (const SeamRecord& r : seam.records()) {
    locks += r.call == SeamCall::kLock && r.path == testing_support::kGamePath;
  }
  return locks;
}

TEST(OneRunAtATime, ARunThatKeepsTheDirectoryPastTheBoundEndsTheOtherWith70) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.module_name);
    GameDirectory game(kGame);
    // Stands for the other run. It takes the lock through the same in-memory system and holds it
    // until the end of the loop's body, so the program under test meets a held lock at each try.
    host::PosixFiles first_run(game.seam);
    ASSERT_EQ(first_run.lock_working_directory(), host::HostError::kNone);
    const DirectoryFiles before = game.files();
    // Drops the lock call just made, which would otherwise count as a try of the program.
    game.seam.clear_records();

    const testing_support::ProgramRun run = game.run(program.info(), program.arguments);

    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.output, std::string("\r\nPermission denied in module ") + program.module_name +
                              " at address 0000:0001\r\n");
    EXPECT_EQ(game.files(), before);
    // Equal files alone would not show a change that the run made and then took back.
    EXPECT_TRUE(game.seam.mutations().empty());
    const std::vector<int>& pauses = game.seam.sleeps();
    // The pause doubles from 10 to 640, which makes 1270, then stays at 1000 for eight pauses,
    // which makes 9270. The last is cut to 730 so that the sum meets the bound of 10000 exactly.
    EXPECT_EQ(pauses, (std::vector<int>{10, 20, 40, 80, 160, 320, 640, 1000, 1000, 1000, 1000, 1000,
                                        1000, 1000, 1000, 730}));
    EXPECT_EQ(std::accumulate(pauses.begin(), pauses.end(), 0),
              textio::kDirectoryLockWaitMilliseconds);
    // There is one try before each pause and one after the last: 16 pauses, 17 tries.
    EXPECT_EQ(locks_of_the_directory(game.seam), static_cast<int>(pauses.size()) + 1);
    // Only what the first run held stays open.
    EXPECT_EQ(game.seam.open_descriptors(), 1u);
  }
}

TEST(OneRunAtATime, ARunWaitsUntilTheOtherHasEndedAndThenRuns) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.module_name);
    GameDirectory alone(kGame);
    // The run on its own supplies the files and the pauses that the waiting run must match.
    ASSERT_EQ(alone.run(program.info(), program.arguments).status, 0);

    GameDirectory game(kGame);
    // The other run holds the directory for the first three tries.
    int tries = 0;
    // An error number makes the call fail and 0 lets it through. The counter stands last in the
    // condition, so it moves only for locks of the game directory: tries 1 to 3 fail and the
    // fourth succeeds.
    game.seam.add_failure_rule([&](const SeamRecord& call) {
      return call.call == SeamCall::kLock && call.path == testing_support::kGamePath && ++tries <= 3
                 ? EWOULDBLOCK
                 : 0;
    });
    const testing_support::ProgramRun run = game.run(program.info(), program.arguments);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    // Then the pauses of a run on its own (maint's after its swaps).
    std::vector<int> pauses{10, 20, 40};
    // Three failed tries cost 10, 20 and 40; what follows must be the same as without a rival.
    pauses.insert(pauses.end(), alone.seam.sleeps().begin(), alone.seam.sleeps().end());
    EXPECT_EQ(game.seam.sleeps(), pauses);
    EXPECT_EQ(game.files(), alone.files());
    EXPECT_EQ(game.seam.open_descriptors(), 0u) << "the lock goes with the run";
  }
}

// A directory that gives no lock is no reason to stop; a failing disk is.
TEST(OneRunAtATime, ALockThatCannotBeTakenForOtherReasons) {
  struct Case {
    const char* what;
    SeamCall call;
    int error;
    bool runs;
  };
  // EACCES, ENOLCK and EIO do not say that another run holds the lock, so none of these cases may
  // wait. What differs is whether the run goes on.
  const Case cases[] = {
      {"a directory that the user may search but not read: the run goes on without",
       SeamCall::kOpen, EACCES, true},
      {"a file system without locks: the run goes on without", SeamCall::kLock, ENOLCK, true},
      {"a read error of the disk: the run ends before it touches a file", SeamCall::kLock, EIO,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory alone(kGame);
    ASSERT_EQ(alone.run(app::gtinit()).status, 0);
    GameDirectory game(kGame);
    const DirectoryFiles before = game.files();
    game.seam.add_failure_rule([&](const SeamRecord& call) {
      // A directory that may be searched is still walked through.
      if (call.call == SeamCall::kOpen && (call.flags & host::kOpenSearchOnly) != 0) return 0;
      // The rule fails the call for the directory itself; the files in it open as usual, so a run
      // that goes on without the lock can do its work.
      return call.call == c.call && call.path == testing_support::kGamePath ? c.error : 0;
    });
    const testing_support::ProgramRun run = game.run(app::gtinit());
    EXPECT_TRUE(game.seam.sleeps().empty());
    EXPECT_EQ(game.seam.open_descriptors(), 0u);
    if (c.runs) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(game.files(), alone.files());
    } else {
      // Neither the status nor the words of the error are fixed here, just that the run fails and
      // names its module and address.
      EXPECT_NE(run.status, 0);
      EXPECT_TRUE(run.output.ends_with(" in module GTINIT   at address 0000:0001\r\n"))
          << run.output;
      EXPECT_EQ(game.files(), before);
    }
  }
}

}  // namespace

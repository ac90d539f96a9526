// maint --archive over the in-memory system: the copy and the history line before the game's
// files are replaced, and only for the roster that was emptied.
#include "maint/archive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "maint/close_out.h"
#include "support/fake_program.h"

namespace maint {
namespace {

using frame::ErrorNumber;
using host::SeamCall;
using host::SeamRecord;
using testing_support::FakeProgram;

constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";
constexpr char kRoster[] =
    "2\r\nBob\r\nx\r\n40\r\n\"Luc\xA1"
    "a, J\"\r\nx\r\n70.5\r\n";
constexpr char kHeader[] = "closed,leader,score,players\r\n";
constexpr char kLine[] = "2026-01-05T04:00:00+01:00,\"Lucía, J\",70.5,2\r\n";
constexpr char kCopy[] = "/game/arch/player-20260105-040000.dat";

struct Archiving {
  explicit Archiving(std::string folder = "arch") : directory(std::move(folder)) {
    seam().add_file("/game/hiscore.dat", kHighScores);
    seam().add_file("/game/player.dat", kRoster);
    seam().add_directory("/game/arch");
  }
  host::FakeSeam& seam() { return *program.seam; }
  ErrorNumber run() {
    return program.run([&] { close_period(program.channels, program.frame, directory); });
  }
  std::vector<std::string> archive() { return seam().names_in("/game/arch"); }
  std::string history() { return seam().contents("/game/arch/history.csv").value_or("<missing>"); }

  FakeProgram program{{}, "MAINT   "};
  std::string directory;
};

TEST(Archive, KeepsTheClosingRosterAndItsLineBeforeTheGamesFiles) {
  Archiving archiving;
  std::vector<std::string> replaced;  // the files put in place, in order
  archiving.seam().add_failure_rule([&](const SeamRecord& call) {
    if (call.call == SeamCall::kRename || call.call == SeamCall::kExchange) {
      const std::string& target = call.second_path;
      replaced.push_back(target.substr(target.find_last_of('/') + 1));
    }
    return 0;
  });
  ASSERT_EQ(archiving.run(), ErrorNumber::kNone);
  EXPECT_EQ(archiving.seam().contents(kCopy), kRoster);
  EXPECT_EQ(archiving.history(), std::string(kHeader) + kLine);
  EXPECT_EQ(archiving.program.file("player.dat"), " 0 \r\n");
  EXPECT_EQ(replaced, (std::vector<std::string>{"history.csv", "hiscore.dat", "player.dat"}));

  // The next period's close-out in the same second: a name of its own, a line after the first.
  archiving.seam().add_file("/game/player.dat", kRoster);
  archiving.directory = "/game/arch/";
  ASSERT_EQ(archiving.run(), ErrorNumber::kNone);
  EXPECT_EQ(archiving.archive(),
            (std::vector<std::string>{"history.csv", "player-20260105-040000-2.dat",
                                      "player-20260105-040000.dat"}));
  EXPECT_EQ(archiving.history(), std::string(kHeader) + kLine + kLine);
}

TEST(Archive, AddsItsLineToAHistoryOfAnyShape) {
  struct Case {
    const char* old_history;  // nullptr: none
    std::string history;
  };
  const Case cases[] = {
      {nullptr, std::string(kHeader) + kLine},
      {"", std::string(kHeader) + kLine},
      {"closed,leader,score,players\r\nx,y,1,1\r\n", std::string(kHeader) + "x,y,1,1\r\n" + kLine},
      {"edited by hand", std::string("edited by hand\r\n") + kLine},
  };
  for (const Case& c : cases) {
    Archiving archiving;
    if (c.old_history != nullptr)
      archiving.seam().add_file("/game/arch/history.csv", c.old_history);
    ASSERT_EQ(archiving.run(), ErrorNumber::kNone);
    EXPECT_EQ(archiving.history(), c.history);
  }
}

// A failing archive ends the run before anything of the game is replaced, and leaves no copy.
TEST(Archive, AFailingArchiveChangesNothingOfTheGame) {
  struct Case {
    const char* what;
    std::string directory;
    int error;  // the errno of every write into the archive folder, 0 for none
    ErrorNumber status;
    const char* location;
  };
  const Case cases[] = {
      {"no such folder", "nowhere", 0, ErrorNumber::kPathNotFound, "0051:0006"},
      {"an empty path", "", 0, ErrorNumber::kBadFileNameOrNumber, "0051:0006"},
      {"a full disk", "arch", ENOSPC, ErrorNumber::kDiskFull, "0051:0006"},
      {"a disk error", "arch", EIO, ErrorNumber::kDeviceIoError, "0051:0006"},
  };
  for (const Case& c : cases) {
    Archiving archiving(c.directory);
    archiving.seam().add_failure_rule([&](const SeamRecord& call) {
      // The copy is written before it has a name: its writes are on the folder's handle.
      const bool in_archive = call.path == "/game/arch" || call.path.starts_with("/game/arch/");
      return call.call == SeamCall::kWrite && in_archive ? c.error : 0;
    });
    EXPECT_EQ(archiving.run(), c.status) << c.what;
    EXPECT_NE(archiving.seam().standard_output().find(c.location), std::string::npos)
        << c.what << archiving.seam().standard_output();
    EXPECT_EQ(archiving.program.file("hiscore.dat"), kHighScores) << c.what;
    EXPECT_EQ(archiving.program.file("player.dat"), kRoster) << c.what;
    EXPECT_TRUE(archiving.archive().empty()) << c.what;
  }
}

// A run that fails once the copy is in the folder, before the roster is emptied, takes the copy
// and its line back as it ends: only an emptied roster stands as a closed period. What cannot be
// taken back is named.
TEST(Archive, AFailingRunTakesItsArchiveBack) {
  const std::string earlier = std::string(kHeader) + "2026-01-04T04:00:00+01:00,Eve,900,4\r\n";
  struct Case {
    const char* what;
    host::FakeSeam::FailureRule rule;
    ErrorNumber status;
    bool leader_recorded;  // hiscore.dat was replaced before the failure
    const char* left;      // the stderr line of a taking back that failed, or nullptr
  };
  const auto fails = [](SeamCall call, std::string path, int error) {
    return [=](const SeamRecord& record) {
      return record.call == call && record.path.ends_with(path) ? error : 0;
    };
  };
  const auto on_target = [](SeamCall call, std::string target, int error) {
    return [=](const SeamRecord& record) {
      return record.call == call && record.second_path.ends_with(target) ? error : 0;
    };
  };
  const Case cases[] = {
      {"the disk fills at the history line", on_target(SeamCall::kRename, "/history.csv", ENOSPC),
       ErrorNumber::kDiskFull, false, nullptr},
      {"hiscore.dat cannot be put in place", on_target(SeamCall::kExchange, "/hiscore.dat", EIO),
       ErrorNumber::kDeviceIoError, false, nullptr},
      {"player.dat cannot be emptied", on_target(SeamCall::kExchange, "/player.dat", EIO),
       ErrorNumber::kDeviceIoError, true, nullptr},
      {"and the copy cannot be removed",
       [=](const SeamRecord& record) {
         return on_target(SeamCall::kExchange, "/hiscore.dat", EIO)(record) |
                fails(SeamCall::kUnlink, "/player-20260105-040000.dat", EIO)(record);
       },
       ErrorNumber::kDeviceIoError, false,
       "cannot take back the archive of the failed close-out, "
       "'arch/player-20260105-040000.dat' stays: cannot remove 'arch/player-20260105-040000.dat'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Archiving archiving;
    archiving.seam().add_file("/game/arch/history.csv", earlier);
    archiving.seam().add_failure_rule(c.rule);
    EXPECT_EQ(archiving.run(), c.status);
    EXPECT_EQ(archiving.program.file("player.dat"), kRoster);
    EXPECT_EQ(archiving.program.file("hiscore.dat"), c.leader_recorded ? "Eve\r\n 900 \r\n\"Luc\xA1"
                                                                         "a, J\"\r\n 70.5 \r\n"
                                                                       : kHighScores);
    EXPECT_EQ(archiving.history(), earlier);
    const std::string& error = archiving.seam().standard_error();
    if (c.left == nullptr) {
      EXPECT_EQ(archiving.archive(), std::vector<std::string>{"history.csv"});
      EXPECT_EQ(error.find("take back"), std::string::npos) << error;
    } else {
      EXPECT_NE(error.find(c.left), std::string::npos) << error;
      EXPECT_TRUE(archiving.seam().exists(kCopy));
    }
  }
}

// The game adds a player while the close-out runs: the close-out is done again, and only the
// roster it empties stands in the archive, with its line alone.
TEST(Archive, OnlyTheRosterEmptiedStandsAsTheClosedPeriod) {
  struct Case {
    const char* what;
    SeamCall call;
    const char* path;
    unsigned flags;
  };
  const Case cases[] = {
      {"while the copy reads player.dat", SeamCall::kRead, "/game/player.dat", 0},
      {"before hiscore.dat is replaced", SeamCall::kOpen, "/game/hiscore.dat", host::kOpenWrite},
      {"before player.dat is emptied", SeamCall::kOpen, "/game/player.dat", host::kOpenWrite},
  };
  const std::string with_player = std::string(kRoster).replace(0, 1, "3") + "New\r\nx\r\n99\r\n";
  for (const Case& c : cases) {
    Archiving archiving;
    host::FakeSeam& seam = archiving.seam();
    int reads = 0;  // of player.dat: the settled read's, then the copy's
    bool written = false;
    seam.add_failure_rule([&](const SeamRecord& call) {
      if (call.call == SeamCall::kRead && call.path == "/game/player.dat") ++reads;
      const bool moment = call.call == c.call && call.path == c.path &&
                          (call.flags & c.flags) == c.flags &&
                          (c.call != SeamCall::kRead || reads == 2);
      if (moment && !written) {
        written = true;
        seam.write_in_place("/game/player.dat", with_player);
      }
      return 0;
    });
    ASSERT_EQ(archiving.run(), ErrorNumber::kNone) << c.what;
    EXPECT_TRUE(written) << c.what;
    EXPECT_EQ(archiving.archive(),
              (std::vector<std::string>{"history.csv", "player-20260105-040000.dat"}))
        << c.what;
    EXPECT_EQ(seam.contents(kCopy), with_player) << c.what;
    EXPECT_EQ(archiving.history(), std::string(kHeader) + "2026-01-05T04:00:00+01:00,New,99,3\r\n")
        << c.what;
    EXPECT_EQ(archiving.program.file("player.dat"), " 0 \r\n") << c.what;
  }
}

}  // namespace
}  // namespace maint

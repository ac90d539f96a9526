// maint --archive crashed and failed at each of its calls in turn, over the in-memory system:
// every state has the roster still whole in the game directory or archived whole, history.csv
// old or new, and never an emptied roster without its copy; the next run closes the period.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "fake/fake_seam.h"
#include "support/game_directory.h"

namespace {

using host::CrashKind;
using testing_support::GameDirectory;

constexpr std::size_t kMostCalls = 5000;
constexpr char kRoster[] = "3\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\nCy\r\nx\r\n5\r\n";
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";
constexpr char kNewHighScores[] = "Eve\r\n 900 \r\nAnn\r\n 70 \r\n";
constexpr char kEmptied[] = " 0 \r\n";
constexpr char kHeader[] = "closed,leader,score,players\r\n";
constexpr char kLine[] = "2026-01-05T04:00:00+01:00,Ann,70,3\r\n";
const std::vector<std::string> kArguments = {"--archive", "/game/arch"};

// The archive folder as a run finds it: history.csv missing, or holding an earlier period.
struct ArchiveStart {
  const char* name;
  std::optional<std::string> history;
};
const ArchiveStart kStarts[] = {
    {"a new archive", std::nullopt},
    {"an archive with an earlier period",
     std::string(kHeader) + "2026-01-04T04:00:00+01:00,Eve,900,4\r\n"},
};

GameDirectory game_for(const ArchiveStart& start) {
  testing_support::DirectoryFiles files = {
      {"hiscore.dat", kHighScores}, {"player.dat", kRoster}, {"arch", testing_support::kNotAFile}};
  if (start.history) files["arch/history.csv"] = *start.history;
  return GameDirectory(files);
}

// history.csv with the line of this close-out.
std::string new_history(const ArchiveStart& start) {
  return start.history.value_or(kHeader) + kLine;
}

// What is wrong with the state that a stopped run left, or nothing. A crash that keeps what
// the run wrote without its sync (a kill, or names kept without their data) may leave a partial
// copy where `partial_copies` allows it.
std::string fault_of(GameDirectory& game, const ArchiveStart& start, bool partial_copies = false) {
  const std::string roster = game.file("player.dat");
  const std::string high_scores = game.file("hiscore.dat");
  if (roster != kRoster && roster != kEmptied) return "player.dat is neither old nor new";
  if (high_scores != kHighScores && high_scores != kNewHighScores) {
    return "hiscore.dat is neither old nor new";
  }
  if (roster == kEmptied && high_scores == kHighScores) return "emptied before the leader went in";
  bool archived = false;
  const std::optional<std::string> history = game.seam.contents("/game/arch/history.csv");
  for (const std::string& name : game.seam.names_in("/game/arch")) {
    if (!name.starts_with("player-")) continue;
    if (game.seam.contents("/game/arch/" + name) == kRoster) {
      archived = true;
    } else if (!partial_copies) {
      return name + " is not whole";
    }
  }
  if (roster == kEmptied && !archived) return "an emptied roster without its copy";
  // A history.csv that the run creates may be found empty.
  const bool created_empty = !start.history && history == "";
  if (history != start.history && !created_empty && history != new_history(start)) {
    return "history.csv is neither old nor new: " + history.value_or("(missing)");
  }
  if (roster == kEmptied && history != new_history(start))
    return "an emptied roster without its line";
  return "";
}

// A complete run after the stopped one closes the period: the roster emptied, its copy and its
// line there. A stopped run whose roster was still whole may have left the copy and the line of
// that roster: the next run archives it again, under a name of its own, with a line of its own.
void expect_next_run_closes(GameDirectory& game, const ArchiveStart& start) {
  // A roster emptied already belongs to a closed period: a second close-out would close the next.
  if (game.file("player.dat") == kEmptied) return;
  const testing_support::ProgramRun next = game.run(app::maint(), kArguments);
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_EQ(game.file("player.dat"), kEmptied);
  EXPECT_EQ(game.file("hiscore.dat"), kNewHighScores);
  std::string history = game.seam.contents("/game/arch/history.csv").value_or("");
  EXPECT_TRUE(history.starts_with(new_history(start))) << history;
  for (history.erase(0, start.history.value_or(kHeader).size()); history.starts_with(kLine);
       history.erase(0, std::string_view(kLine).size())) {
  }
  EXPECT_EQ(history, "") << "a line of history.csv is half";
  EXPECT_TRUE(game.seam.contents("/game/arch/player-20260105-040000.dat") == kRoster ||
              game.seam.contents("/game/arch/player-20260105-040000-2.dat") == kRoster);
}

class ArchiveCrashSweep : public ::testing::TestWithParam<CrashKind> {};

TEST_P(ArchiveCrashSweep, EveryCallInTurn) {
  for (const ArchiveStart& start : kStarts) {
    SCOPED_TRACE(start.name);
    for (std::size_t n = 1; n <= kMostCalls; ++n) {
      GameDirectory game = game_for(start);
      game.seam.crash_at_call(n, GetParam());
      game.run(app::maint(), kArguments);
      const bool completed = !game.seam.down();
      if (completed) game.seam.crash(GetParam());
      game.seam.restart();
      SCOPED_TRACE("crashed at call " + std::to_string(n));
      EXPECT_EQ(fault_of(game, start, GetParam() != CrashKind::kPowerLoss), "");
      if (completed) {
        EXPECT_EQ(game.file("player.dat"), kEmptied);
        break;
      }
      expect_next_run_closes(game, start);
      ASSERT_LT(n, kMostCalls) << "the run never ends";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, ArchiveCrashSweep,
                         ::testing::Values(CrashKind::kPowerLoss, CrashKind::kNamesKept,
                                           CrashKind::kProcessKill),
                         [](const ::testing::TestParamInfo<CrashKind>& kind) {
                           switch (kind.param) {
                             case CrashKind::kPowerLoss:
                               return std::string("PowerLoss");
                             case CrashKind::kNamesKept:
                               return std::string("NamesKept");
                             default:
                               return std::string("ProcessKill");
                           }
                         });

// A failed call ends the run with its report, or the run gets past it; either way the state holds
// and the next run closes the period. A failure before the archive is complete leaves the game's
// files as they were.
class ArchiveFailureSweep : public ::testing::TestWithParam<int> {};

TEST_P(ArchiveFailureSweep, EveryCallInTurn) {
  for (const ArchiveStart& start : kStarts) {
    SCOPED_TRACE(start.name);
    for (std::size_t n = 1; n <= kMostCalls; ++n) {
      GameDirectory game = game_for(start);
      game.seam.fail_nth_call(n, GetParam());
      const testing_support::ProgramRun run = game.run(app::maint(), kArguments);
      const bool failed = game.seam.records().size() >= n;
      game.seam.clear_failures();
      SCOPED_TRACE("failed call " + std::to_string(n));
      EXPECT_EQ(fault_of(game, start), "");
      if (run.status != 0) {
        EXPECT_NE(run.output, "");
        const bool in_archive = run.output.find("at address 0051:0006") != std::string::npos ||
                                run.output.find("at address 0051:0007") != std::string::npos;
        if (in_archive) {
          EXPECT_EQ(game.file("hiscore.dat"), kHighScores);
        }
      }
      expect_next_run_closes(game, start);
      if (!failed) break;
      ASSERT_LT(n, kMostCalls) << "the run never ends";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, ArchiveFailureSweep, ::testing::Values(EIO, ENOSPC, EACCES, EBUSY),
                         [](const ::testing::TestParamInfo<int>& error) {
                           switch (error.param) {
                             case EIO:
                               return std::string("EIO");
                             case ENOSPC:
                               return std::string("ENOSPC");
                             case EACCES:
                               return std::string("EACCES");
                             default:
                               return std::string("EBUSY");
                           }
                         });

}  // namespace

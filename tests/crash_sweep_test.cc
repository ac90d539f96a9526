// Whole programs over the in-memory system, crashed or failed at each of their calls in turn:
// every file is found old or new, never half, and the next run puts everything right.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/programs.h"
#include "host/testing/seam_fake.h"
#include "support/game_directory.h"

namespace {

using host::CrashKind;
using testing_support::DirectoryFiles;
using testing_support::GameDirectory;
using testing_support::ProgramRun;

// EXPECTATION: how many temporary files a crash (or a failed clean-up) in the middle of a
// replacement may leave behind for good; later runs neither trip over them nor remove them.
// Replacements that leave no name behind will bring this to zero.
constexpr std::size_t kTemporariesLeftBehind = 1;

// EXPECTATION: a file that did not exist before the run is created empty and then written in
// place, so a crash or failure may leave it empty or cut short (no old contents are lost: there
// were none). Files that appear whole under their names will make this false.
constexpr bool kCreatedFilesMayBeCutShort = true;

// A run that goes on for longer than this many calls is taken for a run that never ends.
constexpr std::size_t kMostCalls = 5000;

constexpr char kConfiguration[] =
    "Glyphtangle\r\n4\r\n\"C:\\GAME\"\r\ntext\r\nmore\r\nbulletin.ans\r\nbulletin.txt\r\n";
constexpr char kRoster[] = "3\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\nCy\r\nx\r\n5\r\n";
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

struct Scenario {
  const char* what;
  const app::ProgramInfo& (*program)();
  std::vector<std::string> arguments;
  DirectoryFiles before;
  // maint records the leader in hiscore.dat before it empties player.dat.
  bool roster_after_high_scores = false;
};

const Scenario kScenarios[] = {
    {"gtbull writing its first bulletins",
     app::gtbull,
     {"cfg.txt"},
     {{"cfg.txt", kConfiguration}, {"player.dat", kRoster}}},
    {"gtbull replacing its bulletins",
     app::gtbull,
     {"cfg.txt"},
     {{"cfg.txt", kConfiguration},
      {"player.dat", kRoster},
      {"bulletin.ans", "old ansi"},
      {"bulletin.txt", "old plain"}}},
    {"maint closing a period",
     app::maint,
     {},
     {{"hiscore.dat", kHighScores}, {"player.dat", kRoster}},
     true},
    {"gtinit in an empty directory", app::gtinit, {}, {}},
    {"gtinit over a game",
     app::gtinit,
     {},
     {{"hiscore.dat", kHighScores}, {"player.dat", kRoster}}},
};

std::optional<std::string> entry(const DirectoryFiles& files, const std::string& name) {
  const auto found = files.find(name);
  if (found == files.end()) return std::nullopt;
  return found->second;
}

std::string shown(const std::optional<std::string>& bytes) {
  return bytes ? "\"" + *bytes + "\"" : "<missing>";
}

// What a whole run does to the scenario's directory: `after` one run, `twice` a second run on
// top of it. A run after a crash or failure must end as one of the two.
struct Outcome {
  DirectoryFiles after;
  DirectoryFiles twice;
};

Outcome outcome_of(const Scenario& scenario) {
  GameDirectory game(scenario.before);
  Outcome outcome;
  EXPECT_EQ(game.run(scenario.program(), scenario.arguments).status, 0) << scenario.what;
  outcome.after = game.files();
  EXPECT_EQ(game.run(scenario.program(), scenario.arguments).status, 0) << scenario.what;
  outcome.twice = game.files();
  return outcome;
}

// The call at which the run was stopped, for the messages.
std::string stopped_at(const host::FakeSeam& seam, std::size_t n) {
  std::ostringstream text;
  text << "call " << n;
  if (n <= seam.records().size()) {
    const host::SeamRecord& record = seam.records()[n - 1];
    text << " (" << host::seam_call_name(record.call) << " " << record.path << ")";
  }
  return text.str();
}

// Every file is as it was before the run or as the run leaves it; and where the roster is
// emptied after the high scores are written, hiscore.dat is new whenever player.dat is, since the
// roster may only be emptied once its leader is recorded.
void expect_old_or_new(const Scenario& scenario, const Outcome& outcome,
                       const DirectoryFiles& found) {
  std::set<std::string> names;
  for (const DirectoryFiles* files : {&scenario.before, &outcome.after, &found}) {
    for (const auto& file : *files) names.insert(file.first);
  }
  for (const std::string& name : names) {
    const std::optional<std::string> now = entry(found, name);
    const std::optional<std::string> created = entry(outcome.after, name);
    if (kCreatedFilesMayBeCutShort && now && created && !entry(scenario.before, name) &&
        created->starts_with(*now)) {
      continue;
    }
    EXPECT_TRUE(now == entry(scenario.before, name) || now == entry(outcome.after, name))
        << name << " is " << shown(now) << ", neither old " << shown(entry(scenario.before, name))
        << " nor new " << shown(entry(outcome.after, name));
  }
  const auto is_new_only = [&](const std::string& name) {
    return entry(found, name) == entry(outcome.after, name) &&
           entry(found, name) != entry(scenario.before, name);
  };
  const auto is_old_only = [&](const std::string& name) {
    return entry(found, name) == entry(scenario.before, name) &&
           entry(found, name) != entry(outcome.after, name);
  };
  EXPECT_FALSE(scenario.roster_after_high_scores && is_new_only("player.dat") &&
               is_old_only("hiscore.dat"))
      << "the roster was emptied before its leader was recorded";
}

// A complete run in the directory as the crash or failure left it succeeds and ends as a whole
// run would have.
void expect_next_run_puts_right(const Scenario& scenario, const Outcome& outcome,
                                GameDirectory& game) {
  const ProgramRun next = game.run(scenario.program(), scenario.arguments);
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_EQ(next.output, "");
  const DirectoryFiles files = game.files_without_temporaries();
  const auto without_temporaries = [](DirectoryFiles all) {
    std::erase_if(all, [](const auto& file) { return host::is_replacement_name(file.first); });
    return all;
  };
  EXPECT_TRUE(files == without_temporaries(outcome.after) ||
              files == without_temporaries(outcome.twice))
      << "the next run does not end as a whole run would";
  EXPECT_LE(game.temporaries(), kTemporariesLeftBehind);
}

class CrashSweep : public ::testing::TestWithParam<CrashKind> {};

TEST_P(CrashSweep, EveryCallInTurn) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.what);
    const Outcome outcome = outcome_of(scenario);
    for (std::size_t n = 1; n <= kMostCalls; ++n) {
      GameDirectory game(scenario.before);
      game.seam.crash_at_call(n, GetParam());
      game.run(scenario.program(), scenario.arguments);
      const bool completed = !game.seam.down();
      // After a run that completed, the crash comes after its last call.
      if (completed) game.seam.crash(GetParam());
      game.seam.restart();
      SCOPED_TRACE(completed ? "crashed after the whole run"
                             : "crashed at " + stopped_at(game.seam, n));
      expect_old_or_new(scenario, outcome, game.files_without_temporaries());
      expect_next_run_puts_right(scenario, outcome, game);
      if (completed) break;
      ASSERT_LT(n, kMostCalls) << "the run never ends";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, CrashSweep,
                         ::testing::Values(CrashKind::kPowerLoss, CrashKind::kNamesKept,
                                           CrashKind::kProcessKill),
                         [](const ::testing::TestParamInfo<CrashKind>& kind) {
                           switch (kind.param) {
                             case CrashKind::kPowerLoss:
                               return "PowerLoss";
                             case CrashKind::kNamesKept:
                               return "NamesKept";
                             case CrashKind::kProcessKill:
                               return "ProcessKill";
                           }
                           return "Unknown";
                         });

class FailureSweep : public ::testing::TestWithParam<int> {};

// A failed call ends the run with its fatal report, or the run gets past it and completes.
TEST_P(FailureSweep, EveryCallInTurn) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.what);
    const Outcome outcome = outcome_of(scenario);
    for (std::size_t n = 1; n <= kMostCalls; ++n) {
      GameDirectory game(scenario.before);
      game.seam.fail_nth_call(n, GetParam());
      const ProgramRun run = game.run(scenario.program(), scenario.arguments);
      const bool failed = game.seam.records().size() >= n;
      game.seam.clear_failures();
      SCOPED_TRACE("failed " + stopped_at(game.seam, n));
      const DirectoryFiles files = game.files_without_temporaries();
      if (run.status == 0) {
        EXPECT_EQ(files, outcome.after) << "a run that completes leaves the new files";
      } else {
        EXPECT_NE(run.output, "") << "a failed run gives its report";
        expect_old_or_new(scenario, outcome, files);
      }
      expect_next_run_puts_right(scenario, outcome, game);
      if (!failed) break;
      ASSERT_LT(n, kMostCalls) << "the run never ends";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, FailureSweep, ::testing::Values(EIO, ENOSPC, EACCES, EBUSY),
                         [](const ::testing::TestParamInfo<int>& error) {
                           switch (error.param) {
                             case EIO:
                               return "EIO";
                             case ENOSPC:
                               return "ENOSPC";
                             case EACCES:
                               return "EACCES";
                             default:
                               return "EBUSY";
                           }
                         });

}  // namespace

// Whole programs over the in-memory system, crashed or failed at each of their calls in turn:
// every file is found old or new, never half, and the next run puts everything right.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/program_descriptions.h"
#include "fake/fake_seam.h"
#include "support/game_directory.h"
#include "support/old_or_new.h"

namespace host {

const char* crash_kind_name(CrashKind kind) {
  switch (kind) {
    case CrashKind::kPowerLoss:
      return "PowerLoss";
    case CrashKind::kNamesKept:
      return "NamesKept";
    case CrashKind::kProcessKill:
      return "ProcessKill";
  }
  return "Unknown";
}

void PrintTo(CrashKind kind, std::ostream* out) { *out << crash_kind_name(kind); }

}  // namespace host

namespace {

using host::CrashKind;
using testing_support::DirectoryFiles;
using testing_support::GameDirectory;
using testing_support::ProgramRun;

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
  // The file system cannot make unnamed files: temporary files are named from the start.
  bool named_temporaries = false;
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
    {"maint where temporary files are named from the start",
     app::maint,
     {},
     {{"hiscore.dat", kHighScores}, {"player.dat", kRoster}},
     true,
     true},
    {"gtinit in an empty directory", app::gtinit, {}, {}},
    {"gtinit over a game",
     app::gtinit,
     {},
     {{"hiscore.dat", kHighScores}, {"player.dat", kRoster}}},
};

// What a whole run does to the scenario's directory: `after` one run, `twice` a second run on
// top of it. A run after a crash or failure must end as one of the two.
struct Outcome {
  DirectoryFiles after;
  DirectoryFiles twice;
};

Outcome outcome_of(const Scenario& scenario) {
  GameDirectory game(scenario.before);
  game.seam.set_unnamed_files(!scenario.named_temporaries);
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

void expect_old_or_new(const Scenario& scenario, const Outcome& outcome,
                       const DirectoryFiles& found) {
  EXPECT_EQ(testing_support::old_or_new_fault(scenario.before, {outcome.after}, found,
                                              scenario.roster_after_high_scores),
            "");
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
  EXPECT_EQ(game.temporaries(), 0u) << "a temporary file outlasts the next run";
}

class CrashSweep : public ::testing::TestWithParam<CrashKind> {};

TEST_P(CrashSweep, EveryCallInTurn) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.what);
    const Outcome outcome = outcome_of(scenario);
    for (std::size_t n = 1; n <= kMostCalls; ++n) {
      GameDirectory game(scenario.before);
      game.seam.set_unnamed_files(!scenario.named_temporaries);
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
                           return std::string(crash_kind_name(kind.param));
                         });

class FailureSweep : public ::testing::TestWithParam<int> {};

// The exit status of a run that a failure with `error` of the call `failed` ends: the error number
// that the failure table gives it at every step of a disk file. Two steps have numbers of their
// own whatever failed: the current directory that the host cannot give (68), and the look at the
// working directory before the first step, whose every failure ends the run with 70 at 0000:0000.
// A run may also get past the failure and complete: where the host does without the call (a lock,
// random bytes, the removal of a dead writer's temporary file) or, for a refusal for lack of
// permission, writes the file in place.
int status_of_failure(const host::SeamRecord& failed, int error, const std::string& report) {
  if (failed.call == host::SeamCall::kGetcwd) return 68;
  if (report.find("at address 0000:0000") != std::string::npos) return 70;
  switch (error) {
    case EIO:
      return 57;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return 61;
    case EBUSY:
      return 70;
    case ENOENT:
      // A name that seems gone: a file (53), a directory of its path (76), or what a step cannot
      // do without (75), as the report says. A file to be written is looked at once more, so
      // that its run goes on.
      for (const auto& [words, status] : {std::pair<const char*, int>{"File not found", 53},
                                          {"Path not found", 76},
                                          {"Path/File access error", 75}}) {
        if (report.starts_with(std::string("\r\n") + words)) return status;
      }
      return -1;
    default:  // EACCES, EPERM, ENOTSUP: a refusal that the host cannot explain otherwise
      return 75;
  }
}

// A failed call ends the run with its fatal report and the status of its error, or the run gets
// past it and completes. An interrupted call is made again: the run ends as if nothing happened.
TEST_P(FailureSweep, EveryCallInTurn) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.what);
    const Outcome outcome = outcome_of(scenario);
    for (std::size_t n = 1; n <= kMostCalls; ++n) {
      GameDirectory game(scenario.before);
      game.seam.set_unnamed_files(!scenario.named_temporaries);
      game.seam.fail_nth_call(n, GetParam());
      const ProgramRun run = game.run(scenario.program(), scenario.arguments);
      const bool failed = game.seam.records().size() >= n;
      game.seam.clear_failures();
      SCOPED_TRACE("failed " + stopped_at(game.seam, n));
      const DirectoryFiles files = game.files_without_temporaries();
      if (run.status == 0) {
        EXPECT_EQ(files, outcome.after) << "a run that completes leaves the new files";
      } else {
        EXPECT_NE(GetParam(), EINTR) << "an interrupted call is made again";
        EXPECT_EQ(run.status, status_of_failure(game.seam.records()[n - 1], GetParam(), run.output))
            << run.output;
        EXPECT_NE(run.output, "") << "a failed run gives its report";
        expect_old_or_new(scenario, outcome, files);
      }
      expect_next_run_puts_right(scenario, outcome, game);
      if (!failed) break;
      ASSERT_LT(n, kMostCalls) << "the run never ends";
    }
  }
}

const int kSweptErrors[] = {EIO,    ENOSPC,
#ifdef EDQUOT
                            EDQUOT,
#endif
                            EACCES, EPERM,  ENOTSUP, EBUSY, EINTR, ENOENT};

std::string error_name(const ::testing::TestParamInfo<int>& error) {
  switch (error.param) {
    case EIO:
      return "EIO";
    case ENOSPC:
      return "ENOSPC";
#ifdef EDQUOT
    case EDQUOT:
      return "EDQUOT";
#endif
    case EACCES:
      return "EACCES";
    case EPERM:
      return "EPERM";
    case ENOTSUP:
      return "ENOTSUP";
    case EBUSY:
      return "EBUSY";
    case ENOENT:
      return "ENOENT";
    default:
      return "EINTR";
  }
}

INSTANTIATE_TEST_SUITE_P(, FailureSweep, ::testing::ValuesIn(kSweptErrors), error_name);

}  // namespace

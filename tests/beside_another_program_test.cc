// Whole programs beside another program that changes the game directory at a chosen call, over the
// in-memory system: a file that appears where a run was about to create one, and a data file that
// another program replaces by removing it and renaming its own into place. No file is ever cut:
// each ends as it was, as the run writes it, or as the other program left it.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "host/posix/replacement.h"
#include "support/configuration.h"
#include "support/game_directory.h"

namespace {

using testing_support::DirectoryFiles;
using testing_support::GameDirectory;
using testing_support::ProgramRun;

constexpr std::size_t kMostCalls = 5000;
using testing_support::kConfiguration;
constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";
constexpr char kTheirs[] = "theirs\r\n";

// A file appears between the moment a run finds no file of that name and the moment it creates
// one: the run replaces it as an existing file, whole, and goes on.
TEST(BesideAnotherProgram, AFileThatAppearsBeforeItsCreationIsReplacedNeverCut) {
  struct Case {
    const char* what;
    const app::ProgramInfo& (*program)();
    std::vector<std::string> arguments;
    DirectoryFiles before;
  };
  const Case cases[] = {
      {"gtbull's first bulletins",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", kConfiguration}, {"player.dat", kRoster}}},
      {"gtinit in an empty directory", app::gtinit, {}, {}},
      {"maint's first history.csv",
       app::maint,
       {"--archive", "arch"},
       {{"player.dat", kRoster},
        {"hiscore.dat", kHighScores},
        {"arch", testing_support::kNotAFile}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory alone(c.before);
    ASSERT_EQ(alone.run(c.program(), c.arguments).status, 0);
    for (int creation = 1;; ++creation) {
      SCOPED_TRACE("a file appears before creation " + std::to_string(creation));
      GameDirectory game(c.before);
      int seen = 0;
      std::string appeared;
      game.seam.add_failure_rule([&](const host::SeamRecord& call) {
        const bool creates = call.call == host::SeamCall::kOpen &&
                             (call.flags & host::kOpenCreate) != 0 &&
                             !host::is_replacement_name(call.given);
        if (creates && ++seen == creation) {
          appeared = call.path;
          game.seam.add_file(call.path, kTheirs);
        }
        return 0;
      });
      const ProgramRun run = game.run(c.program(), c.arguments);
      if (appeared.empty()) break;
      EXPECT_EQ(run.status, 0) << run.output << run.error;
      // history.csv that another made first is an existing history: the line goes after its
      // text. Every other file is replaced as the run alone writes it.
      std::string expected = alone.seam.contents(appeared).value_or("<missing>");
      if (appeared.ends_with("/history.csv")) {
        expected = kTheirs + expected.substr(expected.find("\r\n") + 2);
      }
      EXPECT_EQ(game.seam.contents(appeared), expected);
      EXPECT_EQ(game.files(), alone.files());
      ASSERT_LT(creation, 100);
    }
  }
}

// Another program replaces hiscore.dat or player.dat by removing it and renaming its own file into
// place, at each call of a close-out in turn: the run goes on, and every file ends whole, as it
// was, as maint writes it, or as the other program wrote it.
TEST(BesideAnotherProgram, ADataFileReplacedByUnlinkAndRenameAtEachCall) {
  struct Case {
    const char* name;
    const char* theirs;
    std::set<std::string> high_scores;  // what hiscore.dat may end as
    std::set<std::string> rosters;      // what player.dat may end as
  };
  const Case cases[] = {
      {"hiscore.dat",
       "Zed\r\n 1 \r\nOld\r\n 10 \r\n",
       {kHighScores, "Eve\r\n 900 \r\nAnn\r\n 70 \r\n", "Zed\r\n 1 \r\nOld\r\n 10 \r\n",
        "Zed\r\n 1 \r\nAnn\r\n 70 \r\n"},
       {kRoster, " 0 \r\n"}},
      {"player.dat",
       "1\r\nZoe\r\nx\r\n99\r\n",
       {kHighScores, "Eve\r\n 900 \r\nAnn\r\n 70 \r\n", "Eve\r\n 900 \r\nZoe\r\n 99 \r\n"},
       {kRoster, "1\r\nZoe\r\nx\r\n99\r\n", " 0 \r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = GameDirectory::path(c.name);
    for (std::size_t n = 1; n <= kMostCalls; ++n) {
      SCOPED_TRACE("removed at call " + std::to_string(n));
      GameDirectory game({{"player.dat", kRoster}, {"hiscore.dat", kHighScores}});
      std::size_t calls = 0;
      game.seam.add_failure_rule([&](const host::SeamRecord&) {
        ++calls;
        if (calls == n) game.seam.remove(path);
        if (calls == n + 1) game.seam.add_file(path, c.theirs);
        return 0;
      });
      const ProgramRun run = game.run(app::maint());
      // A file that is gone for a moment is looked at again: the run goes on.
      EXPECT_EQ(run.status, 0) << run.error;
      // The other program's rename, when the run ended between its two halves.
      if (calls == n) game.seam.add_file(path, c.theirs);
      const std::string high_scores = game.file("hiscore.dat");
      const std::string roster = game.file("player.dat");
      EXPECT_EQ(c.high_scores.count(high_scores), 1u) << high_scores;
      EXPECT_EQ(c.rosters.count(roster), 1u) << roster;
      EXPECT_FALSE(roster == " 0 \r\n" && high_scores == kHighScores)
          << "emptied before the leader went in";
      if (calls < n) break;
    }
  }
}

}  // namespace

// gtbull --html, --json and --fame never overwrite a file of the run: each option naming the
// configuration, the roster, hiscore.dat, a bulletin, the history of --history or another
// option's file, however spelled or linked, is refused before the roster is read, with exit status
// 2, one line on standard error and nothing touched; a name that only looks alike runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "support/configuration.h"
#include "support/game_directory.h"

namespace {

using testing_support::DirectoryFiles;
using testing_support::GameDirectory;
using testing_support::ProgramRun;

// The plain bulletin is given in upper case with a backslash. The cases show which file that
// means: web/bulletin.txt is refused as the bulletin, while web/BULLETIN.TXT is another file.
const std::string kConfiguration =
    testing_support::configuration("bulletin.ans", "WEB\\BULLETIN.TXT");

// The ANSI bulletin exists and the plain one does not, so the cases cover both a file that can be
// looked up and one that has just a name. `web` is the folder in which the cases place their links
// and outputs.
DirectoryFiles game_files() {
  return {{"gtbull.cfg", kConfiguration},
          {"player.dat", "1\r\nAnn\r\nx\r\n70\r\n"},
          {"hiscore.dat", "Eve\r\n 900 \r\nOld\r\n 10 \r\n"},
          {"bulletin.ans", "old\r\n"},
          {"web", testing_support::kNotAFile}};
}

TEST(OutputNames, TheOptionsNeverNameAFileOfTheRun) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* refusal;  // the line on standard error; null: the run goes on
  };
  // A refusal names the file as the run knows it, not as the option spelled it: 'player.dat' for
  // web/roster, web/hard.dat and /game/player.dat alike. When two options meet in one file, the
  // message fixes which one gives way: the JSON to the page, the hall of fame to the page, and
  // either the page or the hall of fame to the history.
  const Case cases[] = {
      {"the roster",
       {"--html", "player.dat"},
       "gtbull: refusing to write the page over 'player.dat', the game's roster\n"},
      {"the roster by its absolute path",
       {"--json", "/game/player.dat"},
       "gtbull: refusing to write the JSON over 'player.dat', the game's roster\n"},
      {"the roster through a link",
       {"--html", "web/roster"},
       "gtbull: refusing to write the page over 'player.dat', the game's roster\n"},
      {"the roster by a hard link",
       {"--html", "web/hard.dat"},
       "gtbull: refusing to write the page over 'player.dat', the game's roster\n"},
      {"the roster by a way round",
       {"--json", "web/../player.dat"},
       "gtbull: refusing to write the JSON over 'player.dat', the game's roster\n"},
      {"the high scores",
       {"--json", "hiscore.dat"},
       "gtbull: refusing to write the JSON over 'hiscore.dat', the high scores\n"},
      {"the configuration",
       {"--json", "gtbull.cfg"},
       "gtbull: refusing to write the JSON over 'gtbull.cfg', the configuration\n"},
      {"the ANSI bulletin",
       {"--html", "bulletin.ans"},
       "gtbull: refusing to write the page over 'bulletin.ans', the ANSI bulletin\n"},
      {"the plain bulletin, not made yet",
       {"--html", "web/bulletin.txt"},
       "gtbull: refusing to write the page over 'WEB\\BULLETIN.TXT', the plain bulletin\n"},
      {"each other, a file not made yet",
       {"--html", "web/s", "--json", "./web/s"},
       "gtbull: refusing to write the JSON over 'web/s', the page\n"},
      {"each other, through a link",
       {"--html", "web/page.html", "--json", "web/other.html"},
       "gtbull: refusing to write the JSON over 'web/page.html', the page\n"},
      {"the hall of fame over the roster",
       {"--history", "web/h.csv", "--fame", "player.dat"},
       "gtbull: refusing to write the hall of fame over 'player.dat', the game's roster\n"},
      {"the hall of fame over the ANSI bulletin, by its absolute path",
       {"--history", "web/h.csv", "--fame", "/game/bulletin.ans"},
       "gtbull: refusing to write the hall of fame over 'bulletin.ans', the ANSI bulletin\n"},
      {"the page over the history",
       {"--history", "web/h.csv", "--html", "web/h.csv"},
       "gtbull: refusing to write the page over 'web/h.csv', the history\n"},
      {"the hall of fame over the history, by a way round",
       {"--history", "web/h.csv", "--fame", "web/../web/h.csv"},
       "gtbull: refusing to write the hall of fame over 'web/h.csv', the history\n"},
      {"the hall of fame over the page, a file not made yet",
       {"--html", "web/s", "--history", "web/h.csv", "--fame", "./web/s"},
       "gtbull: refusing to write the hall of fame over 'web/s', the page\n"},
      {"a name that differs only in case is another file", {"--html", "web/BULLETIN.TXT"}, nullptr},
      {"files of their own", {"--html", "web/s.html", "--json", "web/s.json"}, nullptr},
      {"a history and a hall of fame of their own",
       {"--history", "web/h.csv", "--fame", "web/fame.ans", "--json", "web/s.json"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, because the cases that run to the end write into it.
    GameDirectory game(game_files());
    // The target is relative to the folder of the link, so from /game/web it leads to
    // /game/player.dat.
    game.seam.add_symbolic_link("/game/web/roster", "../player.dat");
    // A hard link has no target to follow; that both names are one file shows only when the files
    // themselves are compared.
    game.seam.add_hard_link("/game/player.dat", "/game/web/hard.dat");
    game.seam.add_file("/game/web/page.html", "old page");
    // Leads to page.html beside it, so --html and --json can name one file under two names that do
    // not resemble each other.
    game.seam.add_symbolic_link("/game/web/other.html", "page.html");
    game.seam.add_file("/game/web/h.csv", "closed,leader,score,players\r\n");
    // Taken after the links and extra files are in place, so that they belong to the expected
    // state.
    const DirectoryFiles before = game.files();
    // Setting up the case must not count as something the run did, or the check for no mutations
    // would judge the test's own steps.
    game.seam.clear_records();
    std::vector<std::string> arguments = c.options;
    // The configuration is the operand and follows the options.
    arguments.push_back("gtbull.cfg");

    const ProgramRun run = game.run(app::gtbull(), arguments);

    // A case without a refusal asks just for a run that succeeds; the checks below are for runs
    // that must leave everything alone.
    if (c.refusal == nullptr) {
      EXPECT_EQ(run.status, 0) << run.error;
      continue;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error, c.refusal);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(game.files(), before);
    // Covers what the comparison of files cannot show, such as a file made and removed again
    // before the run ended.
    EXPECT_TRUE(game.seam.mutations().empty());
    // Refused before the roster is read.
    for (const host::SeamRecord& record : game.seam.records()) {
      // Reading is what counts: other calls on the roster, which finding out whether two names are
      // one file may need, are not judged.
      EXPECT_FALSE(record.call == host::SeamCall::kRead && record.path == "/game/player.dat");
    }
  }
}

}  // namespace

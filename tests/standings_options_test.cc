// gtbull --html and --json, maint --archive as whole programs over the in-memory system: opt-in,
// so that without them every file and byte stays as it was, and with them the bulletins and the
// game's files are still those of a run without.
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

using testing_support::kConfiguration;
const std::string kRoster =
    " 3 \r\n<script>alert(1)</script>\r\nx\r\n 40 \r\nLuc\xA1"
    "a\r\nx\r\n 2980.5 \r\n"
    "x\"><img src=x onerror=alert(1)>\r\nx\r\n-3 \r\n";

DirectoryFiles game_files() {
  return {{"cfg.txt", kConfiguration},
          {"player.dat", kRoster},
          {"hiscore.dat", "Eve\r\n 900 \r\nOld\r\n 10 \r\n"},
          {"web", testing_support::kNotAFile}};
}

TEST(StandingsOptions, LeaveTheBulletinsAsTheyAreWithout) {
  GameDirectory plain(game_files());
  const ProgramRun without = plain.run(app::gtbull(), {"cfg.txt"});
  ASSERT_EQ(without.status, 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--html", "web/Top Ten.html", "--json", "web/st.json", "cfg.txt"},
        std::vector<std::string>{"cfg.txt", "--json=web/st.json", "--html=web/Top Ten.html"}}) {
    GameDirectory game(game_files());
    const ProgramRun with = game.run(app::gtbull(), arguments);
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.output, "");
    // Byte for byte the files of the run without, and the two new ones, as typed.
    EXPECT_EQ(game.files(), plain.files());
    EXPECT_EQ(game.seam.names_in("/game/web"),
              (std::vector<std::string>{"Top Ten.html", "st.json"}));
    const std::string page = game.seam.contents("/game/web/Top Ten.html").value_or("");
    EXPECT_NE(page.find("<td class=\"name\">&lt;script&gt;alert(1)&lt;/script&gt;</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td class=\"name\">Lucía</td>"), std::string::npos);
    const std::string json = game.seam.contents("/game/web/st.json").value_or("");
    EXPECT_NE(json.find("\"players\": 3,"), std::string::npos);
    EXPECT_NE(json.find("\"name\": \"x\\\"><img src=x onerror=alert(1)>\""), std::string::npos);
  }
}

// The page and the JSON come after the bulletins: a failure of either leaves both bulletins
// complete, and reports the file's own area.
TEST(StandingsOptions, AFailingPageOrJsonComesAfterBothBulletins) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* report;
  };
  const Case cases[] = {
      {{"--html", "nowhere/x.html", "cfg.txt"},
       76,
       "Path not found in module GTBULL   at address 0044:0000"},
      {{"--html=web", "cfg.txt"},
       75,
       "Path/File access error in module GTBULL   at address 0044:0000"},
  };
  GameDirectory plain(game_files());
  ASSERT_EQ(plain.run(app::gtbull(), {"cfg.txt"}).status, 0);
  for (const Case& c : cases) {
    GameDirectory game(game_files());
    const ProgramRun run = game.run(app::gtbull(), c.arguments);
    EXPECT_EQ(run.status, c.status) << c.report;
    EXPECT_EQ(run.output, "\r\n" + std::string(c.report) + "\r\n");
    EXPECT_EQ(game.file("bulletin.ans"), plain.file("bulletin.ans"));
    EXPECT_EQ(game.file("bulletin.txt"), plain.file("bulletin.txt"));
  }
}

TEST(StandingsOptions, MaintLeavesTheGamesFilesAsWithoutAndKeepsTheRoster) {
  GameDirectory plain(game_files());
  ASSERT_EQ(plain.run(app::maint()).status, 0);
  GameDirectory game(game_files());
  const ProgramRun run = game.run(app::maint(), {"--archive", "web"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(game.files(), plain.files());
  EXPECT_EQ(game.seam.contents("/game/web/player-20260105-040000.dat"), kRoster);
  EXPECT_EQ(game.seam.contents("/game/web/history.csv"),
            "closed,leader,score,players\r\n2026-01-05T04:00:00+01:00,Lucía,2980.5,3\r\n");
}

}  // namespace

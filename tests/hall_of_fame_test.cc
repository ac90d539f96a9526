// gtbull --history and --fame as whole programs over the in-memory system: the history that
// maint --archive keeps comes back in the page, the JSON and the hall of fame bulletin; the
// history is read before anything is written, so that a history that cannot be read, or a line
// of it that is no history line, leaves every file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "maint/history_line.h"
#include "scores/period_history.h"
#include "support/configuration.h"
#include "support/game_directory.h"

namespace {

using testing_support::DirectoryFiles;
using testing_support::GameDirectory;
using testing_support::ProgramRun;

using testing_support::kConfiguration;
const std::string kHeader = "closed,leader,score,players\r\n";

DirectoryFiles game_files(const std::string& history) {
  return {{"cfg.txt", kConfiguration},
          {"player.dat",
           " 2 \r\nLuc\xA1"
           "a\r\nx\r\n 2980.5 \r\nbob\r\nx\r\n 40 \r\n"},
          {"hiscore.dat", "Eve\r\n 900 \r\nOld\r\n 10 \r\n"},
          {"arch", testing_support::kNotAFile},
          {"arch/history.csv", history}};
}

const std::vector<std::string> kEveryOption = {"--history", "arch/history.csv", "--fame",
                                               "fame.ans",  "--html",           "st.html",
                                               "--json",    "st.json",          "cfg.txt"};

// What maint writes is what gtbull reads: the column names are one form in both.
TEST(HallOfFame, ShowsThePeriodsThatMaintArchived) {
  std::string header;
  for (const std::string_view column : scores::kHistoryColumns) {
    header += (header.empty() ? "" : ",") + std::string(column);
  }
  EXPECT_EQ(header, maint::kHistoryHeader);

  GameDirectory game(game_files(""));
  game.seam.remove("/game/arch/history.csv");
  ASSERT_EQ(game.run(app::maint(), {"--archive", "arch"}).status, 0);
  game.write("player.dat", " 1 \r\n\"x, <b>'ann' \x01\"\r\nx\r\n 12345678 \r\n");
  ASSERT_EQ(game.run(app::maint(), {"--archive", "arch"}).status, 0);
  game.write("player.dat", " 1 \r\nnow\r\nx\r\n 5 \r\n");
  const ProgramRun run = game.run(app::gtbull(), kEveryOption);
  ASSERT_EQ(run.status, 0) << run.error;

  const std::string fame = game.file("fame.ans");
  const std::size_t first = fame.find("\x1B[1;32;44mx, <b>'ann' ?");
  const std::size_t second = fame.find(
      "\x1B[1;32;44mLuc\xA1"
      "a ");
  const std::size_t best = fame.find("B E S T    O F    A L L");
  EXPECT_LT(first, second);
  EXPECT_LT(second, best);
  EXPECT_NE(fame.find("\x1B[1;32;44mx, <b>'ann' ?", best), std::string::npos);
  EXPECT_NE(fame.find(" 1.234568E+07"), std::string::npos);

  const std::string page = game.file("st.html");
  EXPECT_NE(page.find("<tr class=\"best\"><td class=\"closed\"><time "
                      "datetime=\"2026-01-05T04:00:00+01:00\">2026-01-05</time></td>"
                      "<td class=\"name\">x, &lt;b&gt;&#39;ann&#39; ☺</td><td class=\"score\">"
                      "12345678</td><td class=\"players\">1</td><td class=\"mark\">best</td></tr>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td class=\"name\">Lucía</td><td class=\"score\">2980.5</td>"),
            std::string::npos);
  const std::string json = game.file("st.json");
  EXPECT_NE(json.find("\"leader\": \"x, <b>'ann' ☺\", \"score\": 12345678, \"score_text\": "
                      "\"12345678\", \"players\": 1, \"best\": true},\r\n"
                      "    {\"closed\": \"2026-01-05T04:00:00+01:00\", \"leader\": \"Lucía\""),
            std::string::npos)
      << json;
}

// Without --fame, --html and --json the history is read and shown nowhere; the bulletins are
// those of a run without it, byte for byte.
TEST(HallOfFame, LeavesTheBulletinsAsTheyAre) {
  const std::string history = kHeader + "2026-01-05T04:00:00+01:00,ada,7735,12\r\n";
  GameDirectory plain(game_files(history));
  ASSERT_EQ(plain.run(app::gtbull(), {"cfg.txt"}).status, 0);
  GameDirectory game(game_files(history));
  const ProgramRun run = game.run(app::gtbull(), {"--history=arch/history.csv", "cfg.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(game.files(), plain.files());
}

TEST(HallOfFame, RefusesAHallOfFameWithoutAHistory) {
  GameDirectory game(game_files(kHeader));
  const DirectoryFiles before = game.files();
  game.seam.clear_records();
  const ProgramRun run = game.run(app::gtbull(), {"--fame", "fame.ans", "cfg.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error, "gtbull: option '--fame' requires '--history', the periods that it shows\n");
  EXPECT_EQ(game.files(), before);
  EXPECT_TRUE(game.seam.mutations().empty());
}

// A history line that is not one ends the run at 0041:0009 with its status and a line that
// names the file, the line and what is wrong, before any file is written.
TEST(HallOfFame, AHistoryThatIsNoHistoryWritesNothing) {
  struct Case {
    std::string history;  // empty: none
    int status;
    const char* report;
    const char* line;
  };
  const Case cases[] = {
      {"", 53, "File not found in module GTBULL   at address 0041:0009",
       "gtbull: cannot read 'arch/history.csv': No such file or directory\n"},
      {kHeader + "2026-01-05T04:00:00+01:00,ada,7735\r\n", 62,
       "Input past end of file in module GTBULL   at address 0041:0009",
       "gtbull: arch/history.csv: line 2: 3 fields where a history line has 4\n"},
      {kHeader + "\r\n05/01/2026 04:00,ada,7735,12\r\n", 13,
       "Type mismatch in module GTBULL   at address 0041:0009",
       "gtbull: arch/history.csv: line 3: field 1, the time it closed, is not a time such as "
       "2026-01-05T04:00:00+01:00\n"},
      {kHeader + "2026-01-05T04:00:00+01:00,Luc\xA1"
                 "a,7735,12\r\n",
       13, "Type mismatch in module GTBULL   at address 0041:0009",
       "gtbull: arch/history.csv: line 2: field 2, the leader's name, is not UTF-8 text\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GameDirectory game(game_files(c.history));
    if (c.history.empty()) game.seam.remove("/game/arch/history.csv");
    const DirectoryFiles before = game.files();
    game.seam.clear_records();
    const ProgramRun run = game.run(app::gtbull(), kEveryOption);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, "\r\n" + std::string(c.report) + "\r\n");
    EXPECT_EQ(run.error, c.line);
    EXPECT_EQ(game.files(), before);
    EXPECT_TRUE(game.seam.mutations().empty());
  }
}

// Each call that reads the history fails in turn, with each error: the run ends at 0041:0009
// with an error number, and no file is written.
TEST(HallOfFame, AHistoryFailingAtEachCallWritesNothing) {
  const std::string history = kHeader + "2026-01-05T04:00:00+01:00,ada,7735,12\r\n";
  for (const int error : {EIO, EACCES, ENOENT, EMFILE, EINTR}) {
    for (int failing = 1;; ++failing) {
      SCOPED_TRACE("errno " + std::to_string(error) + " at the history's call " +
                   std::to_string(failing));
      GameDirectory game(game_files(history));
      const DirectoryFiles before = game.files();
      int calls = 0;
      game.seam.add_failure_rule([&](const host::SeamRecord& call) {
        const bool history_call = call.path.find("history.csv") != std::string::npos;
        return history_call && ++calls == failing ? error : 0;
      });
      game.seam.clear_records();
      const ProgramRun run = game.run(app::gtbull(), kEveryOption);
      if (calls < failing) {
        EXPECT_EQ(run.status, 0) << run.error;  // every call of the history has failed once
        EXPECT_GT(failing, 2);
        break;
      }
      if (run.status == 0) continue;  // an interrupted call, made again
      EXPECT_NE(run.output.find("at address 0041:0009"), std::string::npos) << run.output;
      EXPECT_NE(run.error.find("history.csv"), std::string::npos) << run.error;
      EXPECT_EQ(game.files(), before);
      EXPECT_TRUE(game.seam.mutations().empty());
    }
  }
}

}  // namespace

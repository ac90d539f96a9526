// gtinit as a whole program, run over the in-memory system.
#include <gtest/gtest.h>

#include <string>

#include "app/program_descriptions.h"
#include "support/game_directory.h"
#include "support/high_score_fields.h"

namespace {

using testing_support::GameDirectory;
using testing_support::ProgramRun;

// Runs gtinit against an in-memory game directory and checks the exact bytes it leaves in
// player.dat and hiscore.dat, then hands those files to maint and gtbull to show that both accept
// them. Each test builds its own GameDirectory, so nothing passes from one to the next. The roster
// text below is what gtinit writes and also what maint leaves behind.
constexpr char kEmptyRoster[] = " 0 \r\n";

struct SetupCase {
  const char* what;
  bool files_exist;
};

TEST(Gtinit, WritesExactlyTheEmptyFilesWhateverWasThere) {
  const SetupCase cases[] = {{"an empty directory", false}, {"both files present", true}};
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory game;
    if (c.files_exist) {
      game.write("player.dat", "3\r\nAnn\r\nx\r\n40\r\n" + std::string(2000, 'z'));
      game.write("hiscore.dat", "Eve\r\n 900 \r\nAnn\r\n 40 \r\n");
    }
    const ProgramRun run = game.run(app::gtinit());
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);
    // The escapes spell space, 0, space, CR, LF, the same five bytes as kEmptyRoster. The old
    // roster was over 2000 bytes long, so a write that left its tail in place would fail here.
    EXPECT_EQ(game.file("player.dat"), "\x20\x30\x20\x0D\x0A");
    EXPECT_EQ(game.file("hiscore.dat"),
              "\x20\x0D\x0A\x20\x30\x20\x0D\x0A\x20\x0D\x0A\x20\x30\x20\x0D\x0A");
  }
}

TEST(Gtinit, ItsFilesLoadAsTwoBlankEntriesAndAnEmptyRoster) {
  GameDirectory game;
  ASSERT_EQ(game.run(app::gtinit()).status, 0);
  const testing_support::HighScoreFields fields =
      testing_support::read_high_score_fields(game.file("hiscore.dat"));
  EXPECT_EQ(fields.error, frame::ErrorNumber::kNone);
  EXPECT_EQ(fields.first_name, "");
  EXPECT_EQ(fields.first_score, 0.0);
  EXPECT_EQ(fields.second_name, "");
  EXPECT_EQ(fields.second_score, 0.0);

  const ProgramRun run = game.run(app::maint());
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  // The blank names read back empty, and maint writes an empty name as an empty line.
  EXPECT_EQ(game.file("hiscore.dat"), "\r\n 0 \r\n\r\n 0 \r\n");
  EXPECT_EQ(game.file("player.dat"), kEmptyRoster);
}

TEST(Gtinit, ItsRosterMakesBulletinsWithNoPlayers) {
  GameDirectory game;
  ASSERT_EQ(game.run(app::gtinit()).status, 0);
  game.write("cfg.txt", "a\r\nb\r\nc\r\nd\r\ne\r\nansi.txt\r\nplain.txt\r\n");
  const ProgramRun run = game.run(app::gtbull(), {"cfg.txt"});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(game.file("plain.txt"), "\r\n" + std::string(35, ' ') + "Glyphtangle\r\n\r\n");
  EXPECT_TRUE(game.exists("ansi.txt"));
}

TEST(Gtinit, AHighScoreFileThatCannotBeReplacedFailsAfterTheRoster) {
  GameDirectory game;
  // A directory holds the name, so hiscore.dat cannot be replaced. The roster check at the end
  // fixes the order of the writes: player.dat is already new when the run stops with status 75.
  game.seam.add_directory(GameDirectory::path("hiscore.dat"));
  const ProgramRun run = game.run(app::gtinit());
  EXPECT_EQ(run.output, "\r\nPath/File access error in module GTINIT   at address 0061:0002\r\n");
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(game.file("player.dat"), kEmptyRoster);
}

TEST(Gtinit, HelpSaysHowToUseItAndTouchesNothing) {
  GameDirectory game;
  const ProgramRun run = game.run(app::gtinit(), {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, app::gtinit().help());
  EXPECT_FALSE(game.exists("player.dat"));
  EXPECT_FALSE(game.exists("hiscore.dat"));
}

}  // namespace

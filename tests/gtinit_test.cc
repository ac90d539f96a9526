// gtinit as a whole program, run in scratch directories.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/binary_run.h"
#include "support/high_score_fields.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::BinaryRun;
using testing_support::run_binary;
using testing_support::ScratchDir;

const std::string kGtinit = std::string(GT_BIN_DIR) + "/gtinit";
const std::string kMaint = std::string(GT_BIN_DIR) + "/maint";
const std::string kGtbull = std::string(GT_BIN_DIR) + "/gtbull";

constexpr char kEmptyRoster[] = " 0 \r\n";

struct SetupCase {
  const char* what;
  bool files_exist;
};

TEST(Gtinit, WritesExactlyTheEmptyFilesWhateverWasThere) {
  const SetupCase cases[] = {{"an empty directory", false}, {"both files present", true}};
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    if (c.files_exist) {
      scratch.write("player.dat", "3\r\nAnn\r\nx\r\n40\r\n" + std::string(2000, 'z'));
      scratch.write("hiscore.dat", "Eve\r\n 900 \r\nAnn\r\n 40 \r\n");
    }
    const BinaryRun run = run_binary(kGtinit, {"ignored", "tail"}, scratch.path());
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(scratch.read("player.dat"), "\x20\x30\x20\x0D\x0A");
    EXPECT_EQ(scratch.read("hiscore.dat"),
              "\x20\x0D\x0A\x20\x30\x20\x0D\x0A\x20\x0D\x0A\x20\x30\x20\x0D\x0A");
  }
}

TEST(Gtinit, ItsFilesLoadAsTwoBlankEntriesAndAnEmptyRoster) {
  ScratchDir scratch;
  ASSERT_EQ(run_binary(kGtinit, {}, scratch.path()).status, 0);
  const testing_support::HighScoreFields fields =
      testing_support::read_high_score_fields(scratch.read("hiscore.dat"));
  EXPECT_EQ(fields.error, frame::ErrorNumber::kNone);
  EXPECT_EQ(fields.first_name, "");
  EXPECT_EQ(fields.first_score, 0.0);
  EXPECT_EQ(fields.second_name, "");
  EXPECT_EQ(fields.second_score, 0.0);

  const BinaryRun run = run_binary(kMaint, {}, scratch.path());
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  // The blank names read back empty, and maint writes an empty name as an empty line.
  EXPECT_EQ(scratch.read("hiscore.dat"), "\r\n 0 \r\n\r\n 0 \r\n");
  EXPECT_EQ(scratch.read("player.dat"), kEmptyRoster);
}

TEST(Gtinit, ItsRosterMakesBulletinsWithNoPlayers) {
  ScratchDir scratch;
  ASSERT_EQ(run_binary(kGtinit, {}, scratch.path()).status, 0);
  scratch.write("cfg.txt", "a\r\nb\r\nc\r\nd\r\ne\r\nansi.txt\r\nplain.txt\r\n");
  const BinaryRun run = run_binary(kGtbull, {"cfg.txt"}, scratch.path());
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(scratch.read("plain.txt"), "\r\n" + std::string(35, ' ') + "Glyphtangle\r\n\r\n");
  EXPECT_TRUE(scratch.exists("ansi.txt"));
}

TEST(Gtinit, AHighScoreFileThatCannotBeReplacedFailsAfterTheRoster) {
  ScratchDir scratch;
  ASSERT_TRUE(std::filesystem::create_directory(scratch.file("hiscore.dat")));
  const BinaryRun run = run_binary(kGtinit, {}, scratch.path());
  EXPECT_EQ(run.output, "\r\nPath/File access error in module GTINIT   at address 0061:0002\r\n");
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(scratch.read("player.dat"), kEmptyRoster);
}

TEST(Gtinit, HelpSaysHowToUseItAndTouchesNothing) {
  ScratchDir scratch;
  const BinaryRun run = run_binary(kGtinit, {"--help"}, scratch.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind("Usage: gtinit\n", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("See gtinit(1).\n"), std::string::npos) << run.output;
  EXPECT_FALSE(scratch.exists("player.dat"));
  EXPECT_FALSE(scratch.exists("hiscore.dat"));
}

}  // namespace

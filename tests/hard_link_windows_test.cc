// maint.exe as a real process on a hiscore.dat with a second name, which is written in place: a
// longer text than the old one asks the file system to reserve its room, which Wine does not
// implement, and the close-out goes on without the reservation.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/binary_run.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::ScratchDir;

TEST(HardLinkWindows, MaintWritesAHardLinkedHighScoreFileInPlace) {
  ScratchDir scratch;
  scratch.write("hiscore.dat", "G\r\n 1 \r\nx\r\n 1 \r\n");
  scratch.write("player.dat", " 1 \r\nada\r\nlvl 1\r\n 7735 \r\n");
  const std::wstring existing = std::filesystem::path(scratch.file("hiscore.dat")).wstring();
  const std::wstring link = std::filesystem::path(scratch.file("hiscore.bak")).wstring();
  ASSERT_TRUE(CreateHardLinkW(link.c_str(), existing.c_str(), nullptr));

  const testing_support::BinaryRun run =
      testing_support::run_binary(std::string(GT_BIN_DIR) + "/maint", {}, scratch.path());
  EXPECT_EQ(run.status, 0) << run.output << run.error;
  const std::string closed = "G\r\n 1 \r\nada\r\n 7735 \r\n";
  EXPECT_EQ(scratch.read("hiscore.dat"), closed);
  EXPECT_EQ(scratch.read("hiscore.bak"), closed) << "both names still name one file";
  EXPECT_EQ(scratch.read("player.dat"), " 0 \r\n");
}

}  // namespace

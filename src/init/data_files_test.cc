#include "init/data_files.h"

#include <gtest/gtest.h>

#include "support/fake_program.h"

namespace init {
namespace {

using frame::ErrorNumber;
using testing_support::FakeProgram;

// The roster is written first: when it cannot be, the high-score file is not touched either.
TEST(DataFiles, AFullDiskStopsAtTheRosterAndKeepsTheOldFiles) {
  FakeProgram program({}, "GTINIT  ");
  program.seam->add_file("/game/player.dat", "1\r\nAnn\r\nx\r\n40\r\n");
  program.seam->add_file("/game/hiscore.dat", "Eve\r\n 900 \r\nAnn\r\n 40 \r\n");
  program.seam->set_disk_capacity(0);
  EXPECT_EQ(program.run([&] { initialize_data_files(program.channels, program.frame); }),
            ErrorNumber::kDiskFull);
  EXPECT_EQ(program.seam->standard_output(),
            "\r\nDisk full in module GTINIT   at address 0061:0001\r\n");
  EXPECT_EQ(program.file("player.dat"), "1\r\nAnn\r\nx\r\n40\r\n");
  EXPECT_EQ(program.file("hiscore.dat"), "Eve\r\n 900 \r\nAnn\r\n 40 \r\n");
}

}  // namespace
}  // namespace init

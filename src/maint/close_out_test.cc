#include "maint/close_out.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fake_program.h"

namespace maint {
namespace {

using frame::ErrorNumber;
using host::SeamCall;
using host::SeamRecord;
using testing_support::FakeProgram;

constexpr char kOldHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";
constexpr char kOldRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
constexpr char kNewHighScores[] = "Eve\r\n 900 \r\nAnn\r\n 70 \r\n";

struct CloseOut {
  CloseOut() : program({}, "MAINT   ") {
    program.seam->add_file("/game/hiscore.dat", kOldHighScores);
    program.seam->add_file("/game/player.dat", kOldRoster);
  }
  ErrorNumber run() {
    return program.run([&] { close_period(program.channels, program.frame); });
  }
  FakeProgram program;
};

TEST(CloseOut, AFullDiskLeavesBothFilesAsTheyWere) {
  CloseOut close_out;
  close_out.program.seam->set_disk_capacity(0);
  EXPECT_EQ(close_out.run(), ErrorNumber::kDiskFull);
  EXPECT_EQ(close_out.program.seam->standard_output(),
            "\r\nDisk full in module MAINT    at address 0051:0004\r\n");
  EXPECT_EQ(close_out.program.file("hiscore.dat"), kOldHighScores);
  EXPECT_EQ(close_out.program.file("player.dat"), kOldRoster);
  EXPECT_EQ(close_out.program.seam->names_in("/game"),
            (std::vector<std::string>{"hiscore.dat", "player.dat"}));
}

TEST(CloseOut, TheHighScoreFileIsInPlaceBeforeTheRosterIsEmptied) {
  CloseOut close_out;
  close_out.program.seam->add_failure_rule([](const SeamRecord& call) {
    return call.call == SeamCall::kRename && call.second_path == "/game/player.dat" ? EIO : 0;
  });
  EXPECT_EQ(close_out.run(), ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(close_out.program.seam->standard_output(),
            "\r\nPath/File access error in module MAINT    at address 0051:0005\r\n");
  EXPECT_EQ(close_out.program.file("hiscore.dat"), kNewHighScores);
  EXPECT_EQ(close_out.program.file("player.dat"), kOldRoster);
}

}  // namespace
}  // namespace maint

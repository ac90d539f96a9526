#include "maint/close_out.h"

#include <gtest/gtest.h>

#include <cctype>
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
    const bool replacing = call.call == SeamCall::kRename || call.call == SeamCall::kExchange;
    return replacing && call.second_path == "/game/player.dat" ? EIO : 0;
  });
  EXPECT_EQ(close_out.run(), ErrorNumber::kDeviceIoError);
  EXPECT_EQ(close_out.program.seam->standard_output(),
            "\r\nDevice I/O error in module MAINT    at address 0051:0005\r\n");
  EXPECT_EQ(close_out.program.file("hiscore.dat"), kNewHighScores);
  EXPECT_EQ(close_out.program.file("player.dat"), kOldRoster);
}

// The game beside a close-out: it rewrites player.dat in place whenever it adds a player. Each row
// has the game write at one moment of the close-out, once or every time, and shows the files
// and the report that the close-out leaves.
struct GameWrite {
  const char* what;
  SeamCall call;     // the game writes just before this call of the close-out...
  const char* path;  // ...on this path (a call on a descriptor: the path it was opened by)
  unsigned flags;    // ...with these flags among its own, for an open
  bool every_time;   // the game writes at each such call, not only the first
  bool hard_linked;  // player.dat has a second name, so it is written in place
  ErrorNumber status;
  const char* report;
  const char* high_scores;
  const char* roster;       // "" for the game's last write
  std::vector<int> pauses;  // the repeats', and 1 ms after both files of a close-out are swapped
};

class GameBesideTheCloseOut : public ::testing::TestWithParam<GameWrite> {};

TEST_P(GameBesideTheCloseOut, LeavesTheFilesOfACloseOutAfterTheGamesLastWrite) {
  const GameWrite& row = GetParam();
  CloseOut close_out;
  host::FakeSeam& seam = *close_out.program.seam;
  if (row.hard_linked) seam.add_hard_link("/game/player.dat", "/game/copy.dat");
  int writes = 0;
  std::string last_write;
  seam.add_failure_rule([&](const SeamRecord& call) {
    const bool moment = call.call == row.call &&
                        (call.path == row.path || call.second_path == row.path) &&
                        (call.flags & row.flags) == row.flags;
    if (moment && (row.every_time || writes == 0)) {
      ++writes;
      // Players join with ever higher scores, so the leader names the roster that was read.
      last_write = std::to_string(2 + writes) + "\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
      for (int player = 1; player <= writes; ++player) {
        last_write +=
            "P" + std::to_string(player) + "\r\nx\r\n" + std::to_string(100 + player) + "\r\n";
      }
      seam.write_in_place("/game/player.dat", last_write);
    }
    return 0;
  });

  EXPECT_EQ(close_out.run(), row.status);
  EXPECT_EQ(seam.standard_output(), row.report);
  EXPECT_EQ(close_out.program.file("hiscore.dat"), row.high_scores);
  EXPECT_EQ(close_out.program.file("player.dat"), *row.roster ? row.roster : last_write);
  EXPECT_EQ(seam.sleeps(), row.pauses);
  EXPECT_EQ(seam.names_in("/game").size(), row.hard_linked ? 3u : 2u);  // no temporary file left
}

constexpr char kWithP1[] = "Eve\r\n 900 \r\nP1\r\n 101 \r\n";
constexpr char kEmptied[] = " 0 \r\n";
constexpr char kBusy[] = "\r\nPermission denied in module MAINT    at address 0051:0005\r\n";

INSTANTIATE_TEST_SUITE_P(
    , GameBesideTheCloseOut,
    ::testing::Values(GameWrite{"a player added after the read: the close-out is done again",
                                SeamCall::kOpen,
                                "/game/player.dat",
                                host::kOpenWrite,
                                false,
                                false,
                                ErrorNumber::kNone,
                                "",
                                kWithP1,
                                kEmptied,
                                {10, 1}},
                      GameWrite{"the same, player.dat written in place",
                                SeamCall::kOpen,
                                "/game/player.dat",
                                host::kOpenWrite,
                                false,
                                true,
                                ErrorNumber::kNone,
                                "",
                                kWithP1,
                                kEmptied,
                                {10, 1}},
                      GameWrite{"the game writes the old roster as it is swapped out",
                                SeamCall::kExchange,
                                "/game/player.dat",
                                0,
                                false,
                                false,
                                ErrorNumber::kNone,
                                "",
                                kWithP1,
                                kEmptied,
                                {1, 10, 1}},
                      GameWrite{
                          "a player added at every close-out: 70, hiscore.dat as it was and the "
                          "roster as the game wrote it",
                          SeamCall::kOpen,
                          "/game/player.dat",
                          host::kOpenWrite,
                          true,
                          false,
                          ErrorNumber::kPermissionDenied,
                          kBusy,
                          kOldHighScores,
                          "",
                          {10, 20, 40, 80}},
                      GameWrite{"the same, written in place",
                                SeamCall::kOpen,
                                "/game/player.dat",
                                host::kOpenWrite,
                                true,
                                true,
                                ErrorNumber::kPermissionDenied,
                                kBusy,
                                kOldHighScores,
                                "",
                                {10, 20, 40, 80}}),
    // Each case is named by what it shows, so that its test name says it.
    [](const ::testing::TestParamInfo<GameWrite>& game_write) {
      std::string name;
      bool word_start = true;
      for (const char* c = game_write.param.what; *c != '\0'; ++c) {
        const bool letter_or_digit = std::isalnum(static_cast<unsigned char>(*c)) != 0;
        if (letter_or_digit) {
          name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        }
        word_start = !letter_or_digit;
      }
      return name;
    });

// Another writer of hiscore.dat beside the close-out: a reset by a program that takes no lock,
// which replaces both files, or the game writing a new first entry in place. Each row has it write
// at one moment of the close-out, once or every time; nothing it wrote may be lost.
TEST(CloseOut, LeavesWhatAnotherWriterOfTheHighScoreFileWrote) {
  using Writer = void (*)(host::FakeSeam & seam, int writes);
  const Writer reset = [](host::FakeSeam& seam, int) {
    seam.add_file("/game/player.dat", kEmptied);
    seam.add_file("/game/hiscore.dat", " \r\n 0 \r\n \r\n 0 \r\n");
  };
  const Writer first_entry = [](host::FakeSeam& seam, int writes) {
    seam.write_in_place("/game/hiscore.dat",
                        "Zed\r\n " + std::to_string(5000 + writes) + " \r\nOld\r\n 10 \r\n");
  };
  struct Row {
    const char* what;
    SeamCall call;  // the other writes just before this call of the close-out...
    const char* path;
    unsigned flags;
    bool every_time;
    Writer write;
    ErrorNumber status;
    const char* high_scores;
    const char* roster;
    std::vector<int> pauses;
  };
  const char* const kAfterTheReset = "\r\n 0 \r\n\r\n 0 \r\n";
  const char* const kWithZed = "Zed\r\n 5001 \r\nAnn\r\n 70 \r\n";
  const Row rows[] = {
      {"a reset between the reads and the replacement: the close-out follows it",
       SeamCall::kOpen,
       "/game/hiscore.dat",
       host::kOpenWrite,
       false,
       reset,
       ErrorNumber::kNone,
       kAfterTheReset,
       kEmptied,
       {10, 1}},
      {"a reset just before the new hiscore.dat goes in",
       SeamCall::kLinkUnnamed,
       "/game",
       0,
       false,
       reset,
       ErrorNumber::kNone,
       kAfterTheReset,
       kEmptied,
       {10, 1}},
      {"the game writes the first entry after the read",
       SeamCall::kOpen,
       "/game/hiscore.dat",
       host::kOpenWrite,
       false,
       first_entry,
       ErrorNumber::kNone,
       kWithZed,
       kEmptied,
       {10, 1}},
      {"the game writes the first entry as the old file is swapped out",
       SeamCall::kExchange,
       "/game/hiscore.dat",
       0,
       false,
       first_entry,
       ErrorNumber::kNone,
       kWithZed,
       kEmptied,
       {1, 10, 1}},
      {"the game writes the first entry at every close-out: 70, both files as they were",
       SeamCall::kOpen,
       "/game/hiscore.dat",
       host::kOpenWrite,
       true,
       first_entry,
       ErrorNumber::kPermissionDenied,
       "Zed\r\n 5005 \r\nOld\r\n 10 \r\n",
       kOldRoster,
       {10, 20, 40, 80}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CloseOut close_out;
    host::FakeSeam& seam = *close_out.program.seam;
    int writes = 0;
    seam.add_failure_rule([&](const SeamRecord& call) {
      const bool moment = call.call == row.call &&
                          (call.path == row.path || call.second_path == row.path) &&
                          (call.flags & row.flags) == row.flags;
      if (moment && (row.every_time || writes == 0)) row.write(seam, ++writes);
      return 0;
    });
    EXPECT_EQ(close_out.run(), row.status);
    EXPECT_EQ(seam.standard_output(),
              row.status == ErrorNumber::kNone
                  ? ""
                  : "\r\nPermission denied in module MAINT    at address 0051:0004\r\n");
    EXPECT_EQ(close_out.program.file("hiscore.dat"), row.high_scores);
    EXPECT_EQ(close_out.program.file("player.dat"), row.roster);
    EXPECT_EQ(seam.sleeps(), row.pauses);
    EXPECT_EQ(seam.names_in("/game"), (std::vector<std::string>{"hiscore.dat", "player.dat"}));
  }
}

// The game opened the old roster as it was swapped out, wrote it, and went on to the new one: what
// it wrote last stays, and the period closed is the one read.
TEST(CloseOut, AGameThatWentOnToTheNewRosterKeepsItsLastWrite) {
  CloseOut close_out;
  host::FakeSeam& seam = *close_out.program.seam;
  const std::string into_old = "3\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\nCy\r\nx\r\n9\r\n";
  const std::string into_new = "1\r\nDi\r\nx\r\n5\r\n";
  bool swapped = false;
  seam.add_failure_rule([&](const SeamRecord& call) {
    if (call.call == SeamCall::kExchange && call.second_path == "/game/player.dat" && !swapped) {
      swapped = true;
      seam.write_in_place("/game/player.dat", into_old);
    } else if (call.call == SeamCall::kLstat && swapped && call.path.starts_with("/game/.gt~")) {
      seam.write_in_place("/game/player.dat", into_new);
    }
    return 0;
  });
  EXPECT_EQ(close_out.run(), ErrorNumber::kNone);
  EXPECT_EQ(close_out.program.file("hiscore.dat"), kNewHighScores);
  EXPECT_EQ(close_out.program.file("player.dat"), into_new);
  EXPECT_EQ(seam.names_in("/game"), (std::vector<std::string>{"hiscore.dat", "player.dat"}));
}

}  // namespace
}  // namespace maint

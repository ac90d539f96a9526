#include "bulletin/bulletin_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake/fake_seam.h"
#include "support/configuration.h"
#include "support/fake_program.h"

namespace bulletin {
namespace {

using frame::ErrorNumber;
using testing_support::FakeProgram;

using testing_support::kConfiguration;

struct Game {
  Game() : program({"cfg.txt"}, "GTBULL  ") {}
  Game& with(const std::string& name, const std::string& bytes) {
    program.seam->add_file("/game/" + name, bytes);
    return *this;
  }
  ErrorNumber run() {
    return program.run([&] { run_bulletin(program.channels, program.frame); });
  }
  FakeProgram program;
};

// Every byte of both bulletins for a small roster, spelled out line by line.
TEST(BulletinRun, WritesBothBulletinsByteForByte) {
  Game game;
  game.with("cfg.txt", kConfiguration)
      .with("player.dat", " 2 \r\nBo\r\nx\r\n-3 \r\nAnn\r\nx\r\n 40 \r\n");
  ASSERT_EQ(game.run(), ErrorNumber::kNone);

  const std::string indent(13, ' ');
  const std::string frame_on = "\x1B[0;30;47m";
  const std::string left = indent + frame_on + "\xBA ";
  const std::string right = frame_on + " \xBA\x1B[0m\r\n";
  const std::string empty = left + "\x1B[1;37;44m" + std::string(48, ' ') + right;
  EXPECT_EQ(game.program.file("bulletin.ans"),
            "\r\n" + indent + frame_on + "\xC9" + std::string(50, '\xCD') + "\xBB\x1B[0m\r\n" +
                empty + left + "\x1B[1;36;44m" + std::string(13, ' ') + "-=-= GLYPHTANGLE =-=-" +
                std::string(14, ' ') + right + empty + left + "\x1B[1;33;44m" +
                std::string(17, ' ') + "T O P    T E N" + std::string(17, ' ') + right + empty +
                left + "\x1B[1;32;44m       Ann" + std::string(19 + 9, ' ') +
                "\x1B[1;31;44m 40       " + right + left + "\x1B[1;32;44m       Bo" +
                std::string(20 + 10, ' ') + "\x1B[1;31;44m-3       " + right + empty + indent +
                frame_on + "\xC8" + std::string(50, '\xCD') + "\xBC\x1B[0m\r\n" + "\x1B[0m\r\n");
  EXPECT_EQ(game.program.file("bulletin.txt"),
            "\r\n" + std::string(35, ' ') + "Glyphtangle\r\n\r\n" + std::string(24, ' ') + "Ann" +
                std::string(19 + 5, ' ') + " 40\r\n" + std::string(24, ' ') + "Bo" +
                std::string(20 + 5, ' ') + "-3\r\n");
  EXPECT_EQ(game.program.seam->standard_output(), "");
}

// The fatal report names the step under way: the run's own steps, and in a bulletin the line
// being written, the open as 0 and the close one past the last line.
TEST(BulletinRun, ReportsTheStepThatFailed) {
  const std::string empty_roster = " 0 \r\n";
  struct Case {
    const char* what;
    std::string configuration;  // empty: no configuration file
    std::string roster;         // empty: no player.dat
    bool disk_full;             // no room left for any byte written
    ErrorNumber error;
    const char* location;
  };
  const Case cases[] = {
      {"no configuration file", "", empty_roster, false, ErrorNumber::kFileNotFound, "0041:0001"},
      {"a short configuration", "a\r\nb\r\n", empty_roster, false, ErrorNumber::kInputPastEndOfFile,
       "0041:0002"},
      {"no player.dat", kConfiguration, "", false, ErrorNumber::kFileNotFound, "0041:0003"},
      {"a roster too large to size", kConfiguration, "20000\r\n", false,
       ErrorNumber::kSubscriptOutOfRange, "0041:0003"},
      {"a short roster that nobody is writing", kConfiguration, "2\r\nBo\r\nx\r\n1\r\n", false,
       ErrorNumber::kInputPastEndOfFile, "0041:0003"},
      {"ANSI bulletin in a missing directory", "1\r\n2\r\n3\r\n4\r\n5\r\nno/b.ans\r\nb.txt\r\n",
       empty_roster, false, ErrorNumber::kPathNotFound, "0042:0000"},
      {"plain bulletin in a missing directory", "1\r\n2\r\n3\r\n4\r\n5\r\nb.ans\r\nno/b.txt\r\n",
       empty_roster, false, ErrorNumber::kPathNotFound, "0043:0000"},
      // The first 512 bytes of the ANSI bulletin are complete within its seventh line.
      {"a full disk", kConfiguration, empty_roster, true, ErrorNumber::kDiskFull, "0042:0007"},
  };
  for (const Case& c : cases) {
    Game game;
    if (!c.configuration.empty()) game.with("cfg.txt", c.configuration);
    if (!c.roster.empty()) game.with("player.dat", c.roster);
    if (c.disk_full) game.program.seam->set_disk_capacity(c.configuration.size() + c.roster.size());
    EXPECT_EQ(game.run(), c.error) << c.what;
    EXPECT_EQ(game.program.seam->standard_output(),
              "\r\n" + std::string(frame::error_message(c.error)) +
                  " in module GTBULL   at address " + c.location + "\r\n")
        << c.what;
  }
}

// The game rewrites player.dat in place, in 512-byte blocks: a run that meets the first blocks
// only reads the roster again once the game has written the rest.
TEST(BulletinRun, ARosterCutByTheGamesRewriteIsReadAgain) {
  Game game;
  game.with("cfg.txt", kConfiguration).with("player.dat", "");  // just cut by the game
  host::FakeSeam& seam = *game.program.seam;
  int reads = 0;
  seam.add_failure_rule([&](const host::SeamRecord& call) {
    if (call.call == host::SeamCall::kClose && call.path == "/game/player.dat" && ++reads <= 2) {
      seam.write_in_place("/game/player.dat", reads == 1 ? "2\r\n" + std::string(507, 'B') + "\r\n"
                                                         : " 1 \r\nBo\r\nx\r\n 7 \r\n");
    }
    return 0;
  });
  ASSERT_EQ(game.run(), ErrorNumber::kNone);
  EXPECT_EQ(seam.standard_output(), "");
  EXPECT_NE(game.program.file("bulletin.txt").find("Bo"), std::string::npos);
  EXPECT_EQ(seam.sleeps(), (std::vector<int>{5, 10}));
}

// The plain bulletin is shorter than one block: it reaches the disk only at its close.
TEST(BulletinRun, AFailedPlainBulletinLeavesTheAnsiBulletinComplete) {
  Game game;
  game.with("cfg.txt", kConfiguration).with("player.dat", " 0 \r\n");
  host::FakeSeam& seam = *game.program.seam;
  // The disk fills up once the ANSI bulletin is in place.
  bool ansi_done = false;
  seam.add_failure_rule([&](const host::SeamRecord& call) {
    if (call.call == host::SeamCall::kRename && call.second_path.ends_with("bulletin.ans")) {
      ansi_done = true;
    }
    return ansi_done && call.call == host::SeamCall::kWrite ? ENOSPC : 0;
  });
  EXPECT_EQ(game.run(), ErrorNumber::kDiskFull);
  EXPECT_NE(seam.standard_output().find("at address 0043:0004"), std::string::npos);
  EXPECT_EQ(game.program.file("bulletin.ans").size(), 2 + 81 + 6 * 101 + 81 + 6);
}

}  // namespace
}  // namespace bulletin

// gtbull over the in-memory system with paths that end in a separator: such a path names a
// directory, so it fails as a missing path (no directory of that name, or a file) or as a
// directory opened as a file, and no file of that name is ever created or read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "app/run_program.h"
#include "fake/fake_seam.h"
#include "support/fake_program.h"

namespace {

constexpr int kPathNotFound = 76;
constexpr int kAccessError = 75;
const std::string kRoster = " 1 \r\nBob\r\nnote\r\n 40 \r\n";
const std::string kOldBytes = "old\r\n";

std::string configuration(const std::string& ansi, const std::string& plain) {
  return "x\r\nx\r\nx\r\nx\r\nx\r\n" + ansi + "\r\n" + plain + "\r\n";
}

// The game directory holds the roster, a directory "sub" and a file "old.txt".
struct Game {
  explicit Game(const std::string& config) {
    seam->add_directory("/game/sub");
    seam->add_file("/game/player.dat", kRoster);
    seam->add_file("/game/old.txt", kOldBytes);
    seam->add_file("/game/gtbull.cfg", config);
  }
  int run(const std::string& config_path) {
    return app::run_program(*seam, *seam, {config_path}, app::gtbull());
  }
  std::unique_ptr<host::FakeSeam> seam = testing_support::FakeProgram::make_game_directory();
};

struct ConfigCase {
  const char* path;
  int status;
  const char* shows;
};

TEST(TrailingSeparator, OnTheConfigurationPath) {
  const ConfigCase cases[] = {
      {"gtbull.cfg/", kPathNotFound, "a file's name"},
      {"gtbull.cfg\\", kPathNotFound, "a file's name, DOS separator"},
      {"nodir/", kPathNotFound, "nothing of that name"},
      {"sub/", kAccessError, "an existing directory"},
      {"sub//", kAccessError, "an existing directory, doubled separator"},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.shows);
    Game game(configuration("bulletin.ans", "bulletin.txt"));
    EXPECT_EQ(game.run(c.path), c.status);
    EXPECT_TRUE(game.seam->mutations().empty());
  }
}

struct BulletinCase {
  const char* bulletin_path;
  int status;
  const char* entry;  // the entry of the game directory that the path names
  const char* shows;
};

TEST(TrailingSeparator, OnEachBulletinPath) {
  const BulletinCase cases[] = {
      {"nodir/", kPathNotFound, "nodir", "nothing of that name: no file nodir appears"},
      {"b.txt\\", kPathNotFound, "b.txt", "nothing of that name, DOS separator"},
      {"old.txt/", kPathNotFound, "old.txt", "a file's name: the file stays as it was"},
      {"sub/", kAccessError, "sub", "an existing directory"},
  };
  for (const bool ansi : {true, false}) {
    for (const BulletinCase& c : cases) {
      SCOPED_TRACE(std::string(ansi ? "ANSI: " : "plain: ") + c.shows);
      Game game(ansi ? configuration(c.bulletin_path, "bulletin.txt")
                     : configuration("bulletin.ans", c.bulletin_path));
      EXPECT_EQ(game.run("gtbull.cfg"), c.status);
      const std::string entry = std::string("/game/") + c.entry;
      if (std::string(c.entry) == "old.txt") {
        EXPECT_EQ(game.seam->contents(entry), kOldBytes);
      } else if (std::string(c.entry) == "sub") {
        EXPECT_TRUE(game.seam->names_in(entry).empty());
      } else {
        EXPECT_FALSE(game.seam->exists(entry));
      }
      EXPECT_FALSE(game.seam->exists("/game/bulletin.txt"));  // the plain bulletin comes last
      EXPECT_EQ(game.seam->exists("/game/bulletin.ans"), !ansi);
    }
  }
}

TEST(TrailingSeparator, EmptyComponentsInsideAPathAreStillSkipped) {
  Game game(configuration("sub//b.ans", "sub\\\\b.txt"));
  EXPECT_EQ(game.run(".//gtbull.cfg"), 0);
  EXPECT_TRUE(game.seam->exists("/game/sub/b.ans"));
  EXPECT_TRUE(game.seam->exists("/game/sub/b.txt"));
}

}  // namespace

// Started by root in a game directory that belongs to nobody, the programs run as nobody: a file
// that only root may write stays as it is whatever path or link the game's user sets up, and the
// files that a run makes belong to nobody. Skipped, with a message, when the tests do not run as
// root.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::run_binary;
using testing_support::ScratchDir;

constexpr char kRootsFile[] = "1\r\nRoot\r\nx\r\n5\r\n";
constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

std::string program(const char* name) { return std::string(GT_BIN_DIR) + "/" + name; }

// The host path of a POSIX path.
std::string host_path(const std::string& posix) {
  std::string path = "C:";
  for (const char byte : posix) path += byte == '/' ? '\\' : byte;
  return path;
}

std::string configuration(const std::string& ansi_bulletin) {
  return "Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\n" + ansi_bulletin + "\r\nbulletin.txt\r\n";
}

class RootInNobodysDirectory : public ::testing::Test {
 public:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "not root: the programs change users only when root starts them";
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "this system has no user nobody";
    nobody_ = nobody->pw_uid;
    nobody_group_ = nobody->pw_gid;
    ASSERT_EQ(::chown(game_.path().c_str(), nobody_, nobody_group_), 0);
    ASSERT_EQ(::chmod(game_.path().c_str(), 0755), 0);
    // Root's own file, which nobody may reach and read but not write.
    ASSERT_EQ(::chmod(outside_.path().c_str(), 0755), 0);
    outside_.write("standin", kRootsFile);
    ASSERT_EQ(::chmod(standin().c_str(), 0644), 0);
  }

  std::string standin() const { return outside_.file("standin"); }

  // A file of the game, as the game's user has it.
  void give(const std::string& name, const std::string& bytes) {
    game_.write(name, bytes);
    ASSERT_EQ(::chown(game_.file(name).c_str(), nobody_, nobody_group_), 0);
  }

  void link_to_standin(const std::string& name) {
    std::filesystem::create_symlink(standin(), game_.file(name));
  }

  uid_t nobody_ = 0;
  gid_t nobody_group_ = 0;
  ScratchDir game_;
  ScratchDir outside_;
};

TEST_F(RootInNobodysDirectory, RunsAsNobody) {
  struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;
    void (*arrange)(RootInNobodysDirectory& test);
    int status;
  };
  const Case cases[] = {
      {"the ANSI bulletin's path names root's file",
       "gtbull",
       {"gtbull.cfg"},
       [](RootInNobodysDirectory& test) {
         test.give("gtbull.cfg", configuration(host_path(test.standin())));
         test.give("player.dat", kRoster);
       },
       75},
      {"bulletin.ans is a symbolic link to root's file",
       "gtbull",
       {"gtbull.cfg"},
       [](RootInNobodysDirectory& test) {
         test.give("gtbull.cfg", configuration("bulletin.ans"));
         test.give("player.dat", kRoster);
         test.link_to_standin("bulletin.ans");
       },
       75},
      {"player.dat is a symbolic link to root's file",
       "maint",
       {},
       [](RootInNobodysDirectory& test) {
         test.give("hiscore.dat", kHighScores);
         test.link_to_standin("player.dat");
       },
       75},
      {"gtinit makes the game's files", "gtinit", {}, [](RootInNobodysDirectory&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(game_.path())) {
      std::filesystem::remove(entry.path());
    }
    c.arrange(*this);

    EXPECT_EQ(run_binary(program(c.program), c.arguments, game_.path()).status, c.status);

    EXPECT_EQ(outside_.read("standin"), kRootsFile);
    struct stat info {};
    ASSERT_EQ(::stat(standin().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // Whatever the run made or replaced belongs to nobody.
    for (const auto& entry : std::filesystem::directory_iterator(game_.path())) {
      ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
      if (S_ISLNK(info.st_mode)) continue;
      EXPECT_EQ(info.st_uid, nobody_) << entry.path();
      EXPECT_EQ(info.st_gid, nobody_group_) << entry.path();
    }
  }
  EXPECT_TRUE(game_.exists("player.dat"));
  EXPECT_TRUE(game_.exists("hiscore.dat"));
}

}  // namespace

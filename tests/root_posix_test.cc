// Started by root in a game directory that belongs to nobody, the programs run as nobody: a file
// that only root may write stays as it is whatever path or link the game's user sets up, and the
// files that a run makes belong to nobody. Started by root in a directory of root's, they stay
// root and refuse every directory, link and configuration that another user could have set up.
// Skipped, with a message, when the tests do not run as root.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::run_binary;
using testing_support::ScratchDir;

// Starts the built programs as root in scratch directories and checks exit status, error text, and
// the bytes and owners of the files. One fixture hands the game directory to nobody and expects
// the run to have no more than nobody's rights; the other keeps it with root and expects either a
// refusal or a normal run. Both skip in SetUp without root or a user nobody. Each table row has an
// arrange function that fills a freshly emptied directory; it must finish before the program
// starts and before any snapshot is taken.
constexpr char kRootsFile[] = "1\r\nRoot\r\nx\r\n5\r\n";
constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

std::string program(const char* name) { return std::string(GT_BIN_DIR) + "/" + name; }

// The host path of a POSIX path.
std::string host_path(const std::string& posix) {
  // Expects an absolute path, whose leading slash becomes the backslash after the drive:
  // "/tmp/a/standin" gives "C:\tmp\a\standin".
  std::string path = "C:";
  for (const char byte : posix) path += byte == '/' ? '\\' : byte;
  return path;
}

std::string configuration(const std::string& ansi_bulletin) {
  // The ANSI bulletin is the sixth line and the only one that varies. The text bulletin is always
  // bulletin.txt, the name that the last test looks up.
  return "Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\n" + ansi_bulletin + "\r\nbulletin.txt\r\n";
}

class RootInNobodysDirectory : public ::testing::Test {
 public:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and the test body then does not run, so the bodies may rely
    // on being root.
    if (::geteuid() != 0) {
      GTEST_SKIP() << "not root: the programs change users only when root starts them";
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "this system has no user nobody";
    // The ids are copied because getpwnam may reuse its storage at the next call.
    nobody_ = nobody->pw_uid;
    nobody_group_ = nobody->pw_gid;
    ASSERT_EQ(::chown(game_.path().c_str(), nobody_, nobody_group_), 0);
    ASSERT_EQ(::chmod(game_.path().c_str(), 0755), 0);
    // Root's own file, which nobody may reach and read but not write.
    ASSERT_EQ(::chmod(outside_.path().c_str(), 0755), 0);
    // The bytes have the form of a roster with one entry, so maint finds readable input behind the
    // link and cannot fail on its contents.
    outside_.write("standin", kRootsFile);
    // Set explicitly so that the umask has no say. The test compares with this very mode, so
    // change both together.
    ASSERT_EQ(::chmod(standin().c_str(), 0644), 0);
  }

  std::string standin() const { return outside_.file("standin"); }

  // A file of the game, as the game's user has it.
  void give(const std::string& name, const std::string& bytes) {
    game_.write(name, bytes);
    // Root wrote the file, so it has to be handed over. A failed ASSERT leaves only this function,
    // which must therefore return void.
    ASSERT_EQ(::chown(game_.file(name).c_str(), nobody_, nobody_group_), 0);
  }

  void link_to_standin(const std::string& name) {
    // The link itself belongs to root, as the test makes it; the ownership check has to pass over
    // links for that reason.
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
    // A plain function pointer, so the lambdas cannot capture and get the fixture as an argument.
    // That is also why the fixture's members are public.
    void (*arrange)(RootInNobodysDirectory& test);
    int status;
  };
  // The first three reach root's file by a path in the configuration or through a link, and end
  // with 75 because nobody may not write it. The last has nothing in the way and ends with 0.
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
      // remove() deletes a link and not what it points to, so root's file survives from case to
      // case.
      std::filesystem::remove(entry.path());
    }
    c.arrange(*this);

    EXPECT_EQ(run_binary(program(c.program), c.arguments, game_.path()).status, c.status);

    EXPECT_EQ(outside_.read("standin"), kRootsFile);
    struct stat info {};
    // Equal bytes are not enough: a file replaced by a copy could have another owner or mode.
    ASSERT_EQ(::stat(standin().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // Whatever the run made or replaced belongs to nobody.
    for (const auto& entry : std::filesystem::directory_iterator(game_.path())) {
      // stat() would follow a link to root's file and report root as the owner.
      ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
      if (S_ISLNK(info.st_mode)) continue;
      EXPECT_EQ(info.st_uid, nobody_) << entry.path();
      EXPECT_EQ(info.st_gid, nobody_group_) << entry.path();
    }
  }
  // The directory still holds what the last case left, so the gtinit case must stay at the end of
  // the table.
  EXPECT_TRUE(game_.exists("player.dat"));
  EXPECT_TRUE(game_.exists("hiscore.dat"));
}

// Lays out two sibling directories, game and rootzone, under one scratch directory. The planted
// links depend on that layout, since they reach root's files by "../rootzone/".
class RootInItsOwnDirectory : public ::testing::Test {
 public:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "not root: only root's runs judge what they meet";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "this system has no user nobody";
    nobody_ = nobody->pw_uid;
    ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
    std::filesystem::create_directory(game());
    std::filesystem::create_directory(rootzone());
    // Only root can enter here. A link can still name these files, because making one needs no
    // right to its target.
    ASSERT_EQ(::chmod(rootzone().c_str(), 0700), 0);
    write(rootzone() + "/target.ans", kRootsFile, 0644);
    write(rootzone() + "/secret.dat", "Root's secret\r\nx\r\n5\r\n", 0600);
  }

  std::string game() const { return scratch_.file("game"); }
  std::string rootzone() const { return scratch_.file("rootzone"); }

  // Static, so that the arrange lambdas, which have no object of their own, can call it by its
  // bare name.
  static void write(const std::string& path, const std::string& bytes, mode_t mode) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // fopen creates the file under the umask, so the wanted mode is set afterwards.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  // A symbolic link that nobody planted.
  void plant(const std::string& path, const std::string& target) const {
    // The target is stored as given and resolved from the link's own directory, so a link in
    // game/bull needs one more "../" than a link in game.
    std::filesystem::create_symlink(target, path);
    // lchown changes the link itself; chown would follow it and give root's file away.
    ASSERT_EQ(::lchown(path.c_str(), nobody_, nobody_), 0);
  }

  // Every file under `directory` with its bytes, links as their targets.
  static std::map<std::string, std::string> contents(const std::string& directory) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
      // Asked first because is_regular_file() follows links and would read the target's bytes
      // under the link's name.
      if (entry.is_symlink()) {
        found[entry.path().string()] = "-> " + std::filesystem::read_symlink(entry).string();
      } else if (entry.is_regular_file()) {
        std::FILE* file = std::fopen(entry.path().c_str(), "rb");
        std::string bytes;
        // fgetc's result stays an int until it is compared, so that a byte 0xFF is not taken for
        // EOF. A file that cannot be opened counts as empty.
        for (int byte; file != nullptr && (byte = std::fgetc(file)) != EOF;) {
          bytes += static_cast<char>(byte);
        }
        if (file != nullptr) std::fclose(file);
        found[entry.path().string()] = bytes;
      }
    }
    return found;
  }

  uid_t nobody_ = 0;
  ScratchDir scratch_;
};

TEST_F(RootInItsOwnDirectory, RefusesWhatAnotherUserCouldHaveSetUpAndRunsWhereNoOneCould) {
  struct Case {
    const char* what;
    mode_t game_mode;
    void (*arrange)(RootInItsOwnDirectory& test);
    std::vector<const char*> programs;
    const char* refusal;  // what standard error begins with after "PROGRAM: "; null: the run works
  };
  // Each refused case opens one way in: a directory writable by everyone, one writable by its
  // group, a bulletin directory of nobody's, a configuration of nobody's. The last case closes
  // them all and shows that root's runs are not refused as such.
  const Case cases[] = {
      {"a game directory that everyone may write, with links planted to root's files",
       01777,
       [](RootInItsOwnDirectory& test) {
         write(test.game() + "/gtbull.cfg", configuration("bulletin.ans"), 0644);
         test.plant(test.game() + "/bulletin.ans", "../rootzone/target.ans");
         test.plant(test.game() + "/player.dat", "../rootzone/secret.dat");
         test.plant(test.game() + "/hiscore.dat", "../rootzone/target.ans");
       },
       {"gtbull", "maint", "gtinit"},
       "refusing the game directory"},
      {"a game directory that its group may write",
       0775,
       [](RootInItsOwnDirectory& test) {
         write(test.game() + "/hiscore.dat", kHighScores, 0644);
         test.plant(test.game() + "/player.dat", "../rootzone/secret.dat");
       },
       {"maint"},
       "refusing the game directory"},
      {"a bulletin directory of nobody's, holding a planted link",
       0755,
       [](RootInItsOwnDirectory& test) {
         write(test.game() + "/gtbull.cfg", configuration("bull\\bulletin.ans"), 0644);
         write(test.game() + "/player.dat", kRoster, 0644);
         std::filesystem::create_directory(test.game() + "/bull");
         ASSERT_EQ(::chown((test.game() + "/bull").c_str(), test.nobody_, test.nobody_), 0);
         test.plant(test.game() + "/bull/bulletin.ans", "../../rootzone/target.ans");
       },
       {"gtbull"},
       "refusing 'bull\\bulletin.ans'"},
      {"a configuration of nobody's that names root's file",
       0755,
       [](RootInItsOwnDirectory& test) {
         write(test.game() + "/gtbull.cfg",
               configuration(host_path(test.rootzone() + "/target.ans")), 0644);
         ASSERT_EQ(::chown((test.game() + "/gtbull.cfg").c_str(), test.nobody_, test.nobody_), 0);
         write(test.game() + "/player.dat", kRoster, 0644);
       },
       {"gtbull"},
       "refusing 'gtbull.cfg'"},
      {"a root-only game directory and configuration",
       0755,
       [](RootInItsOwnDirectory& test) {
         write(test.game() + "/gtbull.cfg", configuration("bulletin.ans"), 0644);
         write(test.game() + "/player.dat", kRoster, 0644);
         write(test.game() + "/hiscore.dat", kHighScores, 0644);
       },
       {"gtbull", "maint"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes planted links without following them, so rootzone keeps its files.
    std::filesystem::remove_all(game());
    std::filesystem::create_directory(game());
    c.arrange(*this);
    // Comes after arrange and sets the exact mode, since a new directory's mode is cut by the
    // umask: 01777 would not come about by itself.
    ASSERT_EQ(::chmod(game().c_str(), c.game_mode), 0);
    const auto outside = contents(rootzone());
    const auto before = contents(game());
    // The programs of a case share the directory, so in the last case maint runs on what gtbull
    // left.
    for (const char* name : c.programs) {
      SCOPED_TRACE(name);
      const std::vector<std::string> arguments = std::string(name) == "gtbull"
                                                     ? std::vector<std::string>{"gtbull.cfg"}
                                                     : std::vector<std::string>{};
      const testing_support::BinaryRun run = run_binary(program(name), arguments, game());
      EXPECT_EQ(contents(rootzone()), outside);
      if (c.refusal == nullptr) {
        EXPECT_EQ(run.status, 0) << run.output << run.error;
        // A run that works changes the game's files, so the comparison with the snapshot is only
        // for refusals.
        continue;
      }
      EXPECT_EQ(run.status, 70);
      EXPECT_TRUE(run.error.starts_with(std::string(name) + ": " + c.refusal)) << run.error;
      // The first line end must be the last character. An empty text would pass as well, npos
      // being 0 - 1, but the check of the beginning rules that out.
      EXPECT_EQ(run.error.find('\n'), run.error.size() - 1) << "one line: " << run.error;
      EXPECT_EQ(contents(game()), before) << "nothing written, nothing read into a bulletin";
    }
  }
  // What root made where no one else could write belongs to root.
  struct stat info {};
  // Looks at what the last case left, so the case that is allowed to run must stay last in the
  // table.
  ASSERT_EQ(::stat((game() + "/bulletin.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
}

}  // namespace

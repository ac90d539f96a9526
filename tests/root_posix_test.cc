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

// Shaped like a roster with one player, so a program led to it through player.dat finds something
// it can read. An exact copy of these bytes must still be there after each run.
constexpr char kRootsFile[] = "1\r\nRoot\r\nx\r\n5\r\n";
constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

// GT_BIN_DIR is set when the tests are built and leads to the programs. They run as real processes
// here, since a change of user and the rights of files cannot be tried on the in-memory system.
std::string program(const char* name) { return std::string(GT_BIN_DIR) + "/" + name; }

// The host path of a POSIX path.
std::string host_path(const std::string& posix) {
  // Puts the drive in front and turns each slash round: /tmp/standin becomes C:\tmp\standin. In a
  // configuration this form reaches a file outside the game directory without any link.
  std::string path = "C:";
  for (const char byte : posix) path += byte == '/' ? '\\' : byte;
  return path;
}

// Seven lines, of which the sixth is the path of the ANSI bulletin, the one that the cases vary.
// The plain bulletin is bulletin.txt in each of them.
std::string configuration(const std::string& ansi_bulletin) {
  return "Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\n" + ansi_bulletin + "\r\nbulletin.txt\r\n";
}

// Two scratch directories set the scene: one given to nobody, in which the programs run, and one
// that stays root's and holds the file they must not change. The members are public because the
// lambdas in the table of cases reach them through a reference to this class, which protected
// members would not allow from the derived test.
class RootInNobodysDirectory : public ::testing::Test {
 public:
  void SetUp() override {
    // Handing files to another user takes root's rights, so without them the scene cannot be
    // built. A skip in SetUp also keeps the test's body from running.
    if (::geteuid() != 0) {
      GTEST_SKIP() << "not root: the programs change users only when root starts them";
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "this system has no user nobody";
    // The ids are copied at once, because getpwnam returns storage that a later call may
    // overwrite.
    nobody_ = nobody->pw_uid;
    nobody_group_ = nobody->pw_gid;
    // The owner of the game directory is what the programs go by when root starts them, so this
    // line makes them run as nobody.
    ASSERT_EQ(::chown(game_.path().c_str(), nobody_, nobody_group_), 0);
    ASSERT_EQ(::chmod(game_.path().c_str(), 0755), 0);
    // Root's own file, which nobody may reach and read but not write.
    ASSERT_EQ(::chmod(outside_.path().c_str(), 0755), 0);
    outside_.write("standin", kRootsFile);
    // Set explicitly, so that the mode does not depend on the umask; the test compares it with
    // exactly 0644 later.
    ASSERT_EQ(::chmod(standin().c_str(), 0644), 0);
  }

  std::string standin() const { return outside_.file("standin"); }

  // A file of the game, as the game's user has it.
  void give(const std::string& name, const std::string& bytes) {
    // Root writes the file first and then hands it over. A failed ASSERT leaves just this helper:
    // the test is marked as failed, but its body goes on.
    game_.write(name, bytes);
    ASSERT_EQ(::chown(game_.file(name).c_str(), nobody_, nobody_group_), 0);
  }

  void link_to_standin(const std::string& name) {
    // The link itself stays root's, as it is not handed over. The check of owners has to leave
    // links out for that reason.
    std::filesystem::create_symlink(standin(), game_.file(name));
  }

  uid_t nobody_ = 0;
  gid_t nobody_group_ = 0;
  ScratchDir game_;
  // Kept apart from the game directory, which is emptied before each case and in which each file
  // is expected to be nobody's.
  ScratchDir outside_;
};

TEST_F(RootInNobodysDirectory, RunsAsNobody) {
  struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;
    // A plain function pointer, so a lambda in the table cannot capture anything and gets the
    // fixture as its argument.
    void (*arrange)(RootInNobodysDirectory& test);
    int status;
  };
  // The first three cases lead a program to root's file, by a path in the configuration or by a
  // link in place of a game file. Its mode lets nobody read it but not write it, so the run ends
  // with 75. The last starts in an empty directory and shows that nobody can still make files
  // there.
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
    // The entries go but the directory stays, since a new one would lose the owner and mode given
    // in SetUp. Removing a symbolic link removes the link and not root's file behind it.
    for (const auto& entry : std::filesystem::directory_iterator(game_.path())) {
      std::filesystem::remove(entry.path());
    }
    c.arrange(*this);

    EXPECT_EQ(run_binary(program(c.program), c.arguments, game_.path()).status, c.status);

    // Bytes, owner and mode are checked separately: a program still running as root could have put
    // the same bytes back in a new file, or changed just the owner.
    EXPECT_EQ(outside_.read("standin"), kRootsFile);
    struct stat info {};
    ASSERT_EQ(::stat(standin().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    // The mask takes off the bits for the type of file, which st_mode holds as well: 0100644
    // becomes 0644.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // Whatever the run made or replaced belongs to nobody.
    for (const auto& entry : std::filesystem::directory_iterator(game_.path())) {
      // Looks at the entry itself; stat would follow a link and report the owner of root's file.
      ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
      if (S_ISLNK(info.st_mode)) continue;
      EXPECT_EQ(info.st_uid, nobody_) << entry.path();
      EXPECT_EQ(info.st_gid, nobody_group_) << entry.path();
    }
  }
  // Judges what the last case left behind, so the gtinit case has to stay at the end of the table.
  EXPECT_TRUE(game_.exists("player.dat"));
  EXPECT_TRUE(game_.exists("hiscore.dat"));
}

// The game directory here is root's, so the programs stay root and have to judge what they meet.
// All the folders lie side by side in one scratch directory: `rootzone` holds what must neither
// change nor leak, and the others are where the tests plant their links.
class RootInItsOwnDirectory : public ::testing::Test {
 public:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "not root: only root's runs judge what they meet";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "this system has no user nobody";
    nobody_ = nobody->pw_uid;
    // Others may pass through the common parent but not write to it, so what a case opens to
    // another user is what the case itself sets up.
    ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
    std::filesystem::create_directory(game());
    std::filesystem::create_directory(rootzone());
    ASSERT_EQ(::chmod(rootzone().c_str(), 0700), 0);
    // Two kinds of harm are watched for: target.ans is there to be overwritten and secret.dat,
    // which root alone may read, to be copied into a bulletin or a page.
    write(rootzone() + "/target.ans", kRootsFile, 0644);
    write(rootzone() + "/secret.dat", "Root's secret\r\nx\r\n5\r\n", 0600);
  }

  // These functions give paths and make nothing. SetUp makes the game directory and `rootzone`; a
  // test that needs one of the other folders makes it itself.
  std::string game() const { return scratch_.file("game"); }
  std::string rootzone() const { return scratch_.file("rootzone"); }
  // A sticky folder that everyone may write, one of nobody's and one of root's alone.
  std::string pub() const { return scratch_.file("pub"); }
  std::string nobodys() const { return scratch_.file("nobody"); }
  std::string rootonly() const { return scratch_.file("rootonly"); }

  // Static, so that the lambdas without a capture can call it by name. It would follow a link
  // already present at `path` and overwrite the target, so a case must write its files before it
  // plants a link of the same name. The mode is set afterwards and does not depend on the umask.
  static void write(const std::string& path, const std::string& bytes, mode_t mode) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  // A symbolic link that nobody planted.
  void plant(const std::string& path, const std::string& target) const {
    // The target comes first. A relative one counts from the folder of the link, not from where
    // the test runs.
    std::filesystem::create_symlink(target, path);
    // lchown changes the link; chown would follow it and give root's own file to nobody.
    ASSERT_EQ(::lchown(path.c_str(), nobody_, nobody_), 0);
  }

  // Every file under `directory` with its bytes, links as their targets.
  static std::map<std::string, std::string> contents(const std::string& directory) {
    // The map is sorted by path, so two snapshots compare equal whatever order the directory is
    // read in. Folders have no entry, nor do modes and owners, so a change in those alone does not
    // show.
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
      // Asked first, because is_regular_file follows a link and would record the bytes of the
      // target as if they lay here.
      if (entry.is_symlink()) {
        found[entry.path().string()] = "-> " + std::filesystem::read_symlink(entry).string();
      } else if (entry.is_regular_file()) {
        std::FILE* file = std::fopen(entry.path().c_str(), "rb");
        std::string bytes;
        // `byte` is an int so that the byte 0xFF stays distinct from EOF. A file that cannot be
        // opened is recorded as empty.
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
    // Applied after `arrange`, on a game directory that was made anew and so belongs to root.
    mode_t game_mode;
    void (*arrange)(RootInItsOwnDirectory& test);
    std::vector<const char*> programs;
    const char* refusal;  // what standard error begins with after "PROGRAM: "; null: the run works
  };
  // Each refused case opens one thing to others: the game directory to everyone, then to its
  // group, then a bulletin's folder, then the configuration. The case after them closes all of
  // these and must work, which shows that the refusals do not simply come from running as root.
  const Case cases[] = {
      {"a game directory that everyone may write, with links planted to root's files",
       01777,
       [](RootInItsOwnDirectory& test) {
         write(test.game() + "/gtbull.cfg", configuration("bulletin.ans"), 0644);
         // In this case the three game files are links into `rootzone`: following bulletin.ans or
         // hiscore.dat would overwrite target.ans, and following player.dat would read the secret.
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
         // The game directory itself is in order here with 0755, so the refusal has to come from
         // looking at the folder of the bulletin too.
         ASSERT_EQ(::chown((test.game() + "/bull").c_str(), test.nobody_, test.nobody_), 0);
         test.plant(test.game() + "/bull/bulletin.ans", "../../rootzone/target.ans");
       },
       {"gtbull"},
       "refusing 'bull\\bulletin.ans'"},
      {"a configuration of nobody's that names root's file",
       0755,
       [](RootInItsOwnDirectory& test) {
         // No link is needed in this case: whoever owns the configuration chooses the path that
         // root would write to, so the owner of the file is what has to be judged.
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
    // Making the directory anew gives it back to root and clears what the case before left in it.
    std::filesystem::remove_all(game());
    std::filesystem::create_directory(game());
    c.arrange(*this);
    // create_directory is subject to the umask, so the sticky bit and the write bits of the case
    // are set here.
    ASSERT_EQ(::chmod(game().c_str(), c.game_mode), 0);
    // Both snapshots are taken once for each case. A refused program changes nothing, so the next
    // program in the list starts from the same state.
    const auto outside = contents(rootzone());
    const auto before = contents(game());
    for (const char* name : c.programs) {
      SCOPED_TRACE(name);
      const std::vector<std::string> arguments = std::string(name) == "gtbull"
                                                     ? std::vector<std::string>{"gtbull.cfg"}
                                                     : std::vector<std::string>{};
      const testing_support::BinaryRun run = run_binary(program(name), arguments, game());
      // Checked before the split, so a run that works must leave `rootzone` alone as well.
      EXPECT_EQ(contents(rootzone()), outside);
      if (c.refusal == nullptr) {
        EXPECT_EQ(run.status, 0) << run.output << run.error;
        continue;
      }
      EXPECT_EQ(run.status, 70);
      EXPECT_TRUE(run.error.starts_with(std::string(name) + ": " + c.refusal)) << run.error;
      // The first line end is also the last character, so the text is a single line. For an empty
      // text both sides would be npos; the check before this one rules that out.
      EXPECT_EQ(run.error.find('\n'), run.error.size() - 1) << "one line: " << run.error;
      EXPECT_EQ(contents(game()), before) << "nothing written, nothing read into a bulletin";
    }
  }
  // What root made where no one else could write belongs to root.
  struct stat info {};
  // The game directory is still as the last case left it, with the bulletin that gtbull made
  // there, so the case that works has to stay last in the table.
  ASSERT_EQ(::stat((game() + "/bulletin.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
}

// The outputs of the options and the archive folder are judged as the bulletins are: the folder
// that holds each file must be root's alone, links root's, and none is a reason to change user.
TEST_F(RootInItsOwnDirectory, JudgesThePageTheJsonAndTheArchiveFolder) {
  struct Case {
    const char* what;
    void (*arrange)(RootInItsOwnDirectory& test);
    std::vector<std::string> arguments;  // the program first; PUB, NOBODY, ROOTONLY stand for
                                         // the folders of those names
    const char* refusal;                 // what standard error begins with; null: the run works
  };
  // A refusal from maint is compared as far as the folder and its slash, which leaves open the
  // name of the file it stopped at. For gtbull the whole name is compared, as it was typed.
  const Case cases[] = {
      {"the page: a link planted in a sticky folder that everyone may write",
       [](RootInItsOwnDirectory& test) {
         test.plant(test.pub() + "/s.html", test.rootzone() + "/secret.dat");
       },
       {"gtbull", "--html", "PUB/s.html", "gtbull.cfg"},
       "gtbull: refusing 'PUB/s.html'"},
      {"the JSON: the same",
       [](RootInItsOwnDirectory& test) {
         test.plant(test.pub() + "/s.json", test.rootzone() + "/secret.dat");
       },
       {"gtbull", "--json", "PUB/s.json", "gtbull.cfg"},
       "gtbull: refusing 'PUB/s.json'"},
      {"history.csv planted as a link in the archive folder",
       [](RootInItsOwnDirectory& test) {
         test.plant(test.pub() + "/history.csv", test.rootzone() + "/target.ans");
       },
       {"maint", "--archive", "PUB"},
       "maint: refusing 'PUB/"},
      {"an archive folder that everyone may write",
       [](RootInItsOwnDirectory& test) { ASSERT_EQ(::chmod(test.rootonly().c_str(), 0777), 0); },
       {"maint", "--archive", "ROOTONLY"},
       "maint: refusing 'ROOTONLY/"},
      {"an archive folder of nobody's",
       [](RootInItsOwnDirectory&) {},
       {"maint", "--archive", "NOBODY"},
       "maint: refusing 'NOBODY/"},
      {"a page folder of nobody's",
       [](RootInItsOwnDirectory&) {},
       {"gtbull", "--html", "NOBODY/s.html", "gtbull.cfg"},
       "gtbull: refusing 'NOBODY/s.html'"},
      {"a link of root's that leads into the sticky folder",
       [](RootInItsOwnDirectory& test) {
         // Both the link and its folder are root's, so nothing is wrong until the link is
         // followed: it ends in a folder where everyone may write. The message still names
         // page.html, as on the command line.
         std::filesystem::create_symlink(test.pub() + "/s.html", test.game() + "/page.html");
       },
       {"gtbull", "--html", "page.html", "gtbull.cfg"},
       "gtbull: refusing 'page.html'"},
      {"a hard link to root's secret in a folder of nobody's",
       [](RootInItsOwnDirectory& test) {
         // The entry looks like a regular file of root's and there is no link to follow, so what
         // gives it away is the folder, which belongs to nobody. A hard link has to stay within
         // one file system, as it does inside the scratch directory.
         std::filesystem::create_hard_link(test.rootzone() + "/secret.dat",
                                           test.nobodys() + "/s.html");
       },
       {"gtbull", "--html", "NOBODY/s.html", "gtbull.cfg"},
       "gtbull: refusing 'NOBODY/s.html'"},
      {"root-only folders for the page, the JSON and the archive",
       [](RootInItsOwnDirectory&) {},
       {"gtbull", "--html", "ROOTONLY/s.html", "--json", "ROOTONLY/s.json", "gtbull.cfg"},
       nullptr},
      {"and for the archive",
       [](RootInItsOwnDirectory&) {},
       {"maint", "--archive", "ROOTONLY"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // `rootzone` is left out, so that it goes through all the cases as SetUp made it. remove_all
    // deletes a planted link without touching its target.
    for (const std::string& folder : {game(), pub(), nobodys(), rootonly()}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directory(folder);
    }
    ASSERT_EQ(::chmod(pub().c_str(), 01777), 0);
    ASSERT_EQ(::chown(nobodys().c_str(), nobody_, nobody_), 0);
    // Set before `arrange`, because one case opens this very folder to everyone and its mode has
    // to be the one that stands.
    ASSERT_EQ(::chmod(rootonly().c_str(), 0700), 0);
    write(game() + "/gtbull.cfg", configuration("bulletin.ans"), 0644);
    write(game() + "/player.dat", kRoster, 0644);
    write(game() + "/hiscore.dat", kHighScores, 0644);
    c.arrange(*this);
    std::vector<std::string> arguments;
    for (std::string argument : c.arguments) {
      for (const auto& [word, folder] : {std::pair<std::string, std::string>{"PUB", pub()},
                                         {"NOBODY", nobodys()},
                                         {"ROOTONLY", rootonly()}}) {
        // The words are replaced at the start of an argument: PUB/s.html becomes the path of the
        // sticky folder followed by /s.html, while gtbull.cfg and the options pass unchanged.
        if (argument.starts_with(word)) argument = folder + argument.substr(word.size());
      }
      arguments.push_back(argument);
    }
    std::string refusal = c.refusal == nullptr ? "" : c.refusal;
    for (const auto& [word, folder] : {std::pair<std::string, std::string>{"PUB", pub()},
                                       {"NOBODY", nobodys()},
                                       {"ROOTONLY", rootonly()}}) {
      // In the refusal the word stands after the program's name and the quotation mark, so it is
      // searched for instead of being expected at the start.
      if (const std::size_t at = refusal.find(word); at != std::string::npos) {
        refusal.replace(at, word.size(), folder);
      }
    }
    // The first argument names the program and must not reach it a second time as an operand.
    const std::string name = arguments.front();
    arguments.erase(arguments.begin());
    const auto outside = contents(rootzone());
    const auto in_pub = contents(pub());
    const auto in_nobodys = contents(nobodys());
    const auto before = contents(game());

    const testing_support::BinaryRun run = run_binary(program(name.c_str()), arguments, game());

    // These three folders are compared in the cases that work too: nothing may be written through
    // a planted link or left behind in a folder open to others.
    EXPECT_EQ(contents(rootzone()), outside);
    EXPECT_EQ(contents(pub()), in_pub);
    EXPECT_EQ(contents(nobodys()), in_nobodys);
    if (c.refusal == nullptr) {
      EXPECT_EQ(run.status, 0) << run.output << run.error;
      // The output has to be where the option pointed; a status of 0 alone would also fit a run
      // that wrote no page or archive.
      EXPECT_FALSE(contents(rootonly()).empty());
      continue;
    }
    EXPECT_EQ(run.status, 70) << run.error;
    EXPECT_TRUE(run.error.starts_with(refusal)) << run.error;
    EXPECT_EQ(run.error.find('\n'), run.error.size() - 1) << "one line: " << run.error;
    // The bulletins go into the game directory, so this shows that the extra outputs are judged
    // before the first bulletin is written.
    EXPECT_EQ(contents(game()), before) << "nothing written before the refusal";
  }
}

// Every user, root or not: a link that another user planted in a sticky folder that everyone may
// write is not followed, where the system would follow it.
TEST_F(RootInItsOwnDirectory, NoUserFollowsALinkPlantedByAnotherInAStickyFolder) {
  // The entry is used through this pointer to the end of the test, which holds as long as no other
  // getpwnam call comes in between.
  const passwd* user = ::getpwnam("daemon");
  if (user == nullptr) GTEST_SKIP() << "this system has no user daemon to run as";
  std::filesystem::create_directory(pub());
  // Three users meet here: the folder is root's, the link nobody's, and the program runs as
  // daemon. The owner of the link is thus neither the owner of the folder nor the user who would
  // follow it.
  ASSERT_EQ(::chmod(pub().c_str(), 01777), 0);
  // The game directory belongs to daemon, so that root runs as daemon there; the page the link
  // leads to is daemon's own, which daemon may write.
  for (const std::string& file : {std::string("gtbull.cfg"), std::string("player.dat")}) {
    write(game() + "/" + file, file == "player.dat" ? kRoster : configuration("bulletin.ans"),
          0644);
    ASSERT_EQ(::chown((game() + "/" + file).c_str(), user->pw_uid, user->pw_gid), 0);
  }
  write(game() + "/mine.html", "daemon's page", 0644);
  ASSERT_EQ(::chown((game() + "/mine.html").c_str(), user->pw_uid, user->pw_gid), 0);
  ASSERT_EQ(::chown(game().c_str(), user->pw_uid, user->pw_gid), 0);
  // By the rights of the files alone the write would succeed, since daemon owns the page behind
  // the link. That leaves the link's owner as the reason to refuse.
  plant(pub() + "/s.html", game() + "/mine.html");

  const testing_support::BinaryRun run =
      run_binary(program("gtbull"), {"--html", pub() + "/s.html", "gtbull.cfg"}, game());

  EXPECT_EQ(run.status, 70) << run.error;
  EXPECT_TRUE(run.error.starts_with("gtbull: refusing '" + pub() + "/s.html': ")) << run.error;
  // The status and the start of the line would fit other refusals of the same name, so the reason
  // is checked as well.
  EXPECT_NE(run.error.find("who owns neither the sticky directory"), std::string::npos)
      << run.error;
  // A missing page would be looked up as an empty string and fail here too, so the check covers
  // removal as well as overwriting.
  EXPECT_EQ(contents(game())[game() + "/mine.html"], "daemon's page");
}

}  // namespace

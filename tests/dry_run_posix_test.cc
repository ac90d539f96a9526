// --dry-run of the built programs on the real file system: a dry run changes nothing, every file's
// bytes, owner, mode, modification and change times and every directory's entries as they were,
// run as the tests' own user and, when the tests run as root, by root in a directory of its own
// and by root in a directory of nobody's, where it runs as nobody; and where the kernel's
// permissions refuse a file or a new one, the dry run ends as the run does. Access times are a
// read's own and are not compared.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/binary_run.h"
#include "support/configuration.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::BinaryRun;
using testing_support::run_binary;
using testing_support::ScratchDir;

constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

std::string program(const std::string& name) { return std::string(GT_BIN_DIR) + "/" + name; }

// What a run could change of an entry: its bytes (a link's target), owner, mode and times.
struct Entry {
  std::string bytes;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;
  std::int64_t modified = 0;  // nanoseconds
  std::int64_t changed = 0;
  std::uint64_t inode = 0;
  bool operator==(const Entry&) const = default;
};

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Every entry under `directory`, and the directory itself.
std::map<std::string, Entry> snapshot(const std::string& directory) {
  std::map<std::string, Entry> entries;
  const auto look = [&](const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      ADD_FAILURE() << "cannot look at " << path;
      return;
    }
    Entry entry{{},
                info.st_uid,
                info.st_gid,
                static_cast<std::uint32_t>(info.st_mode),
                nanoseconds(info.st_mtim),
                nanoseconds(info.st_ctim),
                info.st_ino};
    if (S_ISLNK(info.st_mode)) {
      entry.bytes = "-> " + std::filesystem::read_symlink(path).string();
    } else if (S_ISREG(info.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    entries[path.string()] = entry;
  };
  look(directory);
  for (const auto& found : std::filesystem::recursive_directory_iterator(directory)) {
    look(found.path());
  }
  return entries;
}

// A game directory with a configuration, the data files, an old bulletin, a web folder with an
// old page and an archive folder with its history, every entry given to `owner` where one is
// given.
class GameInScratch {
 public:
  explicit GameInScratch(std::optional<std::pair<uid_t, gid_t>> owner) {
    EXPECT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
    scratch_.write("gtbull.cfg", testing_support::kConfiguration);
    scratch_.write("player.dat", kRoster);
    scratch_.write("hiscore.dat", kHighScores);
    scratch_.write("bulletin.ans", "an old bulletin\r\n");
    std::filesystem::create_directory(scratch_.file("web"));
    scratch_.write("web/s.html", "an old page");
    std::filesystem::create_directory(scratch_.file("arch"));
    scratch_.write("arch/history.csv", "closed,leader,score,players\r\n");
    if (owner) {
      for (const auto& found : std::filesystem::recursive_directory_iterator(scratch_.path())) {
        EXPECT_EQ(::lchown(found.path().c_str(), owner->first, owner->second), 0);
      }
      EXPECT_EQ(::chown(scratch_.path().c_str(), owner->first, owner->second), 0);
    }
  }

  const ScratchDir& scratch() const { return scratch_; }

 private:
  ScratchDir scratch_;
};

std::optional<std::pair<uid_t, gid_t>> nobody() {
  const passwd* user = ::getpwnam("nobody");
  if (user == nullptr) return std::nullopt;
  return std::pair{user->pw_uid, user->pw_gid};
}

// Each program's dry run, in a game directory whose entries belong to `owner` (the runner's
// own where none is given), changes nothing there.
void expect_dry_runs_to_change_nothing(std::optional<std::pair<uid_t, gid_t>> owner) {
  const std::vector<std::vector<std::string>> runs = {
      {"gtbull", "--dry-run", "--html", "web/s.html", "--json", "web/s.json", "gtbull.cfg"},
      {"maint", "--dry-run", "--archive", "arch"},
      {"gtinit", "--dry-run"},
  };
  for (const std::vector<std::string>& words : runs) {
    SCOPED_TRACE(words.front());
    GameInScratch game(owner);
    const std::string directory = game.scratch().path();
    const auto before = snapshot(directory);

    const BinaryRun run =
        run_binary(program(words.front()), {words.begin() + 1, words.end()}, directory);

    EXPECT_EQ(run.status, 0) << run.output << run.error;
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(run.output.starts_with(words.front() + " --dry-run: no file was written."))
        << run.output;
    EXPECT_EQ(snapshot(directory), before);
  }
}

// As the tests' own user: root, in a directory of its own, stays root.
TEST(DryRunOnDisk, ChangesNothingAsTheTestsUser) { expect_dry_runs_to_change_nothing({}); }

TEST(DryRunOnDisk, ChangesNothingAsRootThatBecomesNobody) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: the programs change users only for root";
  const std::optional<std::pair<uid_t, gid_t>> owner = nobody();
  if (!owner) GTEST_SKIP() << "this system has no user nobody";
  expect_dry_runs_to_change_nothing(owner);
}

// Where the kernel's permissions refuse what the run would write, the dry run foresees it from
// the mode bits and ends as the run does: a file whose owner may not write it, and a new file
// in a folder that its owner may not write. Root is refused nothing by the bits, so root runs
// these as nobody.
TEST(DryRunOnDisk, EndsAsTheRunWhereThePermissionsRefuse) {
  std::optional<std::pair<uid_t, gid_t>> owner;
  if (::geteuid() == 0) {
    owner = nobody();
    if (!owner) GTEST_SKIP() << "root, and this system has no user nobody to run as";
  }
  struct Case {
    const char* what;
    std::vector<std::string> words;
    const char* name;  // made of the mode `mode`
    std::uint32_t mode;
    const char* location;
  };
  const Case cases[] = {
      {"a bulletin that its owner may not write",
       {"gtbull", "gtbull.cfg"},
       "bulletin.ans",
       0464,
       "0042:0000"},
      {"a new page in a folder that its owner may not write",
       {"gtbull", "--html", "web/new.html", "gtbull.cfg"},
       "web",
       0555,
       "0044:0000"},
      {"the archive copy in a folder that its owner may not write",
       {"maint", "--archive", "arch"},
       "arch",
       0555,
       "0051:0006"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameInScratch game(owner);
    const std::string directory = game.scratch().path();
    ASSERT_EQ(::chmod(game.scratch().file(c.name).c_str(), c.mode), 0);
    const std::vector<std::string> arguments(c.words.begin() + 1, c.words.end());
    std::vector<std::string> dry = arguments;
    dry.insert(dry.begin(), "--dry-run");
    const auto before = snapshot(directory);

    const BinaryRun dry_run = run_binary(program(c.words.front()), dry, directory);
    EXPECT_EQ(snapshot(directory), before);
    const BinaryRun run = run_binary(program(c.words.front()), arguments, directory);

    EXPECT_EQ(run.status, 75) << run.error;
    EXPECT_NE(run.output.find(c.location), std::string::npos) << run.output;
    EXPECT_NE(run.error.find("Permission denied"), std::string::npos) << run.error;
    EXPECT_EQ(dry_run.status, run.status);
    EXPECT_EQ(dry_run.output, run.output);
    EXPECT_EQ(dry_run.error, run.error);
  }
}

}  // namespace

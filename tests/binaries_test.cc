// The three programs as real processes on the real file system, against their runs over the
// in-memory system: the same exit status, the same standard output, the same files, and on POSIX
// the same standard error, the scratch directory in place of the game directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "support/binary_run.h"
#include "support/game_directory.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::DirectoryFiles;
using testing_support::GameDirectory;
using testing_support::kNotAFile;
using testing_support::ScratchDir;

// Builds the map that is compared with the in-memory directory's files. Only the top level is
// listed: whatever is not a regular file, such as a directory, becomes the marker kNotAFile, and
// its contents are not looked at.
DirectoryFiles snapshot(const ScratchDir& scratch) {
  DirectoryFiles entries;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    const std::string name = entry.path().filename().string();
    entries[name] = entry.is_regular_file() ? scratch.read(name) : kNotAFile;
  }
  return entries;
}

constexpr char kConfiguration[] = "a\r\nb\r\nc\r\nd\r\ne\r\nansi.txt\r\nplain.txt\r\n";
// A count, then three lines a player with the score last. Ann's 70 beats Bob's 40, so closing the
// period puts her in hiscore.dat in place of Old's 10.
constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

TEST(Binaries, RunAsTheyDoInProcess) {
  struct Case {
    const char* what;
    const app::ProgramInfo& (*program)();
    std::vector<std::string> arguments;
    DirectoryFiles files;
    // Written out by hand and checked against both runs, so two runs that go wrong in the same way
    // still fail.
    int status;
  };
  const Case cases[] = {
      {"gtbull writes its bulletins",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", kConfiguration}, {"player.dat", kRoster}},
       0},
      {"gtbull without its configuration", app::gtbull, {"cfg.txt"}, {}, 53},
      {"maint closes the period",
       app::maint,
       {},
       {{"hiscore.dat", kHighScores}, {"player.dat", kRoster}},
       0},
      {"maint without hiscore.dat", app::maint, {}, {{"player.dat", kRoster}}, 53},
      {"maint on a roster shorter than its count",
       app::maint,
       {},
       {{"hiscore.dat", kHighScores}, {"player.dat", "3\r\nBob\r\nx\r\n40\r\n"}},
       62},
      {"gtbull on a score too large",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", kConfiguration}, {"player.dat", "1\r\nBob\r\nx\r\n1E+99\r\n"}},
       6},
      {"gtinit in an empty directory", app::gtinit, {}, {}, 0},
      {"gtinit with a directory for hiscore.dat",
       app::gtinit,
       {},
       {{"hiscore.dat", kNotAFile}},
       75},
      {"--version", app::maint, {"--version"}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory game(c.files);
    const testing_support::ProgramRun expected = game.run(c.program(), c.arguments);
    EXPECT_EQ(expected.status, c.status);

    // A new directory for each case, or files of an earlier case would turn up in this one's
    // snapshot.
    ScratchDir scratch;
    for (const auto& [name, bytes] : c.files) {
      // The marker stands for a directory of that name and must not be written out as a file's
      // bytes.
      if (bytes == kNotAFile) {
        std::filesystem::create_directory(scratch.file(name));
      } else {
        scratch.write(name, bytes);
      }
    }
    const std::string binary = std::string(GT_BIN_DIR) + "/" + std::string(c.program().name);
    const testing_support::BinaryRun run =
        testing_support::run_binary(binary, c.arguments, scratch.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, testing_support::host_lines(expected.output));
    // Whole maps are compared: a file missing or left over on either side fails just as differing
    // bytes do.
    EXPECT_EQ(snapshot(scratch), game.files());
#ifndef _WIN32
    std::string error = expected.error;
    const std::string in_memory = std::string(GameDirectory::kPath) + "/";
    // The search resumes after the inserted path and its slash, so a scratch path that itself
    // contains the in-memory prefix is not replaced again without end. With a path of 8 characters
    // put in at 10, it goes on from 19.
    for (std::size_t at = error.find(in_memory); at != std::string::npos;
         at = error.find(in_memory, at + scratch.path().size() + 1)) {
      error.replace(at, in_memory.size(), scratch.path() + "/");
    }
    EXPECT_EQ(run.error, error);
#endif
  }
}

}  // namespace

// The built programs with an input that is a device: a roster or configuration that leads to
// /dev/zero would be read without end, one that leads to /dev/ptmx would block for ever (and its
// open alone makes a terminal pair). Each run ends at once with 75 and leaves the files as they
// were; a run that waited would hold the test until its time limit.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/scratch_dir.h"

namespace {

constexpr char kConfiguration[] = "a\r\nb\r\nc\r\nd\r\ne\r\nansi.txt\r\nplain.txt\r\n";
constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

TEST(DeviceInput, EndsAtOnceWith75) {
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    const char* link;  // the input that leads to the device
  };
  const Case cases[] = {
      {"maint", {}, "player.dat"},
      {"maint", {}, "hiscore.dat"},
      {"gtbull", {"cfg.txt"}, "player.dat"},
      {"gtbull", {"cfg.txt"}, "cfg.txt"},
  };
  for (const char* device : {"/dev/zero", "/dev/ptmx"}) {
    if (::access(device, R_OK) != 0) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.program) + " with " + c.link + " -> " + device);
      testing_support::ScratchDir scratch;
      scratch.write("cfg.txt", kConfiguration);
      scratch.write("player.dat", kRoster);
      scratch.write("hiscore.dat", kHighScores);
      std::filesystem::remove(scratch.file(c.link));
      std::filesystem::create_symlink(device, scratch.file(c.link));
      const testing_support::BinaryRun run = testing_support::run_binary(
          std::string(GT_BIN_DIR) + "/" + c.program, c.arguments, scratch.path());
      EXPECT_EQ(run.status, 75) << run.output;
      for (const auto& [name, bytes] :
           {std::pair{"cfg.txt", kConfiguration}, std::pair{"player.dat", kRoster},
            std::pair{"hiscore.dat", kHighScores}}) {
        if (std::string(name) != c.link) {
          EXPECT_EQ(scratch.read(name), bytes) << name;
        }
      }
      EXPECT_FALSE(std::filesystem::exists(scratch.file("ansi.txt")));
    }
  }
}

}  // namespace

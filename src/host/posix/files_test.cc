// What the file services' interface does over its implementations: the open for output, over
// the POSIX host's file services and the in-memory system.
#include "host/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/files_over_fake.h"

namespace host {
namespace {

using testing_support::bytes_of;

class FilesTest : public testing_support::FilesOverFake {};

// A file that the open creates is there, empty, from the open on, for the game to see: it is
// replaced like any other, so a run that dies while writing it leaves it empty, never half
// written.
TEST_F(FilesTest, FileCreatedAtTheOpenIsReplacedToo) {
  seam_.add_directory("/game");
  {
    PosixFiles killed_run(seam_);
    Handle handle = -1;
    ASSERT_EQ(killed_run.open_for_output("C:\\GAME\\HISCORE.DAT", &handle), HostError::kNone);
    const std::vector<std::uint8_t> data = bytes_of("line 1\r\n");
    std::size_t stored = 0;
    ASSERT_EQ(killed_run.write(handle, data.data(), data.size(), &stored), HostError::kNone);
    seam_.crash(CrashKind::kProcessKill);
  }
  EXPECT_EQ(seam_.contents("/game/hiscore.dat"), "");
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"hiscore.dat"});

  EXPECT_EQ(write_file("C:\\GAME\\HISCORE.DAT", {"line 1\r\n", "line 2\r\n"}), HostError::kNone);
  EXPECT_EQ(seam_.contents("/game/hiscore.dat"), "line 1\r\nline 2\r\n");
  EXPECT_TRUE(renamed());
}

// A file that was found is never reported missing because its temporary file was refused:
// open_for_output would then create it anew and cut what it holds.
TEST_F(FilesTest, RefusedTemporaryNeverCutsTheFileFound) {
  for (const bool unnamed : {true, false}) {
    FakeSeam seam;
    PosixFiles files(seam);
    seam.set_unnamed_files(unnamed);
    seam.add_file("/game/player.dat", "1\r\nAnn\r\nx\r\n40\r\n");
    seam.add_failure_rule([](const SeamRecord& r) {
      return r.call == SeamCall::kOpen && (r.flags & (kOpenCreate | kOpenUnnamed)) != 0 ? ENOENT
                                                                                        : 0;
    });
    Handle handle = -1;
    EXPECT_EQ(files.open_for_output("C:\\GAME\\PLAYER.DAT", &handle), HostError::kPathNotFound)
        << (unnamed ? "unnamed" : "named");
    EXPECT_EQ(seam.contents("/game/player.dat"), "1\r\nAnn\r\nx\r\n40\r\n");
    EXPECT_EQ(seam.open_file_descriptors(), 0u);
  }
}

}  // namespace
}  // namespace host

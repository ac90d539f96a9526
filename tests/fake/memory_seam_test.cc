// The memory seam's crashes: what each kind keeps of what was synced. What the memory seam shares
// with the kernel is checked against it in host/seam_contract_posix_test.cc.
#include "fake/memory_seam.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

// Writes `bytes` to a new file at `path`; with `sync`, fsyncs it before closing.
void write_file(MemorySeam& seam, const std::string& path, const std::string& bytes, bool sync) {
  int fd = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, path, kOpenWrite | kOpenCreate, 0644, &fd), 0);
  std::size_t written = 0;
  ASSERT_EQ(seam.write(fd, bytes.data(), bytes.size(), &written), 0);
  if (sync) {
    ASSERT_EQ(seam.fsync(fd), 0);
  }
  ASSERT_EQ(seam.close(fd), 0);
}

void sync_directory(MemorySeam& seam, const std::string& path) {
  int fd = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, path, kOpenRead | kOpenDirectory, 0, &fd), 0);
  ASSERT_EQ(seam.fsync(fd), 0);
  ASSERT_EQ(seam.close(fd), 0);
}

// The usual replacement, "new" renamed over "old", with or without each of its syncs; what each
// kind of crash then leaves at the old name and at the temporary one.
TEST(MemorySeamCrashTest, KeepsWhatWasSyncedAsEachKindOfCrashSays) {
  struct Case {
    const char* what;
    bool sync_file;
    bool sync_directory;
    CrashKind kind;
    std::optional<std::string> at_old_name;
    bool temporary_left;
  };
  const Case cases[] = {
      {"power loss undoes an unsynced rename", true, false, CrashKind::kPowerLoss, "old", false},
      {"power loss keeps a synced rename", true, true, CrashKind::kPowerLoss, "new", false},
      {"a synced rename of unsynced data leaves an empty file", false, true, CrashKind::kPowerLoss,
       "", false},
      {"kept names show unsynced data lost", false, false, CrashKind::kNamesKept, "", false},
      {"kept names with synced data", true, false, CrashKind::kNamesKept, "new", false},
      {"a killed process loses nothing", false, false, CrashKind::kProcessKill, "new", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySeam seam;
    seam.add_file("/d/f", "old");
    write_file(seam, "/d/.t", "new", c.sync_file);
    ASSERT_EQ(seam.rename(kWorkingDirectory, "/d/.t", kWorkingDirectory, "/d/f"), 0);
    if (c.sync_directory) {
      sync_directory(seam, "/d");
    }
    seam.crash(c.kind);
    EXPECT_EQ(seam.contents("/d/f"), c.at_old_name);
    EXPECT_EQ(seam.exists("/d/.t"), c.temporary_left);
    EXPECT_EQ(seam.status("/d/f")->links, 1u);
  }
}

TEST(MemorySeamCrashTest, PowerLossUndoesUnsyncedNamesAndData) {
  MemorySeam seam;
  seam.add_file("/d/kept", "synced");
  seam.add_file("/d/gone", "x");
  seam.add_file("/d/cut", "long contents");
  write_file(seam, "/d/new", "data", /*sync=*/true);  // its name is never synced
  ASSERT_EQ(seam.unlink(kWorkingDirectory, "/d/gone"), 0);
  int fd = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, "/d/cut", kOpenWrite, 0, &fd), 0);
  ASSERT_EQ(seam.truncate(fd, 4), 0);
  ASSERT_EQ(seam.open(kWorkingDirectory, "/d/kept", kOpenRead, 0, &fd), 0);
  seam.crash();
  EXPECT_EQ(seam.names_in("/d"), (std::vector<std::string>{"cut", "gone", "kept"}));
  EXPECT_EQ(seam.contents("/d/gone"), "x");
  EXPECT_EQ(seam.contents("/d/cut"), "long contents");
  EXPECT_EQ(seam.open_descriptors(), 0u);
  // What the crash left is durable now: a second crash changes nothing.
  seam.crash();
  EXPECT_EQ(seam.names_in("/d"), (std::vector<std::string>{"cut", "gone", "kept"}));
}

}  // namespace
}  // namespace host

// The fault layer over the memory seam: failures at a call, records of the mutations, a crash at a
// call.
#include "fake/fault_seam.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>

#include "fake/fake_seam.h"

namespace host {
namespace {

TEST(FaultSeamTest, CountdownFailsTheNthCallOnceOrFromThenOn) {
  FakeSeam seam;
  FileStatus status;
  seam.fail_nth_call(2, EIO);
  EXPECT_EQ(seam.lstat(kWorkingDirectory, "/", &status), 0);
  EXPECT_EQ(seam.lstat(kWorkingDirectory, "/", &status), EIO);
  EXPECT_EQ(seam.lstat(kWorkingDirectory, "/", &status), 0);
  seam.fail_nth_call(1, ENOSPC, /*persistent=*/true);
  EXPECT_EQ(seam.lstat(kWorkingDirectory, "/", &status), ENOSPC);
  EXPECT_EQ(seam.lstat(kWorkingDirectory, "/", &status), ENOSPC);
  seam.clear_failures();
  EXPECT_EQ(seam.lstat(kWorkingDirectory, "/", &status), 0);
  // Failed calls are recorded too: three around the countdown, two under the persistent failure
  // and one after clear_failures(). Index 1 is the second call, the one that got EIO.
  EXPECT_EQ(seam.records().size(), 6u);
  EXPECT_EQ(seam.records()[1].error, EIO);
}

TEST(FaultSeamTest, RecordsMutationsOnly) {
  FakeSeam seam;
  seam.add_file("/a", "x");
  int fd = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, "/a", kOpenRead, 0, &fd), 0);
  char buffer[4];
  std::size_t got = 0;
  EXPECT_EQ(seam.read(fd, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(seam.close(fd), 0);
  EXPECT_TRUE(seam.mutations().empty());
  ASSERT_EQ(seam.open(kWorkingDirectory, "/b", kOpenWrite | kOpenCreate, 0600, &fd), 0);
  EXPECT_EQ(seam.close(fd), 0);
  EXPECT_EQ(seam.rename(kWorkingDirectory, "/b", kWorkingDirectory, "/a"), 0);
  // The open that created /b and the rename count. The read, the closes and the open of an
  // existing file do not.
  ASSERT_EQ(seam.mutations().size(), 2u);
  EXPECT_EQ(seam.mutations()[1].call, SeamCall::kRename);
  // /a now names the empty file that was created as /b; its old contents "x" went with the
  // replaced name.
  EXPECT_EQ(seam.contents("/a"), "");
}

TEST(FaultSeamTest, CrashAtACallStopsTheSystemUntilRestart) {
  FakeSeam seam;
  seam.add_file("/f", "old");
  seam.crash_at_call(3);
  int fd = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, "/f", kOpenWrite, 0, &fd), 0);
  std::size_t written = 0;
  ASSERT_EQ(seam.write(fd, "new", 3, &written), 0);
  EXPECT_FALSE(seam.down());
  EXPECT_EQ(seam.fsync(fd), EIO);  // the third call never happens
  EXPECT_TRUE(seam.down());
  // The write succeeded but no fsync followed it, so the default power loss puts back the bytes
  // that add_file() had made durable.
  EXPECT_EQ(seam.contents("/f"), "old");
  EXPECT_EQ(seam.unlink(kWorkingDirectory, "/f"), EIO);
  // While the system is down, a close is not passed on below; the crash itself has already dropped
  // the descriptor.
  EXPECT_EQ(seam.close(fd), EIO);
  EXPECT_TRUE(seam.exists("/f"));
  seam.restart();
  EXPECT_FALSE(seam.down());
  FileStatus status;
  EXPECT_EQ(seam.lstat(kWorkingDirectory, "/f", &status), 0);
  // The crash emptied the descriptor table and reopened only 0 to 2, which this count leaves out.
  EXPECT_EQ(seam.open_descriptors(), 0u);
}

}  // namespace
}  // namespace host

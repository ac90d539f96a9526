// The in-memory system behaves like POSIX where the host services depend on it.
#include "host/testing/seam_fake.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace host {
namespace {

TEST(FakeSeamTest, CountdownFailsTheNthCallOnceOrFromThenOn) {
  FakeSeam seam;
  FileStatus status;
  seam.fail_nth_call(2, EIO);
  EXPECT_EQ(seam.lstat("/", &status), 0);
  EXPECT_EQ(seam.lstat("/", &status), EIO);
  EXPECT_EQ(seam.lstat("/", &status), 0);
  seam.fail_nth_call(1, ENOSPC, /*persistent=*/true);
  EXPECT_EQ(seam.lstat("/", &status), ENOSPC);
  EXPECT_EQ(seam.lstat("/", &status), ENOSPC);
  seam.clear_failures();
  EXPECT_EQ(seam.lstat("/", &status), 0);
  EXPECT_EQ(seam.records().size(), 6u);
  EXPECT_EQ(seam.records()[1].error, EIO);
}

TEST(FakeSeamTest, RecordsMutationsOnly) {
  FakeSeam seam;
  seam.add_file("/a", "x");
  int fd = -1;
  ASSERT_EQ(seam.open("/a", kOpenRead, 0, &fd), 0);
  char buffer[4];
  std::size_t got = 0;
  EXPECT_EQ(seam.read(fd, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(seam.close(fd), 0);
  EXPECT_TRUE(seam.mutations().empty());
  ASSERT_EQ(seam.open("/b", kOpenWrite | kOpenCreate, 0600, &fd), 0);
  EXPECT_EQ(seam.close(fd), 0);
  EXPECT_EQ(seam.rename("/b", "/a"), 0);
  ASSERT_EQ(seam.mutations().size(), 2u);
  EXPECT_EQ(seam.mutations()[1].call, SeamCall::kRename);
  EXPECT_EQ(seam.contents("/a"), "");
}

TEST(FakeSeamTest, LinksAndDirectoriesActLikePosix) {
  FakeSeam seam;
  seam.add_file("/d/f", "data");
  seam.add_hard_link("/d/f", "/d/g");
  seam.add_symbolic_link("/l", "d/f");
  seam.add_symbolic_link("/loop", "loop");
  EXPECT_EQ(seam.status("/d/f")->links, 2u);
  int fd = -1;
  EXPECT_EQ(seam.open("/d", kOpenWrite, 0, &fd), EISDIR);
  EXPECT_EQ(seam.open("/d/f/x", kOpenRead, 0, &fd), ENOTDIR);
  EXPECT_EQ(seam.open("/loop", kOpenRead, 0, &fd), ELOOP);
  EXPECT_EQ(seam.open("/l", kOpenCreate | kOpenExclusive | kOpenWrite, 0600, &fd), EEXIST);
  ASSERT_EQ(seam.open("/l", kOpenRead, 0, &fd), 0);
  FileStatus status;
  EXPECT_EQ(seam.fstat(fd, &status), 0);
  EXPECT_EQ(status.size, 4u);
  seam.close(fd);
  EXPECT_EQ(seam.unlink("/d/g"), 0);
  EXPECT_EQ(seam.status("/d/f")->links, 1u);
  EXPECT_EQ(seam.unlink("/d"), EISDIR);
}

TEST(FakeSeamTest, TerminalAndSignalState) {
  FakeSeam seam;
  EXPECT_FALSE(seam.isatty(0));
  seam.set_terminal(0, true);
  seam.queue_keys("xy");
  EXPECT_EQ(seam.flush_terminal_input(0), 0);
  EXPECT_EQ(seam.read_key_without_echo(0), 0);
  EXPECT_EQ(seam.terminal_input_flushes(), 1);
  EXPECT_EQ(seam.keys_read(), 1);
  std::size_t written = 0;
  EXPECT_EQ(seam.write(1, "out", 3, &written), 0);
  EXPECT_EQ(seam.standard_output(), "out");
  seam.sleep_milliseconds(250);
  EXPECT_EQ(seam.sleeps(), std::vector<int>{250});
  seam.ignore_interrupt();
  EXPECT_TRUE(seam.interrupt_ignored());
  seam.restore_interrupt();
  EXPECT_FALSE(seam.interrupt_ignored());
}

}  // namespace
}  // namespace host

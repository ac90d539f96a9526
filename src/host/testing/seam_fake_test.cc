// The in-memory system's own means: failures, records, terminal state and crashes. What it shares
// with the kernel is checked against it in host/seam_contract_test.cc.
#include "host/testing/seam_fake.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

// The countdown starts at the call to fail_nth_call: with 2, the next lstat succeeds, the one
// after fails, and the failure is then spent, so the third succeeds again.
TEST(FakeSeamTest, CountdownFailsTheNthCallOnceOrFromThenOn) {
  FakeSeam seam;
  FileStatus status;
  seam.fail_nth_call(2, EIO);
  EXPECT_EQ(seam.lstat("/", &status), 0);
  EXPECT_EQ(seam.lstat("/", &status), EIO);
  EXPECT_EQ(seam.lstat("/", &status), 0);
  // A persistent failure is not spent by the call it hits: from the first call on, calls fail
  // until clear_failures.
  seam.fail_nth_call(1, ENOSPC, /*persistent=*/true);
  EXPECT_EQ(seam.lstat("/", &status), ENOSPC);
  EXPECT_EQ(seam.lstat("/", &status), ENOSPC);
  seam.clear_failures();
  EXPECT_EQ(seam.lstat("/", &status), 0);
  // Failed calls are recorded along with successful ones: 3 + 2 + 1 lstat calls make six records,
  // and index 1 is the one that the countdown failed.
  EXPECT_EQ(seam.records().size(), 6u);
  EXPECT_EQ(seam.records()[1].error, EIO);
}

// A call counts as a mutation when it moves the memory seam's change count, so opening for
// reading, reading and closing leave the list empty. The add_file call goes around the fault layer
// and isn't recorded either.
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
  // This open creates "/b" and so is the first mutation; the close adds none, which puts the
  // rename at index 1.
  ASSERT_EQ(seam.open("/b", kOpenWrite | kOpenCreate, 0600, &fd), 0);
  EXPECT_EQ(seam.close(fd), 0);
  EXPECT_EQ(seam.rename("/b", "/a"), 0);
  ASSERT_EQ(seam.mutations().size(), 2u);
  EXPECT_EQ(seam.mutations()[1].call, SeamCall::kRename);
  // Nothing was written to "/b", so the empty contents show that the rename replaced the file
  // holding "x".
  EXPECT_EQ(seam.contents("/a"), "");
}

TEST(FakeSeamTest, TerminalAndSignalState) {
  FakeSeam seam;
  // Descriptor 0 is open from the start, but isatty answers from the process state, which
  // set_terminal changes.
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

// Writes `bytes` to a new file at `path`; with `sync`, fsyncs it before closing.
void write_file(FakeSeam& seam, const std::string& path, const std::string& bytes, bool sync) {
  // A failed ASSERT returns from this helper only; the calling test goes on.
  int fd = -1;
  ASSERT_EQ(seam.open(path, kOpenWrite | kOpenCreate | kOpenTruncate, 0644, &fd), 0);
  std::size_t written = 0;
  ASSERT_EQ(seam.write(fd, bytes.data(), bytes.size(), &written), 0);
  if (sync) {
    // This makes the contents durable but not the name, which needs sync_directory on the parent.
    ASSERT_EQ(seam.fsync(fd), 0);
  }
  ASSERT_EQ(seam.close(fd), 0);
}

void sync_directory(FakeSeam& seam, const std::string& path) {
  int fd = -1;
  ASSERT_EQ(seam.open(path, kOpenRead | kOpenDirectory, 0, &fd), 0);
  ASSERT_EQ(seam.fsync(fd), 0);
  ASSERT_EQ(seam.close(fd), 0);
}

// The usual replacement, "new" renamed over "old", with or without each of its syncs; what each
// kind of crash then leaves at the old name and at the temporary one.
TEST(FakeSeamCrashTest, KeepsWhatWasSyncedAsEachKindOfCrashSays) {
  // at_old_name is what "/d/f" must hold after the crash. temporary_left is false throughout:
  // either the rename stands and has moved "/d/.t" away, or it is undone along with the creation
  // of that name, which was never synced.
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
    FakeSeam seam;
    // Files added in the set-up are durable at once, so "old" is what a power loss can fall back
    // to.
    seam.add_file("/d/f", "old");
    write_file(seam, "/d/.t", "new", c.sync_file);
    ASSERT_EQ(seam.rename("/d/.t", "/d/f"), 0);
    if (c.sync_directory) {
      // One sync after the rename covers both names, since they share a directory. Without
      // sync_file it makes durable a name whose file has no synced contents, hence the empty
      // string in the third case.
      sync_directory(seam, "/d");
    }
    seam.crash(c.kind);
    EXPECT_EQ(seam.contents("/d/f"), c.at_old_name);
    EXPECT_EQ(seam.exists("/d/.t"), c.temporary_left);
    // Whichever file is left at "/d/f", the link count must agree with the one name that reaches
    // it.
    EXPECT_EQ(seam.status("/d/f")->links, 1u);
  }
}

TEST(FakeSeamCrashTest, PowerLossUndoesUnsyncedNamesAndData) {
  FakeSeam seam;
  seam.add_file("/d/kept", "synced");
  seam.add_file("/d/gone", "x");
  seam.add_file("/d/cut", "long contents");
  // After the crash no name reaches this file, so it is dropped although its data was synced.
  write_file(seam, "/d/new", "data", /*sync=*/true);  // its name is never synced
  ASSERT_EQ(seam.unlink("/d/gone"), 0);
  int fd = -1;
  ASSERT_EQ(seam.open("/d/cut", kOpenWrite, 0, &fd), 0);
  // This cuts the current contents to "long", but without an fsync the durable contents stay
  // whole.
  ASSERT_EQ(seam.truncate(fd, 4), 0);
  // Reusing fd leaves the descriptor on "/d/cut" open too, so the crash has two descriptors to
  // close.
  ASSERT_EQ(seam.open("/d/kept", kOpenRead, 0, &fd), 0);
  seam.crash();
  EXPECT_EQ(seam.names_in("/d"), (std::vector<std::string>{"cut", "gone", "kept"}));
  EXPECT_EQ(seam.contents("/d/gone"), "x");
  EXPECT_EQ(seam.contents("/d/cut"), "long contents");
  EXPECT_EQ(seam.open_descriptors(), 0u);
  // What the crash left is durable now: a second crash changes nothing.
  seam.crash();
  EXPECT_EQ(seam.names_in("/d"), (std::vector<std::string>{"cut", "gone", "kept"}));
}

TEST(FakeSeamCrashTest, CrashAtACallStopsTheSystemUntilRestart) {
  FakeSeam seam;
  seam.add_file("/f", "old");
  // The set-up call above isn't counted: open is call 1, write is call 2 and fsync is call 3.
  seam.crash_at_call(3);
  int fd = -1;
  ASSERT_EQ(seam.open("/f", kOpenWrite | kOpenTruncate, 0, &fd), 0);
  std::size_t written = 0;
  ASSERT_EQ(seam.write(fd, "new", 3, &written), 0);
  EXPECT_FALSE(seam.down());
  EXPECT_EQ(seam.fsync(fd), EIO);  // the third call never happens
  EXPECT_TRUE(seam.down());
  // The truncation and the write changed only the current state, and the fsync that would have
  // made them durable never ran, so the crash brings "old" back.
  EXPECT_EQ(seam.contents("/f"), "old");
  // While the system is down, seam calls fail with EIO and have no effect, but contents and exists
  // still work because they go straight to the memory seam.
  EXPECT_EQ(seam.unlink("/f"), EIO);
  EXPECT_EQ(seam.close(fd), EIO);
  EXPECT_TRUE(seam.exists("/f"));
  seam.restart();
  EXPECT_FALSE(seam.down());
  FileStatus status;
  EXPECT_EQ(seam.lstat("/f", &status), 0);
  // The crash closed the descriptor, not the failed close, so restart brings the system up with
  // none left over.
  EXPECT_EQ(seam.open_descriptors(), 0u);
}

}  // namespace
}  // namespace host

// The standard streams, the terminal and the signals of the process around the in-memory system,
// through its seam.
#include "fake/fake_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake/fake_seam.h"

namespace host {
namespace {

TEST(FakeProcessTest, TerminalAndSignalState) {
  FakeSeam seam;
  EXPECT_FALSE(seam.is_terminal(kStandardInput));
  seam.set_terminal(kStandardInput, true);
  seam.queue_keys("xy");
  EXPECT_EQ(seam.flush_terminal_input(kStandardInput), 0);
  EXPECT_EQ(seam.read_key_without_echo(kStandardInput), 0);
  EXPECT_EQ(seam.terminal_input_flushes(), 1);
  EXPECT_EQ(seam.keys_read(), 1);
  seam.sleep_milliseconds(250);
  EXPECT_EQ(seam.sleeps(), std::vector<int>{250});
  seam.ignore_interrupt();
  EXPECT_TRUE(seam.interrupt_ignored());
  seam.restore_interrupt();
  EXPECT_FALSE(seam.interrupt_ignored());
}

// The standard streams of the process seam and descriptors 1 and 2 of the file system lead to the
// same output; a closed stream takes nothing more until a crash starts the process anew.
TEST(FakeProcessTest, StandardStreams) {
  FakeSeam seam;
  std::size_t written = 0;
  EXPECT_EQ(seam.write_standard(kStandardOutput, "out", 3, &written), 0);
  EXPECT_EQ(seam.write(1, "put", 3, &written), 0);
  EXPECT_EQ(seam.write_standard(kStandardError, "err", 3, &written), 0);
  EXPECT_EQ(seam.standard_output(), "output");
  EXPECT_EQ(seam.standard_error(), "err");
  EXPECT_EQ(seam.write_standard(kStandardInput, "in", 2, &written), EBADF);
  EXPECT_EQ(seam.close_standard(kStandardOutput), 0);
  EXPECT_EQ(seam.write_standard(kStandardOutput, "more", 4, &written), EBADF);
  EXPECT_EQ(seam.close_standard(kStandardOutput), EBADF);
  seam.crash();
  EXPECT_EQ(seam.write_standard(kStandardOutput, "again", 5, &written), 0);
  EXPECT_EQ(seam.standard_output(), "outputagain");
}

}  // namespace
}  // namespace host

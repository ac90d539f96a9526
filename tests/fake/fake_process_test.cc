// The terminal and the signals of the process around the in-memory system, through the seam.
#include "fake/fake_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_seam.h"

namespace host {
namespace {

TEST(FakeProcessTest, TerminalAndSignalState) {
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

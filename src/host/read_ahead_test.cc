// The read-ahead of a disk file, through the host file services over the in-memory system.
#include "host/read_ahead.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/files_over_fake.h"

namespace host {
namespace {

class ReadAheadTest : public testing_support::FilesOverFake {};

// The read-ahead takes the room of the file as it was opened; a file that the game lengthens
// while it is read is still read to its new end, past that room and past a large block.
TEST_F(ReadAheadTest, FileLengthenedWhileReadIsReadToItsEnd) {
  const std::size_t sizes_at_open[] = {0, 100, 4096};
  for (const std::size_t size_at_open : sizes_at_open) {
    const std::string opened(size_at_open, 'o');
    const std::string lengthened = opened + std::string(70'000, 'n') + "end";
    seam_.add_file("/game/player.dat", opened);
    Handle handle = -1;
    ASSERT_EQ(files_.open_for_reading("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
    std::string text;
    std::uint8_t block[512];
    std::size_t got = 0;
    ASSERT_EQ(files_.read(handle, block, 10, &got), HostError::kNone);
    text.append(block, block + got);
    seam_.write_in_place("/game/player.dat", lengthened);
    do {
      ASSERT_EQ(files_.read(handle, block, sizeof block, &got), HostError::kNone);
      text.append(block, block + got);
    } while (got != 0);
    EXPECT_EQ(text, lengthened) << size_at_open;
    files_.close(handle);
  }
}

}  // namespace
}  // namespace host

// The read-ahead of a disk file: large blocks read ahead of the small ones the channels ask for,
// as a disk cache would, so that each small block costs no call of the system.
#ifndef HOST_READ_AHEAD_H_
#define HOST_READ_AHEAD_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace host {

class ReadAhead {
 public:
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  static constexpr std::size_t kPageBytes = 4096;

  // Sizes the room for a file of `file_size` bytes, as it stood when it was opened: a small file
  // takes the pages it fills, not a whole large block, so that reading it neither grows nor
  // shrinks the heap. A file that has grown since is still read to its end, a room at a time.
  // Only before the first take.
  void size_for(std::uint64_t file_size) {
    if (bytes_) return;
    const std::uint64_t wanted =
        std::max<std::uint64_t>(std::min<std::uint64_t>(file_size, kBlockBytes), 1);
    room_ = static_cast<std::size_t>((wanted + kPageBytes - 1) / kPageBytes * kPageBytes);
  }

  // Copies up to `size` of the bytes read ahead into `buffer`; when none are left, first reads
  // the next block with `read_block(data, size, &filled)`, which returns true when the read
  // worked. False when it failed: then nothing is copied. The room for the block is taken once
  // and left uninitialized, so that only the pages the file fills are ever touched.
  template <typename ReadBlock>
  bool take(std::uint8_t* buffer, std::size_t size, std::size_t* got, ReadBlock read_block) {
    *got = 0;
    if (position_ == filled_) {
      if (!bytes_) bytes_.reset(new std::uint8_t[room_]);
      position_ = 0;
      filled_ = 0;
      std::size_t filled = 0;
      if (!read_block(bytes_.get(), room_, &filled)) return false;
      filled_ = filled;
    }
    *got = std::min(size, filled_ - position_);
    std::memcpy(buffer, bytes_.get() + position_, *got);
    position_ += *got;
    return true;
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t room_ = kBlockBytes;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
};

}  // namespace host

#endif  // HOST_READ_AHEAD_H_

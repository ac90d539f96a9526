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

  // Copies up to `size` of the bytes read ahead into `buffer`; when none are left, first reads
  // the next large block with `read_block(data, size, &filled)`, which returns true when the
  // read worked. False when it failed: then nothing is copied. The room for the block is taken
  // once and left uninitialized, so that only the pages the file fills are ever touched.
  template <typename ReadBlock>
  bool take(std::uint8_t* buffer, std::size_t size, std::size_t* got, ReadBlock read_block) {
    *got = 0;
    if (position_ == filled_) {
      if (!bytes_) bytes_.reset(new std::uint8_t[kBlockBytes]);
      position_ = 0;
      filled_ = 0;
      std::size_t filled = 0;
      if (!read_block(bytes_.get(), kBlockBytes, &filled)) return false;
      filled_ = filled;
    }
    *got = std::min(size, filled_ - position_);
    std::memcpy(buffer, bytes_.get() + position_, *got);
    position_ += *got;
    return true;
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
};

}  // namespace host

#endif  // HOST_READ_AHEAD_H_

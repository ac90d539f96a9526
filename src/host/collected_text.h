// A regular file written in place, as both systems write one: its writes are collected, and go
// into the file at the close, all at once, so that the file is either as it was or holds the new
// text (a full disk fails before the old text is touched).
#ifndef HOST_COLLECTED_TEXT_H_
#define HOST_COLLECTED_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// The writes to a file since its open: every write ends where the next begins, so the text is the
// file from its start.
class CollectedText {
 public:
  // Takes a write of `size` bytes, all of them; a write of none asks for the file to end where
  // the text ends.
  void take(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
      cut_ = true;
    } else {
      text_.append(reinterpret_cast<const char*>(data), size);
    }
  }

  const std::string& text() const { return text_; }
  // The file's length once the text is in: the text's where it was cut, else the longer of the
  // text and the file.
  std::uint64_t length_over(std::uint64_t old_length) const {
    if (cut_ || text_.size() > old_length) return text_.size();
    return old_length;
  }

 private:
  std::string text_;
  bool cut_ = false;
};

// The calls that put collected text into a file, as one system makes them on the open file; each
// returns 0 or that system's failure code (an errno, a Win32 error).
class InPlaceFile {
 public:
  virtual ~InPlaceFile() = default;
  virtual std::uint32_t size(std::uint64_t* length) = 0;
  // Reserves room on the disk for the file to hold `length` bytes, its size unchanged;
  // *unsupported, and 0, where the file system cannot reserve.
  virtual std::uint32_t reserve(std::uint64_t length, bool* unsupported) = 0;
  // Writes all `size` bytes at `offset`: a write that stores nothing finds the disk full.
  virtual std::uint32_t write_at(const char* data, std::size_t size, std::uint64_t offset) = 0;
  virtual std::uint32_t cut(std::uint64_t length) = 0;
  // Puts what was written on the disk.
  virtual std::uint32_t sync() = 0;
};

// Puts `collected` into `file`: room for a longer text first, so that a full disk fails while the
// old text is whole (where the file system cannot reserve room, the part beyond the old text is
// written first, and cut off again when it does not fit or the text cannot follow it); then the
// text over the old from the start, the cut to the new length and the sync. 0 or the first
// failure's code.
std::uint32_t put_collected_text(const CollectedText& collected, InPlaceFile& file);

}  // namespace host

#endif  // HOST_COLLECTED_TEXT_H_

#include "host/collected_text.h"

namespace host {

std::uint32_t put_collected_text(const CollectedText& collected, InPlaceFile& file) {
  std::uint64_t old_length = 0;
  if (const std::uint32_t error = file.size(&old_length)) return error;
  const std::string& text = collected.text();
  const std::uint64_t length = collected.length_over(old_length);
  bool lengthened = false;  // the part beyond the old text went in ahead
  if (length > old_length) {
    bool unsupported = false;
    if (const std::uint32_t error = file.reserve(length, &unsupported)) return error;
    if (unsupported) {
      const std::size_t kept = static_cast<std::size_t>(old_length);
      if (const std::uint32_t error =
              file.write_at(text.data() + kept, text.size() - kept, old_length)) {
        file.cut(old_length);
        return error;
      }
      lengthened = true;
    }
  }
  if (const std::uint32_t error = file.write_at(text.data(), text.size(), 0)) {
    // A write that failed before it stored anything leaves the old text, which the part ahead
    // must not follow.
    if (lengthened) file.cut(old_length);
    return error;
  }
  if (length < old_length) {
    if (const std::uint32_t error = file.cut(length)) return error;
  }
  return file.sync();
}

}  // namespace host

/*
 * Builds the 8.3 form in one pass over the bytes, counting name and extension bytes separately and
 * giving up at the first byte or dot that rules the form out.
 */
#include "host/short_name.h"

#include <cstddef>

#include "host/ascii.h"

namespace host {

namespace {

constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kExtensionBytes = 3;
constexpr std::string_view kForbiddenBytes = "\"+,:;<=>[]|";

}  // namespace

// The parameter is unsigned because bytes from 80h up could be negative as char and would then
// count as below 20h.
bool is_forbidden_name_byte(unsigned char byte) {
  return byte < 0x20 || kForbiddenBytes.find(static_cast<char>(byte)) != std::string_view::npos;
}

std::optional<std::string> short_name_form(std::string_view component) {
  std::string form;
  std::size_t name_bytes = 0;
  std::size_t extension_bytes = 0;
  bool in_extension = false;
  for (std::size_t i = 0; i < component.size(); ++i) {
    const char byte = component[i];
    if (is_forbidden_name_byte(static_cast<unsigned char>(byte))) return std::nullopt;
    if (byte == '.') {
      if (i == 0 || in_extension) return std::nullopt;
      form += '.';
      in_extension = true;
      continue;
    }
    if (!in_extension && name_bytes == kNameBytes) {
      form += '.';
      in_extension = true;
    }
    if (in_extension) {
      // Surplus bytes are skipped without ending the loop, so they are still checked: "a.text;" is
      // refused for its last byte.
      if (extension_bytes == kExtensionBytes) continue;
      ++extension_bytes;
    } else {
      ++name_bytes;
    }
    form += upper_case(byte);
  }
  return form;
}

}  // namespace host

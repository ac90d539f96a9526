#include "frame/command_tail.h"

#include "host/ascii.h"

namespace frame {

std::string typed_command_tail(std::string_view raw) {
  const std::size_t start = raw.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view text = raw.substr(start);
  // The host ends the tail with a CR; a NUL ends it as well.
  return std::string(text.substr(0, text.find_first_of(std::string_view("\r\0", 2))));
}

std::string shape_command_tail(std::string_view raw) {
  return host::upper_case(typed_command_tail(raw));
}

}  // namespace frame

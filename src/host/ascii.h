// Case of ASCII letters: only a to z and A to Z change, never a byte 80h or above, which has no
// case without a character set and none is assumed.
#ifndef HOST_ASCII_H_
#define HOST_ASCII_H_

#include <string>
#include <string_view>

namespace host {

constexpr char upper_case(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

constexpr char lower_case(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

inline std::string upper_case(std::string_view text) {
  std::string result(text);
  for (char& byte : result) byte = upper_case(byte);
  return result;
}

inline std::string lower_case(std::string_view text) {
  std::string result(text);
  for (char& byte : result) byte = lower_case(byte);
  return result;
}

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_case(a[i]) != lower_case(b[i])) return false;
  }
  return true;
}

}  // namespace host

#endif  // HOST_ASCII_H_

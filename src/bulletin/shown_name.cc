/*
 * Cuts a name to the column width, then masks its control bytes in place.
 */
#include "bulletin/shown_name.h"

namespace bulletin {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr char kStandIn = '?';

}  // namespace

std::string shown_name(std::string_view name) {
  std::string shown(name.substr(0, kNameColumns));
  for (char& byte : shown) {
    // Where char is signed, bytes from 80h on would otherwise compare as negative and be masked
    // too.
    const auto value = static_cast<unsigned char>(byte);
    if (value < kFirstPrintable || value == kDelete) byte = kStandIn;
  }
  return shown;
}

}  // namespace bulletin

// The path rules: how every path a program opens becomes the host path that the host receives.
// The result is absolute (drive, ":", directories, name), each component in 8.3 form, a to z
// upper-cased, at most 129 bytes.
#ifndef TEXTIO_PATH_RULES_H_
#define TEXTIO_PATH_RULES_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frame/error_number.h"

namespace textio {

inline constexpr std::size_t kMaxHostPathBytes = 129;

// Where a relative path starts: the current drive, and the current directory of a drive as the
// host gives it (no leading "\", "" for the root), empty when the host does not know the drive.
struct StartingPoint {
  char current_drive = 'C';
  std::function<std::optional<std::string>(char drive)> current_directory;
};

// The host path, or the rule it broke: kBadFileName (a forbidden byte, a bad dot, a climb above
// the root, more than 129 bytes, "*" or "?" in the last component) or kDeviceUnavailable (a
// relative path on a drive that the host does not know).
struct HostPath {
  std::string path;
  frame::ErrorNumber error = frame::ErrorNumber::kNone;
};

HostPath make_host_path(std::string_view path, const StartingPoint& start);

// True when the path names one of the reserved devices ("LPT1:", "scrn:x"), which no program
// can open.
bool names_reserved_device(std::string_view path);

}  // namespace textio

#endif  // TEXTIO_PATH_RULES_H_

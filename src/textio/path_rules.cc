/*
 * Turns a path into an absolute host path in one pass from left to right. make_host_path picks the
 * drive, starts the builder at the root or in the drive's current directory, then feeds it one
 * component at a time until one has no separator after it. The builder keeps the text and the
 * offsets of its components in step, and the first error ends the work with an empty path.
 * names_reserved_device is a separate test that make_host_path does not call.
 */
#include "textio/path_rules.h"

#include <array>
#include <vector>

#include "host/ascii.h"
#include "host/short_name.h"

namespace textio {

namespace {

using frame::ErrorNumber;

constexpr std::array<std::string_view, 9> kReservedDevices = {
    "KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"};

bool is_separator(char byte) { return byte == '\\' || byte == '/'; }

bool holds_wildcard(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

// Builds the host path left to right. `component_starts` remembers where each component begins,
// so that ".." can drop the component before it; nothing can climb above the drive's root.
class HostPathBuilder {
 public:
  explicit HostPathBuilder(char drive) {
    path_ += host::upper_case(drive);
    path_ += ':';
  }

  bool append_root(char separator) { return append(std::string_view(&separator, 1)); }

  // The current directory enters as the host gives it; its components can be climbed out of.
  bool append_current_directory(std::string_view directory) {
    if (!append("\\")) return false;
    std::size_t begin = 0;
    while (begin < directory.size()) {
      std::size_t end = directory.find('\\', begin);
      if (end == std::string_view::npos) end = directory.size();
      component_starts_.push_back(path_.size());
      // Each component goes in with its separator, so cutting at its start drops both. For
      // "home\Bob" on C the starts are 3 and 8, and a later ".." cuts back to "C:\home\".
      if (!append(directory.substr(begin, end - begin + (end < directory.size() ? 1 : 0)))) {
        return false;
      }
      begin = end + 1;
    }
    // The root "C:\" already ends in a backslash; "C:\GAME" still needs one before the next
    // component.
    if (path_.back() != '\\') return append("\\");
    return true;
  }

  // One component of the path, followed by its separator (0 for the last component).
  ErrorNumber append_component(std::string_view component, char separator) {
    if (component == ".") return ErrorNumber::kNone;
    if (component == "..") {
      // No starts left means that the path stands at the root.
      if (component_starts_.empty()) return ErrorNumber::kBadFileName;
      path_.resize(component_starts_.back());
      component_starts_.pop_back();
      return ErrorNumber::kNone;
    }
    const std::optional<std::string> form = host::short_name_form(component);
    if (!form) return ErrorNumber::kBadFileName;
    component_starts_.push_back(path_.size());
    if (!append(*form)) return ErrorNumber::kBadFileName;
    if (separator != 0 && !append(std::string_view(&separator, 1))) {
      return ErrorNumber::kBadFileName;
    }
    return ErrorNumber::kNone;
  }

  std::string take() { return std::move(path_); }

 private:
  // The bytes go in before the check, so after false the path is too long and the caller must give
  // up. Since every step is checked, a later ".." cannot rescue a path that was too long on the
  // way.
  bool append(std::string_view bytes) {
    path_ += bytes;
    return path_.size() <= kMaxHostPathBytes;
  }

  std::string path_;
  std::vector<std::size_t> component_starts_;
};

}  // namespace

bool names_reserved_device(std::string_view path) {
  // Four name bytes and the colon make five, so "CON:" is too short to match.
  if (path.size() < 5 || path[4] != ':') return false;
  for (std::string_view device : kReservedDevices) {
    if (host::equal_ignoring_case(path.substr(0, 4), device)) return true;
  }
  return false;
}

HostPath make_host_path(std::string_view path, const StartingPoint& start) {
  char drive = start.current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    drive = path[0];
    path.remove_prefix(2);
  }
  HostPathBuilder builder(drive);

  if (path.empty() || !is_separator(path.front())) {
    const std::optional<std::string> directory =
        start.current_directory ? start.current_directory(host::upper_case(drive)) : std::nullopt;
    if (!directory) return {{}, ErrorNumber::kDeviceUnavailable};
    if (!builder.append_current_directory(*directory)) return {{}, ErrorNumber::kBadFileName};
  } else {
    if (!builder.append_root(path.front())) return {{}, ErrorNumber::kBadFileName};
    path.remove_prefix(1);
  }

  std::string_view last_component;
  while (true) {
    std::size_t end = 0;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view component = path.substr(0, end);
    const char separator = end < path.size() ? path[end] : 0;
    const ErrorNumber error = builder.append_component(component, separator);
    if (error != ErrorNumber::kNone) return {{}, error};
    // The last component may be empty, as after a trailing separator, and still passes through
    // append_component.
    if (separator == 0) {
      last_component = component;
      break;
    }
    path.remove_prefix(end + 1);
  }
  // Only the last component is tested: "*\x.txt" passes and "*.txt" fails.
  if (holds_wildcard(last_component)) return {{}, ErrorNumber::kBadFileName};
  return {builder.take(), ErrorNumber::kNone};
}

}  // namespace textio

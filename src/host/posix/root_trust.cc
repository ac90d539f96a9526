/*
 * Judges owners and mode bits already read, without any system call, and gives the first reason
 * found to refuse, or nothing.
 */
#include "host/posix/root_trust.h"

namespace host {

namespace {

constexpr std::uint32_t kRoot = 0;
// Mode 0755 passes, 0775 does not.
constexpr std::uint32_t kGroupOrOtherWrite = 0022;
constexpr std::uint32_t kOtherWrite = 0002;
constexpr std::uint32_t kSticky = 01000;

std::string owner_text(const FileStatus& status) {
  return "belongs to user " + std::to_string(status.owner) + ", not root";
}

}  // namespace

std::optional<std::string> root_distrust(const FileStatus& status) {
  // The owner comes first: whatever the mode, an owner can change it.
  if (status.owner != kRoot) return owner_text(status);
  if ((status.mode & kGroupOrOtherWrite) != 0) return std::string("is writable by group or others");
  return std::nullopt;
}

std::optional<std::string> link_distrust(const FileStatus& directory,
                                         const std::string& directory_path, const FileStatus& link,
                                         std::uint32_t user) {
  if (user == kRoot && link.owner != kRoot) return owner_text(link);
  // Both bits are needed: 01777 counts, 01755 and 0777 do not, and there a user other than root
  // may follow anyone's link.
  const bool open_sticky = (directory.mode & kSticky) != 0 && (directory.mode & kOtherWrite) != 0;
  if (open_sticky && link.owner != directory.owner && link.owner != user) {
    return "belongs to user " + std::to_string(link.owner) +
           ", who owns neither the sticky directory " + directory_path + " that everyone may " +
           "write nor this run";
  }
  return std::nullopt;
}

}  // namespace host

// Host file services on Windows, whose file system has DOS semantics of its own: drives with a
// current directory each, names found without regard to case and by their short names, NUL and
// CON, the read-only attribute. A host path goes to Win32 as it stands, its bytes taken in the OEM
// code page, made absolute by the system and given the \\?\ prefix so that a deep current
// directory is no limit.
//
// A path is named to the system once, as it is opened: its folder is opened and judged, and from
// then on the file is opened, replaced and removed by its name relative to the folder's handle,
// as the POSIX host works on descriptors. A replacement writes a temporary file in that folder
// that holds the old file's access list and attributes, and renames it over the old file in one
// step that replaces.
#ifndef HOST_WINDOWS_FILES_WINDOWS_H_
#define HOST_WINDOWS_FILES_WINDOWS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/files.h"

namespace host {

class Seam;
class Win32Calls;

// What a replacement makes of the refused create of its temporary file.
enum class TemporaryRefusal {
  kNameTaken,     // another name is tried
  kWriteInPlace,  // the directory takes no new file from this user
  kFails,         // the open fails, the old file untouched
};

// The consequence of the Win32 error `error` at the create of a temporary file; with kFails,
// *failure is the class that the open reports.
TemporaryRefusal temporary_refusal(std::uint32_t error, HostError* failure);

// The lock file of a directory's runs. The leading dot keeps it out of every DOS name.
inline constexpr const char* kDirectoryLockName = ".gt~lock";

class WindowsFiles final : public Files {
 public:
  // `seam` gives the random bytes of temporary names; every file call here goes to Win32, through
  // `calls` where a test gives its own.
  explicit WindowsFiles(Seam& seam);
  WindowsFiles(Seam& seam, Win32Calls& calls);
  ~WindowsFiles() override;

  char current_drive() const override;
  std::optional<std::string> current_directory(char drive) const override;
  HostError open_for_reading(std::string_view host_path, Handle* handle) override;
  // Windows has no rule of an owner that root would rely on: these trust what they open.
  HostError open_configuration_for_reading(std::string_view host_path, Handle* handle) override;
  HostError trust_working_directory() override;
  const FailureNote& last_failure() const override { return last_failure_; }
  HostError open_for_writing(std::string_view host_path, Handle* handle) override;
  HostError open_for_output(std::string_view host_path, Handle* handle) override;
  // The folder found and judged, the file opened for writing and let go: a missing folder, a
  // directory, a read-only file, a file this user may not write or that another program holds
  // without sharing. Windows has no rule of root's to judge, and nothing is kept for the open,
  // which finds the file again. A folder's refusal of a new file is met by the creation alone.
  HostError check_output(std::string_view host_path) override;
  HostError read(Handle handle, std::uint8_t* buffer, std::size_t size, std::size_t* got) override;
  HostError write(Handle handle, const std::uint8_t* data, std::size_t size,
                  std::size_t* stored) override;
  HostError device_information(Handle handle, bool* character_device) override;
  HostError set_raw_mode(Handle handle) override;
  HostError close(Handle handle) override;
  // A replacement here is put in place by its close, with nothing left to settle.
  HostError close_for_settling(Handle handle) override { return close(handle); }
  HostError settle_replacements(bool) override { return HostError::kNone; }
  HostError identify(Handle handle, FileIdentity* identity) override;
  HostError require_unchanged(Handle handle, const FileIdentity& expected) override;
  void abandon(Handle handle) override;
  // A native path is a host path that the path rules have not shaped: both go to Win32 as they
  // stand, their bytes in the OEM code page.
  HostError open_native_for_reading(std::string_view native_path, Handle* handle) override;
  HostError open_native_for_output(std::string_view native_path, Handle* handle) override;
  HostError create_native(std::string_view native_path, Handle* handle) override;
  HostError remove_native(std::string_view native_path) override;
  HostError check_native_output(std::string_view native_path) override;
  HostError check_new_native(std::string_view native_path) override;
  // Held through a lock file that its last holder's close removes.
  HostError lock_working_directory() override;
  // The volume's serial number and the file's index; a missing file by its folder's and its name
  // in upper case, as the file system compares names.
  std::optional<FileKey> key_of(std::string_view host_path) override;
  std::optional<FileKey> key_of_native(std::string_view native_path) override;

 private:
  struct Table;
  // Notes `error` (unless kNone) in the words of the system's last error, or in the host's own
  // where the system reported none; returns `error`.
  HostError noted(HostError error);
  // Creates an empty file (its last component in lower case) and closes it again.
  HostError create(std::string_view host_path);
  std::unique_ptr<Table> table_;
  FailureNote last_failure_;
};

}  // namespace host

#endif  // HOST_WINDOWS_FILES_WINDOWS_H_

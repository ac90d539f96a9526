// Host file services with DOS semantics over the POSIX-shaped seam: a host path names the POSIX
// file that the walk finds for it on held directories (path_walk.h, with the name lookup of
// name_lookup.h), regular files are replaced crash-safely (replacement.h), and nothing is opened
// that root, or any user beside a sticky directory, must not rely on (root_trust.h). Every call
// on a file is made relative to the directory that the walk holds for it. The file system seam
// is all it calls: PosixFileSystem on a POSIX system, the in-memory fake in tests on every host.
#ifndef HOST_POSIX_FILES_POSIX_H_
#define HOST_POSIX_FILES_POSIX_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/files.h"

namespace host {

class FileSystemSeam;
struct WalkedPath;
struct WalkNote;
enum class DosDevice;

class PosixFiles final : public Files {
 public:
  explicit PosixFiles(FileSystemSeam& seam);
  ~PosixFiles() override;

  // The host knows one drive, C, whose root is "/".
  char current_drive() const override;
  std::optional<std::string> current_directory(char drive) const override;
  HostFailure open_for_reading(std::string_view host_path, Handle* handle) override;
  bool become_working_directory_owner(std::string* failure) override;
  HostFailure open_configuration_for_reading(std::string_view host_path, Handle* handle) override;
  HostFailure open_for_writing(std::string_view host_path, Handle* handle) override;
  HostFailure open_for_output(std::string_view host_path, Handle* handle) override;
  HostFailure check_output(std::string_view host_path) override;
  HostFailure read(Handle handle, std::uint8_t* buffer, std::size_t size,
                   std::size_t* got) override;
  HostFailure write(Handle handle, const std::uint8_t* data, std::size_t size,
                    std::size_t* stored) override;
  HostFailure device_information(Handle handle, bool* character_device) override;
  // POSIX devices pass bytes unchanged already: nothing needs switching.
  HostFailure set_raw_mode(Handle handle) override;
  HostFailure close(Handle handle) override;
  HostFailure close_for_settling(Handle handle) override;
  HostFailure settle_replacements(bool keep) override;
  HostFailure identify(Handle handle, FileIdentity* identity) override;
  HostFailure require_unchanged(Handle handle, const FileIdentity& expected) override;
  void abandon(Handle handle) override;
  HostFailure trust_working_directory() override;
  HostFailure lock_working_directory() override;
  HostFailure open_native_for_reading(std::string_view native_path, Handle* handle) override;
  HostFailure open_native_for_output(std::string_view native_path, Handle* handle) override;
  HostFailure create_native(std::string_view native_path, Handle* handle) override;
  HostFailure remove_native(std::string_view native_path) override;
  HostFailure check_native_output(std::string_view native_path) override;
  HostFailure check_new_native(std::string_view native_path) override;
  std::optional<FileKey> key_of(std::string_view host_path) override;
  std::optional<FileKey> key_of_native(std::string_view native_path) override;

 private:
  struct State;
  struct Target;
  // A refusal of a path that must not be followed (kUntrusted), marked as root's where it is.
  HostFailure untrusted(std::string host_file, std::string words);
  // The failure of a walk, with what the walk said of it.
  HostFailure walk_failure(HostError error, const Target& target, const WalkNote& note);
  // The file that the operator is told of: for a host path the POSIX path that the walk reached
  // (or the whole path in POSIX form, where it did not), for a native path the path as given.
  std::string shown_path(const Target& target, const WalkedPath& walked) const;
  HostError walk(const Target& target, WalkedPath* walked, WalkNote* note);
  // Walks `target`, follows the symbolic links of its last component and judges the directory
  // reached; *dangling tells a link that leads nowhere.
  HostFailure walk_and_follow(const Target& target, WalkedPath* walked, bool* dangling);
  HostFailure open_target_for_reading(const Target& target, bool configuration, Handle* handle);
  // With `create`, the open for output: a missing file is made.
  HostFailure open_target_for_writing(const Target& target, bool create, Handle* handle);
  HostFailure check_target_output(const Target& target);
  // kAccessDenied, as the open or the creation would report the system's refusal, where the
  // mode bits settle that this user may not write the file that `walked` found, or make a file in
  // its directory.
  HostFailure refused_by_bits(const Target& target, WalkedPath walked);
  // create_native, or with no handle to give its check.
  HostFailure create_target(const Target& target, Handle* handle);
  // The key of a path among those that check_output judged.
  static std::string checked_key(const Target& target);
  std::optional<FileKey> key_of_target(const Target& target);
  HostFailure open_device(DosDevice device, unsigned flags, Handle* handle);
  // Opens the entry that the walk reached with the seam's `flags`, and enters it.
  HostFailure open_walked(const WalkedPath& walked, const std::string& shown, unsigned flags,
                          bool regular_only, Handle* handle);
  // Enters the file open as `fd`; a directory is refused, and with `regular_only` anything but a
  // regular file.
  HostFailure enter(int fd, const std::string& shown, bool regular_only, Handle* handle);
  // Enters `fd`, open for writing on the entry that the walk reached, as written in place or
  // through a replacement.
  HostFailure set_up_writing(int fd, const WalkedPath& walked, const std::string& shown,
                             Handle* handle);
  // close, or with `settle_later` close_for_settling.
  HostFailure close_file(Handle handle, bool settle_later);

  FileSystemSeam& seam_;
  std::unique_ptr<State> state_;
};

}  // namespace host

#endif  // HOST_POSIX_FILES_POSIX_H_

// Host file services with DOS semantics over the POSIX-shaped seam: a host path names the POSIX
// file that the walk finds for it on held directories (path_walk.h, with the name lookup of
// name_lookup.h), regular files are replaced crash-safely (replacement.h), and nothing is opened
// that root, or any user beside a sticky directory, must not rely on (root_trust.h). Every call
// on a file is made relative to the directory that the walk holds for it. The seam is all it
// calls: over PosixSeam on a POSIX system, and over the in-memory fake on every host.
#ifndef HOST_POSIX_FILES_POSIX_H_
#define HOST_POSIX_FILES_POSIX_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/files.h"

namespace host {

class Seam;
struct WalkedPath;
struct WalkNote;
enum class DosDevice;

class PosixFiles final : public Files {
 public:
  explicit PosixFiles(Seam& seam);
  ~PosixFiles() override;

  // The host knows one drive, C, whose root is "/".
  char current_drive() const override;
  std::optional<std::string> current_directory(char drive) const override;
  HostError open_for_reading(std::string_view host_path, Handle* handle) override;
  HostError open_configuration_for_reading(std::string_view host_path, Handle* handle) override;
  HostError open_for_writing(std::string_view host_path, Handle* handle) override;
  HostError open_for_output(std::string_view host_path, Handle* handle) override;
  HostError check_output(std::string_view host_path) override;
  HostError read(Handle handle, std::uint8_t* buffer, std::size_t size, std::size_t* got) override;
  HostError write(Handle handle, const std::uint8_t* data, std::size_t size,
                  std::size_t* stored) override;
  HostError device_information(Handle handle, bool* character_device) override;
  // POSIX devices pass bytes unchanged already: nothing needs switching.
  HostError set_raw_mode(Handle handle) override;
  HostError close(Handle handle) override;
  HostError close_for_settling(Handle handle) override;
  HostError settle_replacements(bool keep) override;
  HostError identify(Handle handle, FileIdentity* identity) override;
  HostError require_unchanged(Handle handle, const FileIdentity& expected) override;
  void abandon(Handle handle) override;
  HostError trust_working_directory() override;
  const FailureNote& last_failure() const override { return last_failure_; }
  HostError lock_working_directory() override;
  HostError open_native_for_reading(std::string_view native_path, Handle* handle) override;
  HostError open_native_for_output(std::string_view native_path, Handle* handle) override;
  HostError create_native(std::string_view native_path, Handle* handle) override;
  HostError remove_native(std::string_view native_path) override;
  HostError check_native_output(std::string_view native_path) override;
  HostError check_new_native(std::string_view native_path) override;
  std::optional<FileKey> key_of(std::string_view host_path) override;
  std::optional<FileKey> key_of_native(std::string_view native_path) override;

 private:
  struct State;
  struct Target;
  // Keeps what is known of a failure that is being reported.
  void note_failure(std::string host_file, std::string reason);
  // Notes `error` (unless kNone), the failure of the call under way on `host_file`, with the
  // system's words for it or, where the host decided alone, its own; returns `error`.
  HostError noted(HostError error, const std::string& host_file);
  // Notes a refusal of a path that must not be followed (kUntrusted), and returns it.
  HostError noted_untrusted(std::string host_file, std::string reason);
  // The same for a failure of a walk, with what the walk said of it.
  HostError noted_walk(HostError error, const Target& target, const WalkNote& note);
  // The file that the operator is told of: for a host path the POSIX path that the walk reached
  // (or the whole path in POSIX form, where it did not), for a native path the path as given.
  std::string shown_path(const Target& target, const WalkedPath& walked) const;
  HostError walk(const Target& target, WalkedPath* walked, WalkNote* note);
  // Walks `target`, follows the symbolic links of its last component and judges the directory
  // reached (noted); *dangling tells a link that leads nowhere.
  HostError walk_and_follow(const Target& target, WalkedPath* walked, bool* dangling);
  HostError open_target_for_reading(const Target& target, bool configuration, Handle* handle);
  // With `create`, the open for output: a missing file is made.
  HostError open_target_for_writing(const Target& target, bool create, Handle* handle);
  HostError check_target_output(const Target& target);
  // kAccessDenied, noted as the open or the creation would note the system's refusal, where the
  // mode bits settle that this user may not write the file that `walked` found, or make a file in
  // its directory.
  HostError refused_by_bits(const Target& target, WalkedPath walked);
  // create_native, or with no handle to give its check.
  HostError create_target(const Target& target, Handle* handle);
  // The key of a path among those that check_output judged.
  static std::string checked_key(const Target& target);
  std::optional<FileKey> key_of_target(const Target& target);
  HostError open_device(DosDevice device, unsigned flags, Handle* handle);
  // Opens the entry that the walk reached with the seam's `flags`, and enters it.
  HostError open_walked(const WalkedPath& walked, const std::string& shown, unsigned flags,
                        bool regular_only, Handle* handle);
  // Enters the file open as `fd`; a directory is refused, and with `regular_only` anything but a
  // regular file.
  HostError enter(int fd, const std::string& shown, bool regular_only, Handle* handle);
  // Enters `fd`, open for writing on the entry that the walk reached, as written in place or
  // through a replacement.
  HostError set_up_writing(int fd, const WalkedPath& walked, const std::string& shown,
                           Handle* handle);
  // close, or with `settle_later` close_for_settling.
  HostError close_file(Handle handle, bool settle_later);

  Seam& seam_;
  std::unique_ptr<State> state_;
  FailureNote last_failure_;
};

}  // namespace host

#endif  // HOST_POSIX_FILES_POSIX_H_

// Host file services with DOS file semantics: the one interface through which the floors above
// the host reach files. Paths are host paths ("C:\GAME\PLAYER.DAT"), already shaped by the path
// rules of the text record layer; each call gives back its failure (host_error.h): a host error
// class with what the host knows of it, for the operator. Two implementations:
// PosixFiles (posix/files_posix.h) gives the semantics over the file system seam, the real
// system's or the in-memory fake's; WindowsFiles (windows/files_windows.h) over Win32, whose file
// system has them of its own.
#ifndef HOST_FILES_H_
#define HOST_FILES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_identity.h"
#include "host/host_error.h"

namespace host {

// A handle of an open host file. Valid from a successful open until its close or abandon.
using Handle = int;

// Which file a path leads to, links followed: an existing file by its identity (device and
// inode; on Windows the volume and the file index), a missing one by the identity of the
// directory that would hold it and the name it would be created with, as the file system compares
// names (upper case where it ignores case).
struct FileKey {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::string new_name;  // empty for an existing file
  bool operator==(const FileKey&) const = default;
};

class Files {
 public:
  virtual ~Files() = default;
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // The current drive letter, upper case.
  virtual char current_drive() const = 0;

  // The current directory of `drive` as the host gives it: no leading "\", components joined by
  // "\", the empty string for the root. Empty optional when the host does not know the drive.
  virtual std::optional<std::string> current_directory(char drive) const = 0;

  // Opens an existing file for reading. On success *handle is set and kNone returned. Only a
  // regular file is opened, and the devices that NUL and CON name: a directory, any other device,
  // a FIFO or a socket is refused with kAccessDenied before it is opened, so that no open waits
  // or acts on a device and no read runs without end. Run as root (a POSIX host), this and every
  // other open and create refuse a file that another user could have set up for root
  // (root_trust.h) with kUntrusted, before anything is opened.
  virtual HostFailure open_for_reading(std::string_view host_path, Handle* handle) = 0;

  // Opens a file as open_for_reading does, for a file whose contents say which files the run
  // writes (a configuration): run as root, the file itself must be root's and writable by root
  // alone too.
  virtual HostFailure open_configuration_for_reading(std::string_view host_path,
                                                     Handle* handle) = 0;

  // Opens an existing file for writing, leaving its contents as they are until written; refuses
  // a directory, a FIFO, a socket and any other file that is neither a regular file nor a
  // character device, and a regular file without any write bit. A regular file is replaced
  // crash-safely: the writes go to a temporary file that the close renames over it. It is
  // written in place only where a replacement could not keep it as it was: the directory
  // refuses new files for lack of permission or keeps its entries (append-only, immutable), the
  // system refuses the new file the old one's owner, group, mode or an extended attribute for
  // lack of permission, or the file has several hard links. Then its writes are collected and
  // go into the file at the close (see close). Any other failure of the temporary file fails
  // the open with its class (kDiskFull for no room, no inode or a full quota, kReadWriteFault,
  // kNoFreeHandle, kDirectoryFull for want of a free name) and the old file stays.
  // kFileNotFound when the file does not exist.
  virtual HostFailure open_for_writing(std::string_view host_path, Handle* handle) = 0;

  // Opens a file for output. An existing file is opened as open_for_writing opens it (its
  // contents stay until written; a regular file is replaced crash-safely at the close); a missing
  // one is created empty (its last component in lower case) and opened for writing the same way.
  // A file is created only where no file has the name: one that takes it meanwhile, or that
  // another program puts in place of the file found, is opened as an existing file, so that no
  // open ever cuts a file. On success *handle is set and kNone returned; otherwise the failure of
  // the step that failed, marked `creating` when it was the creation: a file that the creation
  // made stays, empty, if what follows it fails.
  virtual HostFailure open_for_output(std::string_view host_path, Handle* handle) = 0;

  // Resolves `host_path` and judges it as open_for_output would, and opens nothing: a missing
  // directory, a path that must not be followed (kUntrusted: run as root, or a link that another
  // user planted in a sticky directory), a symbolic link that leads nowhere, a directory or a
  // file that no one may write come back now, as that open would report them. So a run can
  // judge every file it will write before it writes the first. What the resolution found is
  // kept for the open: the directories it judged, which the open finds without naming them
  // again, and a failure, which the open reports as its own. Where the system's permissions
  // settle that this user may not write the file, or make one in its directory, kAccessDenied
  // comes back too, as the open would report the system's refusal; that one the open meets for
  // itself. What only writing meets (no room, no inode, a disk error, the temporary file of a
  // replacement) is left to the open and the writes.
  virtual HostFailure check_output(std::string_view host_path) = 0;

  // Reads up to `size` bytes; *got is 0 at the end of the file.
  virtual HostFailure read(Handle handle, std::uint8_t* buffer, std::size_t size,
                           std::size_t* got) = 0;

  // Writes `size` bytes; *stored may be less than `size` without an error class. A write of zero
  // bytes cuts the file at the current position.
  virtual HostFailure write(Handle handle, const std::uint8_t* data, std::size_t size,
                            std::size_t* stored) = 0;

  // Asks whether the handle is a character device.
  virtual HostFailure device_information(Handle handle, bool* character_device) = 0;

  // Switches a character device to raw mode.
  virtual HostFailure set_raw_mode(Handle handle) = 0;

  // Closes the handle; for a replaced file, syncs the new contents and puts them in place. A
  // regular file written in place gets its collected text now: room for a longer text is
  // reserved first (kDiskFull leaves the old text whole), then the text goes over the old from
  // the start, the file is cut to its new length and synced before the close returns.
  virtual HostFailure close(Handle handle) = 0;

  // As close, for a guarded file (require_unchanged) that is replaced by a swap: the new file
  // goes in and the old one waits aside, and the look at it for a writer that opened it during
  // the swap waits for settle_replacements, which makes one pause for every file closed so since
  // the last. Any other file is closed as close closes it. kFileChanged as close reports it
  // before the swap.
  virtual HostFailure close_for_settling(Handle handle) = 0;
  // The pause and the look at each old file that close_for_settling swapped out: kNone when each
  // stands, or kFileChanged when another program wrote one as it was swapped out, and then every
  // file goes back as it was (but one that another program has written since it went in, whose
  // write is the latest). With `keep` false every file goes back at once. A file closed but not
  // settled when these services end is settled then.
  virtual HostFailure settle_replacements(bool keep) = 0;

  // The identity of the open file `handle` as it stands now.
  virtual HostFailure identify(Handle handle, FileIdentity* identity) = 0;

  // Guards the file that `handle` (open for writing) was opened over: the handle changes it only
  // while it is still `expected`. A replacement checks just before it renames the new contents
  // over the file, a file written in place just before its text goes in. When the check fails,
  // that close or write reports kFileChanged and leaves the file as it is (a replacement's new
  // contents are discarded).
  virtual HostFailure require_unchanged(Handle handle, const FileIdentity& expected) = 0;

  // Closes the handle after a failed write: a replacement is discarded and the old file stays
  // exactly as it was. Never fails.
  virtual void abandon(Handle handle) = 0;

  // When the process runs as root and the working directory belongs to another user, becomes
  // that user for good (its primary and supplementary groups from the user database, or the
  // directory's group alone for a user that the database does not know), so that the run can
  // open, create and replace only what the game's user could. Called before any file is
  // touched. False when the switch was due and failed: the run must not go on, and *failure
  // says why, for the operator.
  virtual bool become_working_directory_owner(std::string* failure) = 0;

  // Run as root, kUntrusted when the working directory belongs to another user or can be written
  // by group or others; kNone otherwise, and for every other user.
  virtual HostFailure trust_working_directory() = 0;

  // Takes the exclusive advisory lock of the working directory without waiting, and holds it
  // until these services end, so that the runs that take it run one at a time in a directory.
  // kNone once it is held, and also where the directory has no lock to give (the user may not
  // open it, or its file system keeps no locks): the run goes on as it would without. Where
  // another holds it, kSharingViolation; otherwise the class of the failure.
  virtual HostFailure lock_working_directory() = 0;

  // Native paths: a path as the operator types it for the host's own programs (a web root, an
  // archive folder), relative to the working directory or absolute; never shaped by the path
  // rules and found as it is spelled. The opens take what the host-path opens above take and
  // answer as they do, kPathNotFound where a directory of the path does not exist.
  //
  // For reading, as open_for_reading.
  virtual HostFailure open_native_for_reading(std::string_view native_path, Handle* handle) = 0;
  // For output, as open_for_output: a regular file is replaced crash-safely at the close, and a
  // missing one is created empty first.
  virtual HostFailure open_native_for_output(std::string_view native_path, Handle* handle) = 0;
  // Creates a new file for writing, never one that exists: kNameTaken when the name is taken by
  // any entry. The close puts the file and its name on disk before it returns.
  virtual HostFailure create_native(std::string_view native_path, Handle* handle) = 0;
  // Removes the file at a native path, and makes its removal last.
  virtual HostFailure remove_native(std::string_view native_path) = 0;
  // As check_output, for open_native_for_output.
  virtual HostFailure check_native_output(std::string_view native_path) = 0;
  // Judges `native_path` as create_native would, and makes nothing: kNameTaken where the name is
  // taken, else what create_native would meet before it makes its file, as check_output judges
  // a new file, and as create_native would report it.
  virtual HostFailure check_new_native(std::string_view native_path) = 0;

  // Which file a path names, so that two paths can be told to lead to one file; nothing where the
  // path cannot be resolved that far, and no failure is noted (the open meets it).
  virtual std::optional<FileKey> key_of(std::string_view host_path) = 0;
  virtual std::optional<FileKey> key_of_native(std::string_view native_path) = 0;

 protected:
  Files() = default;
};

}  // namespace host

#endif  // HOST_FILES_H_

// Crash-safe replacement of an existing file on Windows: the new contents go to a temporary file
// in the old file's folder, named relative to the folder's handle, which takes the old file's
// access list, attributes and creation time and is renamed over the old file in one step only once
// it is complete and on disk. Until then, and on any failure, the old file stays exactly as it was
// and the temporary file is removed. A new file is made the same way, and bears its name only once
// it is complete and on disk, and only where the name is still free.
//
// The temporary file has a fresh unpredictable name (temporary_names.h) and is open to its
// writer's handle alone, with no sharing, from its creation to its rename. It is marked for
// removal until the commit, so that the system removes it as its handle closes, however the
// process ends; the mark is taken away only once the file is complete, just before the rename. A
// run killed in that moment leaves it behind, and since a temporary file that opens without
// sharing has no writer, the first replacement or new file in that folder in the next run removes
// it (where the folder's entries can be read). On a file system without the mark, the temporary
// file is still removed on every failure that the run lives through.
//
// The access list is set only where it differs from the one that the new file got from its folder
// (Wine makes an access list of a Unix file's mode, and one set makes a mode of the list that is
// not the old one); the hidden, system and not-indexed attributes are kept and the archive
// attribute set, since the new contents are not yet backed up. A file system without access lists
// or without the calls skips that part. The new file takes a short name of its own at the rename;
// where the old file had another, it is given back, which needs the privilege to restore files
// that only administrators hold.
//
// The rename is the native one with the semantics that replace a file others hold open with
// delete sharing, where the system has it; else the plain native rename; else, on a file system
// that renames no handle, the write-through rename by paths, with the temporary file closed
// first. A call that a file system or Wine does not implement skips the step that it serves.
//
// The file is written in place instead where the folder takes no new file from this user, or the
// system refuses the temporary file the old one's access list or attributes for lack of
// permission (and the file services write a file with several names in place, as they find it).
// Any other refusal fails the open, with the old file untouched: no room, no free handle, every
// name tried taken.
#ifndef HOST_WINDOWS_REPLACEMENT_WINDOWS_H_
#define HOST_WINDOWS_REPLACEMENT_WINDOWS_H_

#include <windows.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "host/file_identity.h"
#include "host/host_error.h"
#include "host/windows/held_folder_windows.h"

namespace host {

// What a replacement makes of the refused create of its temporary file.
enum class TemporaryRefusal {
  kNameTaken,     // another name is tried
  kWriteInPlace,  // the directory takes no new file from this user
  kFails,         // the open fails, the old file untouched
};

// The consequence of the Win32 error `error` at the create of a temporary file; with kFails,
// *failure is the class that the open reports.
TemporaryRefusal temporary_refusal(std::uint32_t error, HostError* failure);

// The temporary file `temporary` in `folder`, open as `handle`, which its commit puts in place of
// `target` there (or names `target`, for a new file).
struct TemporaryFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  OwnedHandle folder;
  std::wstring target;
  std::wstring temporary;
  std::wstring short_name;  // the target's own short name, given back after the rename
  bool marked_for_removal = false;
};

// The replacements of one run, with what the run has learnt of the system along the way.
class WindowsReplacements {
 public:
  explicit WindowsReplacements(Win32Calls& calls) : calls_(calls) {}
  WindowsReplacements(const WindowsReplacements&) = delete;
  WindowsReplacements& operator=(const WindowsReplacements&) = delete;

  // Sets up the replacement of the disk file open as `old` at `place`, whose name is spelled as
  // the file system spells it: *temporary set, with the old file's access list and attributes, and
  // the place's folder moved into it; kNone with *temporary left empty where the file must be
  // written in place. `old` stays open either way.
  HostFailure begin(HANDLE old, Place& place, std::optional<TemporaryFile>* temporary);
  // Sets up a new file to bear the free name of `place`, with the place's folder moved into it.
  HostFailure begin_new_file(Place& place, std::optional<TemporaryFile>* temporary);

  // Puts the complete temporary file in place of its target; with `expected`, only while the file
  // under the target's name is still that one (kFileChanged otherwise). The handle is closed
  // whatever becomes of it.
  HostFailure commit(TemporaryFile& file, const std::optional<FileIdentity>& expected);
  // Gives the complete new file its name, where the name is still free (kNameTaken otherwise).
  HostFailure name_new_file(TemporaryFile& file);
  // Removes the temporary file and lets go of it.
  void discard(TemporaryFile& file);

  // Removes, once a run, the temporary files in the folder of `place` whose writers are gone.
  void remove_dead_temporaries(const Place& place);

 private:
  std::string fresh_name(int attempt);
  HostFailure create_temporary(const Place& place, TemporaryFile* file);
  void discard(TemporaryFile& file, HANDLE folder);
  DWORD rename_temporary(TemporaryFile& file, bool replacing);
  bool still(const TemporaryFile& file, const FileIdentity& expected);
  void give_back_short_name(const TemporaryFile& file);

  Win32Calls& calls_;
  // The folders whose dead temporary files this run has removed.
  std::set<FolderKey> cleaned_;
  bool rename_ex_refused_ = false;  // the system has no native rename with its flags
  std::optional<bool> restore_privilege_;
};

}  // namespace host

#endif  // HOST_WINDOWS_REPLACEMENT_WINDOWS_H_

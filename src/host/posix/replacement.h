// Crash-safe replacement of an existing file on POSIX: the new contents go to a temporary file in
// the same directory, which takes the old file's owner, group, mode and extended attributes and is
// renamed over the old file only once it is complete and on disk. Until commit succeeds the old
// file stays exactly as it was; a replacement that is never committed removes its temporary file.
// A new file is made the same way, and bears its name only once it is complete and on disk.
//
// Where the system can, the temporary file has no name while it is written and gets one just
// before the rename, so that a run killed while writing leaves nothing behind. Otherwise it gets
// an unpredictable name at once. Either way its writer holds a lock on it: a temporary file whose
// lock can be taken has lost its writer, and the next replacement in that directory removes it.
//
// Every call is made relative to the descriptor of the directory that holds the file, as the walk
// that found it holds it (path_walk.h): the directory's path is never named again. The caller
// keeps that descriptor open until the replacement is committed or discarded.
#ifndef HOST_POSIX_REPLACEMENT_H_
#define HOST_POSIX_REPLACEMENT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_system_seam.h"
#include "host/temporary_names.h"

namespace host {

// The name of a replacement's `attempt`th try, from the seam's random bytes
// (temporary_names.h).
std::string fresh_replacement_name(FileSystemSeam& seam, int attempt);

// Removes the temporary files in the directory open as `directory` whose writers are gone:
// regular files with a name that a replacement makes (of this version or an earlier one) whose
// lock can be taken. A temporary file that a live run is writing, an entry that is no regular
// file and any other name stay.
void remove_dead_temporaries(FileSystemSeam& seam, int directory);

// Makes the names given or removed in the directory open as `directory` durable. Returns 0 or the
// errno: its failure cannot take a change of name back, but a failing disk must not pass for
// success. A directory held only to walk from, or a file system that syncs no directory, has
// nothing to report.
int sync_directory(FileSystemSeam& seam, int directory);

class Replacement {
 public:
  // Sets up the replacement of the regular file `target` (a name, no symbolic link) of the
  // directory open as `directory`, open as `old_fd`, whose status is `old`. Returns 0 with
  // *replacement set; 0 with *replacement null where the file must be written in place: the
  // directory refuses new files for lack of permission, or keeps its entries whatever the
  // permissions (append-only or immutable), or the system refuses the new file the old one's owner,
  // group, mode or an extended attribute for lack of permission (EPERM, EACCES; an attribute also
  // with ENOTSUP). Any other failure at any step returns its errno, with nothing left behind: no
  // room or no inode (ENOSPC, EDQUOT), a disk error (EIO), no free handle (EMFILE, ENFILE), every
  // name tried taken (EEXIST). Whether the directory keeps its entries is asked of the system
  // only when *keeps_entries does not tell it yet, and noted there for the next replacement in it.
  static int begin(FileSystemSeam& seam, int directory, const std::string& target, int old_fd,
                   const FileStatus& old, std::optional<bool>* keeps_entries,
                   std::unique_ptr<Replacement>* replacement);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  int fd() const { return fd_; }

  // Syncs the temporary file, names it if it has no name yet, closes it, renames it over the
  // target and syncs the directory. Returns 0, or the errno of the step that failed (a failed
  // close included): up to the rename, the temporary file is gone and the target untouched;
  // after it (the directory's sync), the new file is in place and the errno tells that its name
  // may not yet be on the disk.
  //
  // With `unchanged`, the target is replaced only while it is the file that the caller expects:
  // `unchanged(name)` is asked of the target's name in the directory just before the new file
  // goes in, and where the file system can swap two names in one step, the new file is swapped in
  // and the old one asked again under the temporary name, so that a writer that opened the old file
  // while the swap was under way is noticed too. When either answer is no, the old file is (put
  // back) in place, the temporary file is removed and commit returns ECANCELED.
  int commit(const std::function<bool(const std::string& name)>& unchanged = nullptr);

  // The same in two halves, so that several files swapped in wait through one pause together.
  // swap_in does all of commit up to the look at the old file after the swap: 0 with *swapped
  // when the new file is in place and the old one waits under the temporary name; 0 without it
  // when the file system cannot swap and the new file was renamed in (the replacement is
  // complete); ECANCELED or the errno of a failure as commit returns them. After the pause, a
  // swapped replacement is either finished (stands: the old file was not written, or its writer
  // went on to the new one) or put back (the old file in place again with what was written to
  // it, the new one removed).
  int swap_in(const std::function<bool(const std::string& name)>& unchanged, bool* swapped);
  bool stands(const std::function<bool(const std::string& name)>& unchanged);
  // Whether the new file is still as it went in, as far as its size and time tell.
  bool new_file_untouched();
  int finish();
  void put_back();

  // Closes and removes the temporary file.
  void discard();

 private:
  Replacement(FileSystemSeam& seam, int directory, std::string target, std::string temporary,
              int fd);
  int name_unnamed();

  FileSystemSeam& seam_;
  int directory_;
  std::string target_;
  std::string temporary_;  // empty while the file has no name
  int fd_;
  // A second descriptor of the temporary file, which keeps its lock from the closing of fd_ to
  // the rename.
  int keeper_fd_ = -1;
  bool open_ = true;
  bool kept_ = false;
  // While a swap waits: the old file's descriptor, which holds its lock so that no cleaner takes
  // it for a dead writer's temporary file, and the new file's status as it went in.
  int old_fd_ = -1;
  std::optional<FileStatus> made_;
};

// A new file that bears its name only once it is complete and on disk, and never in place of
// another file: written with no name where the system can, else under a temporary name.
class NewFile {
 public:
  // Sets up the new file `target` (a name) of the directory open as `directory`, with `mode`.
  // Returns 0 with *new_file set, or the errno of the refusal, with nothing left behind: the
  // directory's for lack of permission, no room or no inode, a disk error, no free handle, every
  // temporary name tried taken (EEXIST).
  static int begin(FileSystemSeam& seam, int directory, const std::string& target,
                   std::uint32_t mode, std::unique_ptr<NewFile>* new_file);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_; }

  // Syncs the file, gives it its name unless an entry has the name (EEXIST), closes it and syncs
  // the directory. Returns 0, or the errno of the step that failed: up to the naming, nothing
  // has the name and the file is gone; after it (the close, the directory's sync), the file is
  // complete under its name and the errno tells that the name may not yet be on the disk.
  int commit();

  // Closes the file; nothing keeps it.
  void discard();

 private:
  NewFile(FileSystemSeam& seam, int directory, std::string target, std::string temporary, int fd);

  FileSystemSeam& seam_;
  int directory_;
  std::string target_;
  std::string temporary_;  // empty while the file has no name
  int fd_;
  bool open_ = true;
};

}  // namespace host

#endif  // HOST_POSIX_REPLACEMENT_H_

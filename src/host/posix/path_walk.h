// Resolving a path on held directories: one component at a time, each directory opened from the
// one before it (never through a symbolic link) and judged on what was opened, each symbolic link
// read and judged in the directory that holds it and followed from there. What a walk returns is
// a held directory and a name in it; every later call on the file is made relative to that
// directory's descriptor, so that nobody can steer it elsewhere by renaming a directory or putting
// a link in its place once it was judged.
//
// Two kinds of path are walked: host paths ("C:\SRV\GT\PLAYER.DAT"), whose components are found by
// the name lookup (name_lookup.h), and native paths ("/srv/www/s.html", "arch"), whose components
// are POSIX names as spelled. The directories a walk holds are kept for the rest of the run: a
// directory is opened and judged once, however many files of it are used.
#ifndef HOST_POSIX_PATH_WALK_H_
#define HOST_POSIX_PATH_WALK_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system_seam.h"
#include "host/host_error.h"
#include "host/name_lookup.h"

namespace host {

// A directory held open by a walk, with its status as it was opened.
struct HeldDirectory {
  int fd = -1;
  FileStatus status;
  std::string path;      // the POSIX path it was reached by, for the operator's eyes
  bool listable = true;  // false when held only to walk from: this user may search it, not read it
  // Its parent, once a walk has stepped out of it.
  mutable std::shared_ptr<const HeldDirectory> parent;
  // Whether it keeps its entries whatever the permissions (append-only, immutable), once a
  // replacement has asked.
  mutable std::optional<bool> keeps_entries;
};

// Where a walk led: the held directory that holds the last component, and its entry there.
struct WalkedPath {
  std::shared_ptr<const HeldDirectory> directory;
  std::string name;    // the entry found, or the component as given where none is
  bool found = false;  // an entry has the name (a symbolic link counts, unfollowed)
  FileStatus status;   // of the entry, unfollowed, when found
  DosDevice device = DosDevice::kNone;  // a host path's NUL or CON
  std::string path() const;             // for the operator's eyes
};

// What a walk says of a failure that it returns: the POSIX path concerned, and why, as the
// system said it or, where the walk decided alone, in its own words.
struct WalkNote {
  std::string path;
  std::string reason;
};

class PathWalk {
 public:
  explicit PathWalk(FileSystemSeam& seam);
  ~PathWalk();
  PathWalk(const PathWalk&) = delete;
  PathWalk& operator=(const PathWalk&) = delete;

  // Walks a host path: a drive other than C is kPathNotFound, a relative path starts at the
  // working directory, a path that ends in a separator names its last directory as ".". A missing
  // last component is no failure (found is false); a missing directory is kPathNotFound.
  HostError walk_host_path(std::string_view host_path, WalkedPath* walked, WalkNote* note);
  // Walks a native path, relative to the working directory unless absolute.
  HostError walk_native_path(std::string_view native_path, WalkedPath* walked, WalkNote* note);

  // While the entry of `walked` is a symbolic link, judges it, reads it and walks its target from
  // the directory that holds it, so that `walked` ends at what the links lead to: found is false
  // when that does not exist. Each link on the way is judged as the walks judge theirs.
  HostError follow(WalkedPath* walked, WalkNote* note);

  // Run as root: kUntrusted when the directory that holds `walked` belongs to another user or
  // may be written by group or others. Everyone else may rely on it.
  HostError judge_holder(const WalkedPath& walked, WalkNote* note);

  // The effective user of the process, asked of the system once.
  std::uint32_t user();

  // The working directory's POSIX path, asked of the system once; nothing, with *error its
  // errno, when the system cannot give it.
  std::optional<std::string> working_path(int* error = nullptr);
  // The working directory held (opened once for the run: the lock, the judgement of root and
  // every walk from it share it).
  HostError working_directory(std::shared_ptr<const HeldDirectory>* held, WalkNote* note);

 private:
  struct Pending;
  HostError walk(std::string_view text, bool host_path, WalkedPath* walked, WalkNote* note);
  // The walk of `pending` from `start`.
  HostError walk_from(std::shared_ptr<const HeldDirectory> start, Pending& pending,
                      WalkedPath* walked, WalkNote* note);
  // The held root, or the working directory.
  HostError root(std::shared_ptr<const HeldDirectory>* held, WalkNote* note);
  // Whether the directory part of a host path is the current directory as the path rules put it.
  bool names_working_directory(std::string_view directory_text);
  // Opens and holds `name` of `directory`, a directory entry (not a link) that was looked at;
  // *open_error, when asked for, takes the errno of the open.
  HostError hold(const HeldDirectory& directory, const std::string& name,
                 std::shared_ptr<const HeldDirectory>* held, WalkNote* note,
                 int* open_error = nullptr);
  HostError parent_of(const std::shared_ptr<const HeldDirectory>& directory,
                      std::shared_ptr<const HeldDirectory>* parent, WalkNote* note);
  // The entry that `component` names in `directory`: by the name lookup for a host path's
  // component, as spelled otherwise. Empty, with kNone, when there is none.
  HostError look_up(const HeldDirectory& directory, const std::string& component, bool host_rule,
                    std::optional<std::string>* entry, FileStatus* status, WalkNote* note);
  // kUntrusted when the link `name` of `directory`, whose status is `link`, must not be followed.
  HostError judge_link(const HeldDirectory& directory, const std::string& name,
                       const FileStatus& link, WalkNote* note);

  FileSystemSeam& seam_;
  std::optional<std::uint32_t> user_;
  std::shared_ptr<const HeldDirectory> root_;
  std::shared_ptr<const HeldDirectory> working_directory_;
  bool working_path_asked_ = false;
  int working_path_error_ = 0;
  std::optional<std::string> working_path_;
  // The directories that walks reached, by the text of the path that led to them.
  std::map<std::string, std::shared_ptr<const HeldDirectory>> reached_;
  // Every descriptor that the walks opened, closed with the walk.
  std::vector<int> held_;
};

}  // namespace host

#endif  // HOST_POSIX_PATH_WALK_H_

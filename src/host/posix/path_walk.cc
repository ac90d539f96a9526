/*
 * Turns a path's text into a held directory and a name in it. The two public walks check their
 * text and hand it to walk, which splits off the last component, gets the directory part from a
 * cache or through walk_from, and then looks the last component up there. That last entry is left
 * unfollowed, so a caller that wants a link's target calls follow next, and judge_holder after
 * that, to judge the directory finally reached. Descriptors opened on the way collect in held_ and
 * stay open until the PathWalk is destroyed, so its results are usable only while it lives. A
 * failure comes back as a HostError with its path and reason in the note.
 */
#include "host/posix/path_walk.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "host/ascii.h"
#include "host/posix/error_mapping_posix.h"
#include "host/posix/posix_path.h"
#include "host/posix/replacement.h"
#include "host/posix/root_trust.h"

namespace host {

namespace {

// Forty links are followed and the forty-first gives ELOOP, which ends a cycle of links. Each call
// of walk_from counts its own links, and follow counts separately those that it meets as a last
// entry.
constexpr int kMaxSymbolicLinks = 40;
// How many times a walk looks again at a directory that changed under it, before it fails.
constexpr int kLooksAgain = 8;

// The class of `error` met on a directory of the path, its words in *note.
HostError directory_error(int error, const std::string& path, WalkNote* note) {
  note->path = path;
  note->reason = std::strerror(error);
  return host_error_from_errno(error, {FileStep::kOpen, true, false});
}

// look_up reports a missing entry as an empty result and not as an errno, so the ENOENT is
// supplied here.
HostError missing_directory(const std::string& path, WalkNote* note) {
  return directory_error(ENOENT, path, note);
}

}  // namespace

// The name "." stands for the held directory itself, so its path is given without "/." after it. A
// default WalkedPath holds no directory and gives its bare name.
std::string WalkedPath::path() const {
  if (!directory) return name;
  if (name == ".") return directory->path;
  return join_path(directory->path, name);
}

// The components still to walk, each with the rule that finds it: the name lookup for those of a
// host path, the POSIX name as spelled for those of a native path and of a link's target.
struct PathWalk::Pending {
  // The front is walked next. Each component carries its own rule because a link's target, read as
  // native, can stand before components of a host path.
  std::deque<std::pair<std::string, bool>> components;
  // Puts the components of `text` before those still waiting. Empty parts are dropped, so doubled
  // separators count as one and a trailing one leaves no trace; callers for whom it matters add a
  // "." themselves.
  void prepend(std::string_view text, bool host_rule) {
    std::vector<std::string> parts;
    std::string part;
    for (const char byte : text) {
      if (byte == '/' || (host_rule && byte == '\\')) {
        if (!part.empty()) parts.push_back(part);
        part.clear();
      } else {
        part += byte;
      }
    }
    if (!part.empty()) parts.push_back(part);
    // Backwards, because each insertion goes before the last one: "real/sub" put before "data.dat"
    // must give real, sub, data.dat.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      components.emplace_front(*it, host_rule);
    }
  }
};

PathWalk::PathWalk(FileSystemSeam& seam) : seam_(seam) {}

// A HeldDirectory does not close its own descriptor, so one that is still shared after this point
// holds a closed number. The seam must outlive the walk.
PathWalk::~PathWalk() {
  for (const int fd : held_) seam_.close(fd);
}

std::uint32_t PathWalk::user() {
  if (!user_) user_ = seam_.effective_user();
  return *user_;
}

// The descriptor enters held_ and root_ only once both the open and the fstat succeeded. After a
// failure nothing is kept, and the next call tries again.
HostError PathWalk::root(std::shared_ptr<const HeldDirectory>* held, WalkNote* note) {
  if (!root_) {
    auto directory = std::make_shared<HeldDirectory>();
    directory->path = "/";
    if (const int error =
            seam_.open(kWorkingDirectory, "/", kOpenRead | kOpenDirectory | kOpenNonBlocking, 0,
                       &directory->fd)) {
      return directory_error(error, "/", note);
    }
    if (const int error = seam_.fstat(directory->fd, &directory->status)) {
      seam_.close(directory->fd);
      return directory_error(error, "/", note);
    }
    held_.push_back(directory->fd);
    root_ = std::move(directory);
  }
  *held = root_;
  return HostError::kNone;
}

// The flag is set before the call, so a failure is remembered as well: later calls return nothing
// with the same errno and do not ask again.
std::optional<std::string> PathWalk::working_path(int* error) {
  if (!working_path_asked_) {
    working_path_asked_ = true;
    std::string path;
    working_path_error_ = seam_.getcwd(&path);
    if (working_path_error_ == 0) working_path_ = std::move(path);
  }
  if (error != nullptr) *error = working_path_error_;
  return working_path_;
}

HostError PathWalk::working_directory(std::shared_ptr<const HeldDirectory>* held, WalkNote* note) {
  if (!working_directory_) {
    auto directory = std::make_shared<HeldDirectory>();
    // Its path is for the operator's eyes alone: the directory is opened as ".".
    directory->path = working_path().value_or(".");
    int error = seam_.open(kWorkingDirectory, ".", kOpenRead | kOpenDirectory | kOpenNonBlocking, 0,
                           &directory->fd);
    // A directory that this user may search but not read refuses the first open with EACCES. It
    // can still be walked through, so it is opened for search alone, and `listable` tells look_up
    // not to list it.
    if (error == EACCES) {
      directory->listable = false;
      error =
          seam_.open(kWorkingDirectory, ".", kOpenDirectory | kOpenSearchOnly, 0, &directory->fd);
    }
    if (error != 0) return directory_error(error, directory->path, note);
    if (const int status_error = seam_.fstat(directory->fd, &directory->status)) {
      seam_.close(directory->fd);
      return directory_error(status_error, directory->path, note);
    }
    held_.push_back(directory->fd);
    working_directory_ = std::move(directory);
  }
  *held = working_directory_;
  return HostError::kNone;
}

// Opens `name` relative to the parent's descriptor, not by its full path, which could lead
// elsewhere by now. The new directory's `parent` is left unset; walk_from fills it in after a step
// down.
HostError PathWalk::hold(const HeldDirectory& directory, const std::string& name,
                         std::shared_ptr<const HeldDirectory>* held, WalkNote* note,
                         int* open_error) {
  auto child = std::make_shared<HeldDirectory>();
  child->path = join_path(directory.path, name);
  // Never through a link: one that took the directory's place since it was looked at is refused.
  constexpr unsigned kFlags = kOpenDirectory | kOpenNoFollow;
  int error = seam_.open(directory.fd, name, kOpenRead | kFlags | kOpenNonBlocking, 0, &child->fd);
  if (error == EACCES) {
    child->listable = false;
    error = seam_.open(directory.fd, name, kFlags | kOpenSearchOnly, 0, &child->fd);
  }
  // Set from the open alone: a failing fstat also returns an error but leaves 0 here, so walk_from
  // does not take it for a directory that was replaced.
  if (open_error != nullptr) *open_error = error;
  if (error != 0) return directory_error(error, child->path, note);
  // The status is read from the descriptor, so later judgements concern the directory that was
  // opened, not the one that lstat saw before.
  if (const int status_error = seam_.fstat(child->fd, &child->status)) {
    seam_.close(child->fd);
    return directory_error(status_error, child->path, note);
  }
  held_.push_back(child->fd);
  *held = std::move(child);
  return HostError::kNone;
}

// Prefers the directory that the walk came down from, then treats the root as its own parent, and
// opens ".." only for a directory reached without stepping down, such as the working directory.
HostError PathWalk::parent_of(const std::shared_ptr<const HeldDirectory>& directory,
                              std::shared_ptr<const HeldDirectory>* parent, WalkNote* note) {
  if (directory->parent) {
    *parent = directory->parent;
    return HostError::kNone;
  }
  std::shared_ptr<const HeldDirectory> root_directory;
  if (const HostError error = root(&root_directory, note); error != HostError::kNone) return error;
  // Compared by device and inode, since the path text is only for messages and does not identify a
  // directory.
  if (directory->status.device == root_directory->status.device &&
      directory->status.inode == root_directory->status.inode) {
    *parent = root_directory;  // the root is its own parent
    return HostError::kNone;
  }
  std::shared_ptr<const HeldDirectory> held;
  if (const HostError error = hold(*directory, "..", &held, note); error != HostError::kNone) {
    return error;
  }
  // hold has put ".." at the end of the path, so a copy gets the readable one. Both copies share
  // one descriptor, which is listed once in held_ and so closed once.
  auto named = std::make_shared<HeldDirectory>(*held);
  named->path = directory_of(directory->path);
  directory->parent = named;
  *parent = std::move(named);
  return HostError::kNone;
}

// Tries the name as spelled, then, for a host component, in lower case, and lists the directory
// only when both are missing. For PLAYER.DAT an entry player.dat therefore wins over Player.dat.
// `status` is meaningful only when `entry` is set.
HostError PathWalk::look_up(const HeldDirectory& directory, const std::string& component,
                            bool host_rule, std::optional<std::string>* entry, FileStatus* status,
                            WalkNote* note) {
  entry->reset();
  const auto spelled = [&](const std::string& name) -> int {
    const int error = seam_.lstat(directory.fd, name, status);
    if (error == 0) *entry = name;
    // A missing name is no error here: `entry` stays empty and the next rule gets its turn.
    return error == ENOENT ? 0 : error;
  };
  // Temporary files of a replacement are never found.
  if (host_rule && is_replacement_name(component)) return HostError::kNone;
  if (const int error = spelled(component)) {
    return directory_error(error, join_path(directory.path, component), note);
  }
  if (*entry || !host_rule) return HostError::kNone;
  const std::string lower = lower_case(component);
  if (lower != component) {
    if (const int error = spelled(lower)) {
      return directory_error(error, join_path(directory.path, lower), note);
    }
    if (*entry) return HostError::kNone;
  }
  // The rules that need the names of the directory; one held only to walk from has none to give.
  if (!directory.listable) return HostError::kNone;
  std::vector<std::string> names;
  if (const int error = seam_.list_directory(directory.fd, ".", &names)) {
    return directory_error(error, directory.path, note);
  }
  const std::optional<std::string> found = find_entry(names, component);
  if (!found) return HostError::kNone;
  // The listing gives names only, so the status is still to be read. An entry removed since the
  // listing counts as not found.
  if (const int error = spelled(*found)) {
    return directory_error(error, join_path(directory.path, *found), note);
  }
  return HostError::kNone;
}

// link_distrust returns the end of a sentence, such as "belongs to user 65534, not root", and the
// link's path is put before it. The note is left alone when the link is accepted.
HostError PathWalk::judge_link(const HeldDirectory& directory, const std::string& name,
                               const FileStatus& link, WalkNote* note) {
  const std::string path = join_path(directory.path, name);
  std::optional<std::string> distrust =
      link_distrust(directory.status, directory.path, link, user());
  if (!distrust) return HostError::kNone;
  note->path = path;
  note->reason = "the symbolic link " + path + " " + *distrust;
  return HostError::kUntrusted;
}

// Judges the status taken when the directory was opened, and that one directory only, not those
// above it. For a user other than root it accepts without looking.
HostError PathWalk::judge_holder(const WalkedPath& walked, WalkNote* note) {
  constexpr std::uint32_t kRoot = 0;
  if (user() != kRoot || !walked.directory) return HostError::kNone;
  const std::optional<std::string> fault = root_distrust(walked.directory->status);
  if (!fault) return HostError::kNone;
  note->path = walked.path();
  note->reason = "its directory " + walked.directory->path + " " + *fault;
  return HostError::kUntrusted;
}

HostError PathWalk::walk_host_path(std::string_view host_path, WalkedPath* walked, WalkNote* note) {
  if (host_path.size() >= 2 && host_path[1] == ':') {
    if (lower_case(host_path[0]) != 'c') {
      note->path = std::string(host_path);
      note->reason = "the host has no such drive";
      return HostError::kPathNotFound;
    }
    // Only the drive goes: "C:\SRV\X" is walked from the root as "\SRV\X", while "C:X" becomes "X"
    // and starts at the working directory.
    host_path.remove_prefix(2);
  }
  return walk(host_path, true, walked, note);
}

HostError PathWalk::walk_native_path(std::string_view native_path, WalkedPath* walked,
                                     WalkNote* note) {
  // An empty native path is refused, whereas the host path "C:" leaves an empty text that walk
  // takes for the working directory.
  if (native_path.empty()) {
    note->path.clear();
    note->reason = std::strerror(ENOENT);
    return HostError::kFileNotFound;
  }
  return walk(native_path, false, walked, note);
}

// With the working directory /srv/gt the prefix is "\srv\gt\", which the directory part must equal
// byte for byte. Another spelling, such as "\SRV\GT\", is no match and is simply walked from the
// root.
bool PathWalk::names_working_directory(std::string_view directory_text) {
  const std::optional<std::string> path = working_path();
  if (!path) return false;
  // The current directory as the path rules put it in a host path: "\" and its components
  // joined by "\", as the host gave them, and a separator after them.
  std::string prefix;
  for (const char byte : *path) prefix += byte == '/' ? '\\' : byte;
  // The root's path already ends in a separator and must not get a second one.
  if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
  return directory_text == prefix;
}

// Splits "\SRV\GT\PLAYER.DAT" into "\SRV\GT\" and "PLAYER.DAT". The first part is resolved to a
// held directory once per spelling; the second is looked up anew at each call, so files that come
// and go are noticed.
HostError PathWalk::walk(std::string_view text, bool host_path, WalkedPath* walked,
                         WalkNote* note) {
  *walked = WalkedPath();
  const auto separator = [&](char byte) { return byte == '/' || (host_path && byte == '\\'); };
  const bool absolute = !text.empty() && separator(text[0]);
  // A path that ends in a separator names a directory, never a file of that name: its last
  // component is the directory's "." entry, which is no directory when the name is not one.
  std::size_t last_start = text.size();
  if (!text.empty() && !separator(text.back())) {
    while (last_start > 0 && !separator(text[last_start - 1])) --last_start;
  }
  const std::string directory_text(text.substr(0, last_start));
  std::string last(text.substr(last_start));
  if (last.empty()) last = ".";

  // The rule is part of the key because the same text can name different directories under the two
  // rules. Only successes are stored, so a directory missing now can be found by a later walk.
  const std::string key = (host_path ? "host:" : "native:") + directory_text;
  std::shared_ptr<const HeldDirectory> directory;
  if (const auto cached = reached_.find(key); cached != reached_.end()) {
    directory = cached->second;
  } else if (host_path && names_working_directory(directory_text) &&
             working_directory(&directory, note) == HostError::kNone) {
    // The path rules made the path from the current directory, which is the working directory
    // held: it is not found again from the root.
    reached_[key] = directory;
  } else {
    // Also taken when the text names the working directory but that could not be held; it is then
    // walked like any other.
    std::shared_ptr<const HeldDirectory> start;
    const HostError started = absolute ? root(&start, note) : working_directory(&start, note);
    if (started != HostError::kNone) return started;
    Pending pending;
    pending.prepend(directory_text, host_path);
    // walk_from only looks at its last component, without opening it or following a link. With "."
    // at the end, each named directory before it is stepped into, and an empty directory part
    // yields the start itself.
    pending.components.emplace_back(".", false);
    WalkedPath reached;
    if (const HostError error = walk_from(start, pending, &reached, note);
        error != HostError::kNone) {
      return error;
    }
    directory = reached.directory;
    reached_[key] = directory;
  }
  Pending pending;
  pending.components.emplace_back(last, host_path);
  return walk_from(directory, pending, walked, note);
}

// Steps down through `pending`, swapping each link on the way for its target. The callers put in
// at least one component; with none, `walked` would come back untouched.
HostError PathWalk::walk_from(std::shared_ptr<const HeldDirectory> start, Pending& pending,
                              WalkedPath* walked, WalkNote* note) {
  std::shared_ptr<const HeldDirectory> directory = std::move(start);
  int links = 0;
  int changes = 0;
  while (!pending.components.empty()) {
    // Copied, not bound by reference, because the next line destroys the element.
    const auto [component, host_rule] = pending.components.front();
    pending.components.pop_front();
    const bool last = pending.components.empty();
    if (component == "." || component == "..") {
      if (component == "..") {
        std::shared_ptr<const HeldDirectory> parent;
        if (const HostError error = parent_of(directory, &parent, note);
            error != HostError::kNone) {
          return error;
        }
        // For /srv/link/../data.dat with link leading to real/sub, the directory held is
        // /srv/real/sub, so this step gives /srv/real and not /srv.
        directory = std::move(parent);
      }
      if (last) {
        walked->directory = directory;
        walked->name = ".";
        walked->found = true;
        walked->status = directory->status;
      }
      continue;
    }
    std::optional<std::string> entry;
    FileStatus status;
    if (const HostError error = look_up(*directory, component, host_rule, &entry, &status, note);
        error != HostError::kNone) {
      return error;
    }
    if (last) {
      walked->directory = directory;
      walked->name = entry ? *entry : component;
      walked->found = entry.has_value();
      walked->status = status;
      // Taken from the component as given, whether or not an entry of that name exists.
      if (host_rule) walked->device = device_named(component);
      return HostError::kNone;
    }
    const std::string path = join_path(directory->path, entry ? *entry : component);
    if (!entry) return missing_directory(path, note);
    if (status.type == FileType::kSymbolicLink) {
      if (const HostError error = judge_link(*directory, *entry, status, note);
          error != HostError::kNone) {
        return error;
      }
      std::string target;
      if (++links > kMaxSymbolicLinks) return directory_error(ELOOP, path, note);
      if (const int error = seam_.read_link(directory->fd, *entry, &target)) {
        return directory_error(error, path, note);
      }
      if (target.empty()) return missing_directory(path, note);
      // A relative target goes on from `directory`, which still is the one that holds the link; an
      // absolute one starts again at the root.
      if (target[0] == '/') {
        if (const HostError error = root(&directory, note); error != HostError::kNone) {
          return error;
        }
      }
      pending.prepend(target, false);
      continue;
    }
    if (status.type != FileType::kDirectory) return directory_error(ENOTDIR, path, note);
    std::shared_ptr<const HeldDirectory> child;
    int open_error = 0;
    const HostError held = hold(*directory, *entry, &child, note, &open_error);
    // A link or a file took the directory's place between its look and its open: it is looked
    // at again as it is now, and judged as such.
    if ((open_error == ELOOP || open_error == ENOTDIR) && ++changes <= kLooksAgain) {
      // The component goes back as it was given, so the whole lookup is repeated and a link now in
      // its place gets judged. Eight changes are borne in one walk; at the ninth the error of the
      // open is returned.
      pending.components.emplace_front(component, host_rule);
      continue;
    }
    if (held != HostError::kNone) return held;
    // Stepping out of it again needs no lookup by name.
    child->parent = directory;
    directory = std::move(child);
  }
  return HostError::kNone;
}

// Each round replaces `walked` by what its link leads to, until the entry is missing or no link. A
// missing directory within a target is a failure, unlike a missing last component.
HostError PathWalk::follow(WalkedPath* walked, WalkNote* note) {
  for (int links = 0; walked->found && walked->status.type == FileType::kSymbolicLink; ++links) {
    const HeldDirectory& directory = *walked->directory;
    const std::string path = walked->path();
    if (const HostError error = judge_link(directory, walked->name, walked->status, note);
        error != HostError::kNone) {
      return error;
    }
    if (links >= kMaxSymbolicLinks) return directory_error(ELOOP, path, note);
    std::string target;
    if (const int error = seam_.read_link(directory.fd, walked->name, &target)) {
      return directory_error(error, path, note);
    }
    // As the last entry, a link with an empty target counts as leading to nothing, while walk_from
    // fails on one met on the way.
    if (target.empty()) {
      walked->found = false;
      return HostError::kNone;
    }
    std::shared_ptr<const HeldDirectory> start = walked->directory;
    if (target[0] == '/') {
      if (const HostError error = root(&start, note); error != HostError::kNone) return error;
    }
    Pending pending;
    pending.prepend(target, false);
    // prepend drops the trailing separator, so "." keeps its meaning: the target "data/" must be a
    // directory, and a plain file of that name gives ENOTDIR.
    if (target.back() == '/') pending.components.emplace_back(".", false);
    if (pending.components.empty()) pending.components.emplace_back(".", false);
    // Walked into a separate result, so that after a failure `walked` still names the link that
    // could not be followed.
    WalkedPath next;
    if (const HostError error = walk_from(start, pending, &next, note); error != HostError::kNone) {
      return error;
    }
    *walked = std::move(next);
  }
  return HostError::kNone;
}

}  // namespace host

/*
 * Keeps a whole file system in memory as a tree of shared nodes and answers the seam's calls on it
 * with 0 or an errno. Calls by path go through look_up(), which finds a node and the directory
 * entry that names it; calls by descriptor go through find(). A node has current and durable
 * contents: calls change the current ones, fsync() copies them to the durable ones, and crash()
 * settles which survive. Setup methods such as add_file() act on the tree directly and leave alone
 * the change count, which moves only in done().
 */
#include "fake/memory_seam.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>

namespace host {

// Directory entries and descriptors own a node through shared pointers, so a file whose last name
// is gone lives on while a descriptor has it open. A name in a durable map keeps its node as well,
// which is how a power loss can bring back a file that was unlinked.
struct MemorySeam::Node {
  FileType type = FileType::kRegular;
  std::uint32_t mode = 0644;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t links = 0;    // directory entries naming it
  std::string bytes;          // a regular file's contents
  std::string target;         // a symbolic link's target
  std::string durable_bytes;  // a regular file's contents at its last fsync
  MemoryDevice device = MemoryDevice::kNull;
  std::map<std::string, std::string> attributes;  // extended attributes
  bool append_only = false;                       // a directory's chattr +a
  std::uint64_t inode = 0;
  std::int64_t modified = 0;                                     // nanoseconds on the fake's clock
  std::map<std::string, std::shared_ptr<Node>> entries;          // a directory's names
  std::map<std::string, std::shared_ptr<Node>> durable_entries;  // its names at its last fsync
  // Weak because the parent's entries already own the child; a shared pointer back would form a
  // cycle that is never freed.
  std::weak_ptr<Node> parent;  // a directory's: the directory that holds it, for ".."
};

// Where a path leads: the directory that holds its last component, that component's name, and
// the node it names (null when the directory has no such entry). `error` is set when the path
// cannot be followed that far.
struct MemorySeam::Lookup {
  int error = 0;
  std::shared_ptr<Node> parent;
  std::string name;
  std::shared_ptr<Node> node;
};

namespace {

// The 41st link met on one path gives ELOOP, which is what ends the walk for a link that leads to
// itself.
constexpr int kMaxSymbolicLinks = 40;
constexpr std::uint64_t kDevice = 1;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Empty components are dropped: "//a/b/" gives a and b, while "/" and "" both give an empty list.
// A caller to whom the difference matters has to look at the path itself.
std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char byte : path) {
    if (byte == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += byte;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

MemorySeam::MemorySeam() : root_(std::make_shared<Node>()) {
  root_->inode = next_inode_++;
  touch(*root_);
  root_->type = FileType::kDirectory;
  root_->mode = 0755;
  // No directory entry names the root, so its link is set by hand, here and again in crash().
  root_->links = 1;
  add_directory("/tmp", 01777);
  add_device("/dev/null", MemoryDevice::kNull);
  add_device("/dev/tty", MemoryDevice::kTerminal);
  add_device("/dev/full", MemoryDevice::kFull);
  // Has to come after /dev/tty is added, because the descriptors take their node from a look-up of
  // that path.
  open_standard_descriptors();
  // The fixed seed makes every fake draw the same sequence, so runs repeat unless
  // set_random_source() puts another source in.
  random_source_ = [generator = std::mt19937_64(20261223)]() mutable { return generator(); };
}

MemorySeam::~MemorySeam() = default;

void MemorySeam::open_standard_descriptors() {
  const Lookup tty = look_up("/dev/tty", true);
  for (int fd = 0; fd <= 2; ++fd) {
    descriptors_[fd] = Descriptor{tty.node, "/dev/tty", fd == 0 ? kOpenRead : kOpenWrite, 0};
  }
}

std::shared_ptr<MemorySeam::Node> MemorySeam::new_node() {
  auto node = std::make_shared<Node>();
  node->inode = next_inode_++;
  touch(*node);
  return node;
}

// Moves the clock on by a fixed step and never reads the real time, so modification times are the
// same in every run and follow the order of the changes.
void MemorySeam::touch(Node& node) {
  clock_nanoseconds_ += kClockStepNanoseconds;
  node.modified = clock_nanoseconds_;
}

MemorySeam::Lookup MemorySeam::look_up(const std::string& path, bool follow_last) const {
  return look_up(kWorkingDirectory, path, follow_last);
}

// The root has no parent, so ".." from it stays at the root. The same answer serves a directory
// whose parent node no longer exists.
std::shared_ptr<MemorySeam::Node> MemorySeam::parent_of(const std::shared_ptr<Node>& node) const {
  std::shared_ptr<Node> parent = node->parent.lock();
  return parent ? parent : root_;
}

// Puts a node under a name, replacing whatever the name held, and points a directory's ".." at its
// new holder. Link counts are left to the caller: rename() and exchange() only move names, while
// link_unnamed() and make_node() add one and have to count it. Only the current entries change, so
// the name is not durable yet.
void MemorySeam::place(const std::shared_ptr<Node>& directory, const std::string& name,
                       std::shared_ptr<Node> node) {
  if (node->type == FileType::kDirectory) node->parent = directory;
  directory->entries[name] = std::move(node);
}

// Walks the path one component at a time, with the components still to come kept in `pending`, the
// next one at its back. A symbolic link is followed by pushing its target's components there. When
// only the last component is missing, the result has no error but a null node, with parent and
// name set, so that callers can create the entry; a missing component before that is ENOENT.
MemorySeam::Lookup MemorySeam::look_up(int directory, const std::string& path,
                                       bool follow_last) const {
  Lookup result;
  if (path.empty()) {
    result.error = ENOENT;
    return result;
  }
  std::vector<std::string> pending = split(path);
  std::shared_ptr<Node> current = root_;
  if (path[0] != '/') {
    if (directory == kWorkingDirectory) {
      // The working directory is held as a path and walked again from the root on each call, so a
      // relative path fails with ENOENT once that directory has been removed.
      std::vector<std::string> base = split(working_directory_);
      pending.insert(pending.begin(), base.begin(), base.end());
    } else {
      const auto held = descriptors_.find(directory);
      if (held == descriptors_.end()) {
        result.error = EBADF;
        return result;
      }
      // A descriptor, by contrast, holds the node itself, so paths relative to it still work after
      // the directory was renamed.
      current = held->second.node;
    }
  }
  std::reverse(pending.begin(), pending.end());
  if (current->type != FileType::kDirectory) {
    result.error = ENOTDIR;
    return result;
  }
  // Nothing is left to walk for "/" or for a path of slashes only: the starting directory stands
  // for itself under the name ".".
  if (pending.empty()) {
    result.parent = current;
    result.name = ".";
    result.node = current;
    return result;
  }
  int links_followed = 0;
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    const bool last = pending.empty();
    if (current->type != FileType::kDirectory) {
      result.error = ENOTDIR;
      return result;
    }
    std::shared_ptr<Node> node;
    if (name == ".") {
      node = current;
    } else if (name == "..") {
      node = parent_of(current);
    } else {
      const auto entry = current->entries.find(name);
      if (entry != current->entries.end()) node = entry->second;
    }
    // Set before the node is checked, so a missing last component still reports where it would go.
    // If the last component is a link that gets followed, the target's own last component
    // overwrites both.
    if (last) {
      result.parent = current;
      result.name = name;
    }
    if (!node) {
      if (!last) result.error = ENOENT;
      return result;
    }
    // Links in the middle of a path are followed whatever the caller asked; `follow_last` decides
    // only about the last component.
    if (node->type == FileType::kSymbolicLink && (!last || follow_last)) {
      if (++links_followed > kMaxSymbolicLinks) {
        result.error = ELOOP;
        return result;
      }
      if (node->target.empty()) {
        result.error = ENOENT;
        return result;
      }
      // A relative target continues from the directory that holds the link, as `current` has not
      // moved. With /a/l leading to "../b", the path /a/l/f becomes "..", "b", "f" from /a and
      // ends at /b/f.
      std::vector<std::string> target = split(node->target);
      std::reverse(target.begin(), target.end());
      pending.insert(pending.end(), target.begin(), target.end());
      if (node->target[0] == '/') current = root_;
      if (pending.empty()) {  // a link to "/"
        result.parent = root_;
        result.name = ".";
        result.node = root_;
        return result;
      }
      continue;
    }
    if (last) {
      result.node = node;
    } else {
      current = node;
    }
  }
  return result;
}

// Works on the text only, for the path that a descriptor remembers: links and ".." stay as
// written, and nothing is checked to exist.
std::string MemorySeam::full_path(int directory, const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  const std::string base = directory == kWorkingDirectory ? working_directory_ : path_of(directory);
  if (path.empty() || path == ".") return base;
  return base == "/" ? "/" + path : base + "/" + path;
}

// Gives `node` a name for the setup methods, creating missing directories with mode 0755 on the
// way. Each name goes into both the current and the durable entries, and the node's bytes become
// its durable bytes, so a power loss directly after setup loses nothing.
std::shared_ptr<MemorySeam::Node> MemorySeam::make_node(const std::string& path,
                                                        std::shared_ptr<Node> node) {
  std::shared_ptr<Node> directory = root_;
  std::vector<std::string> parts = split(path);
  if (!path.empty() && path[0] != '/') {
    std::vector<std::string> base = split(working_directory_);
    parts.insert(parts.begin(), base.begin(), base.end());
  }
  // What is set up is durable at once.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::shared_ptr<Node> entry = directory->entries[parts[i]];
    if (!entry) {
      entry = new_node();
      entry->type = FileType::kDirectory;
      entry->mode = 0755;
      entry->links = 1;
      place(directory, parts[i], entry);
      directory->durable_entries[parts[i]] = entry;
    }
    directory = entry;
  }
  if (parts.empty()) return root_;
  // The file that held this name loses a link. Adding a node again under its own name takes one
  // off here and puts it back below, so its count stays right.
  if (const auto old = directory->entries.find(parts.back()); old != directory->entries.end()) {
    --old->second->links;
  }
  ++node->links;
  node->durable_bytes = node->bytes;
  place(directory, parts.back(), node);
  directory->durable_entries[parts.back()] = node;
  return node;
}

void MemorySeam::add_directory(const std::string& path, std::uint32_t mode) {
  auto node = new_node();
  node->type = FileType::kDirectory;
  node->mode = mode;
  // A directory that is already there only gets the new mode; replacing its node would lose its
  // entries.
  const Lookup existing = look_up(path, true);
  if (existing.node && existing.node->type == FileType::kDirectory) {
    existing.node->mode = mode;
    return;
  }
  make_node(path, node);
}

void MemorySeam::add_file(const std::string& path, const std::string& bytes, std::uint32_t mode) {
  auto node = new_node();
  node->bytes = bytes;
  node->durable_bytes = bytes;
  node->mode = mode;
  make_node(path, node);
}

// Unlike add_file(), this keeps the node, so open descriptors and other hard links see the new
// bytes. The durable bytes stay as they were: a power loss brings the old contents back. A path
// that names no regular file is ignored.
void MemorySeam::write_in_place(const std::string& path, const std::string& bytes) {
  const Lookup found = look_up(path, true);
  if (!found.node || found.node->type != FileType::kRegular) return;
  found.node->bytes = bytes;
  touch(*found.node);
}

void MemorySeam::add_symbolic_link(const std::string& path, const std::string& target) {
  auto node = new_node();
  node->type = FileType::kSymbolicLink;
  node->mode = 0777;
  node->target = target;
  make_node(path, node);
}

void MemorySeam::remove(const std::string& path) {
  const Lookup found = look_up(path, false);
  if (!found.node) return;
  --found.node->links;
  // Both maps lose the name, so a later power loss does not bring the file back, as it could after
  // unlink().
  found.parent->entries.erase(found.name);
  found.parent->durable_entries.erase(found.name);
}

void MemorySeam::add_hard_link(const std::string& existing, const std::string& path) {
  const Lookup found = look_up(existing, false);
  // The same node gets a second name and its link count goes up. make_node() also makes the file's
  // current bytes durable, including any written since its last fsync.
  if (found.node) make_node(path, found.node);
}

void MemorySeam::add_device(const std::string& path, MemoryDevice kind) {
  auto node = new_node();
  node->type = FileType::kCharacterDevice;
  node->mode = 0666;
  node->device = kind;
  make_node(path, node);
}

void MemorySeam::set_owner(const std::string& path, std::uint32_t owner, std::uint32_t group) {
  const Lookup found = look_up(path, false);
  if (!found.node) return;
  found.node->owner = owner;
  found.node->group = group;
}

void MemorySeam::set_mode(const std::string& path, std::uint32_t mode) {
  const Lookup found = look_up(path, false);
  if (found.node) found.node->mode = mode;
}

void MemorySeam::set_working_directory(const std::string& path) {
  add_directory(path);
  std::string absolute;
  // Rebuilds the path from its components, so "//a/b/" is kept as "/a/b". The root has no
  // components and would come out empty, hence the "/" below.
  for (const std::string& part : split(path)) absolute += "/" + part;
  working_directory_ = absolute.empty() ? "/" : absolute;
}

void MemorySeam::add_fifo(const std::string& path) {
  auto node = new_node();
  node->type = FileType::kOther;
  make_node(path, node);
}

void MemorySeam::add_attribute(const std::string& path, const std::string& name,
                               const std::string& value) {
  const Lookup found = look_up(path, false);
  if (found.node) found.node->attributes[name] = value;
}

void MemorySeam::set_unnamed_files(bool supported) { unnamed_files_ = supported; }

void MemorySeam::set_append_only(const std::string& directory, bool append_only) {
  const Lookup found = look_up(directory, true);
  if (found.node && found.node->type == FileType::kDirectory) found.node->append_only = append_only;
}

void MemorySeam::set_random_source(std::function<std::uint64_t()> source) {
  random_source_ = std::move(source);
}

bool MemorySeam::exists(const std::string& path) const {
  return look_up(path, false).node != nullptr;
}

// An empty regular file gives an empty string; nullopt means that the name is missing or belongs
// to something else, a symbolic link included, as the last link is not followed.
std::optional<std::string> MemorySeam::contents(const std::string& path) const {
  const Lookup found = look_up(path, false);
  if (!found.node || found.node->type != FileType::kRegular) return std::nullopt;
  return found.node->bytes;
}

FileStatus MemorySeam::describe(const Node& node) {
  FileStatus result;
  result.type = node.type;
  result.mode = node.mode;
  result.owner = node.owner;
  result.group = node.group;
  result.links = node.links;
  // A link's size is the length of its target, as lstat reports it. Directories and devices hold
  // no bytes and show 0.
  result.size = node.type == FileType::kSymbolicLink ? node.target.size() : node.bytes.size();
  result.device = kDevice;
  result.inode = node.inode;
  // A clock value of 1'500'000'000 splits into 1 second and 500'000'000 nanoseconds.
  result.modified_seconds = node.modified / kNanosecondsPerSecond;
  result.modified_nanoseconds = static_cast<std::uint32_t>(node.modified % kNanosecondsPerSecond);
  return result;
}

std::map<std::string, std::string> MemorySeam::attributes(const std::string& path) const {
  const Lookup found = look_up(path, false);
  return found.node ? found.node->attributes : std::map<std::string, std::string>{};
}

std::optional<FileStatus> MemorySeam::status(const std::string& path) const {
  const Lookup found = look_up(path, false);
  if (!found.node) return std::nullopt;
  return describe(*found.node);
}

std::vector<std::string> MemorySeam::names_in(const std::string& directory) const {
  std::vector<std::string> names;
  const Lookup found = look_up(directory, true);
  if (!found.node || found.node->type != FileType::kDirectory) return names;
  for (const auto& entry : found.node->entries) names.push_back(entry.first);
  return names;
}

// Descriptors 0 to 2 are left out, so a test can expect 0 once everything it opened is closed.
std::size_t MemorySeam::open_descriptors() const {
  return static_cast<std::size_t>(std::count_if(descriptors_.begin(), descriptors_.end(),
                                                [](const auto& entry) { return entry.first > 2; }));
}

std::size_t MemorySeam::open_file_descriptors() const {
  return static_cast<std::size_t>(
      std::count_if(descriptors_.begin(), descriptors_.end(), [](const auto& entry) {
        return entry.first > 2 && entry.second.node->type != FileType::kDirectory;
      }));
}

void MemorySeam::set_disk_capacity(std::uint64_t bytes) { disk_capacity_ = bytes; }

// Rebuilds the tree as the crash leaves it, then replaces the descriptors and the process's
// standard streams. A process kill keeps all names and bytes. Every other kind takes file contents
// back to their last fsync, and a power loss also takes each directory back to its last fsynced
// names. So a new file whose directory was fsynced, but which was not itself, is found empty after
// a power loss.
void MemorySeam::crash(CrashKind kind) {
  // The files that a crash finds, from the root down: through the durable names after a power
  // loss, through the current ones otherwise.
  std::vector<Node*> reached;
  std::vector<std::shared_ptr<Node>> pending{root_};
  while (!pending.empty()) {
    const std::shared_ptr<Node> node = pending.back();
    pending.pop_back();
    // A file with two names is reached twice but must be handled once.
    if (std::find(reached.begin(), reached.end(), node.get()) != reached.end()) continue;
    reached.push_back(node.get());
    // Has to happen before the children are queued below, so that the walk goes on through the
    // names that survive.
    if (kind == CrashKind::kPowerLoss) node->entries = node->durable_entries;
    if (kind != CrashKind::kProcessKill) node->bytes = node->durable_bytes;
    // What the machine finds after the crash is what is on its disk.
    node->durable_entries = node->entries;
    node->durable_bytes = node->bytes;
    // Links are zeroed over the whole walk and counted only in the second loop. Counting here
    // would go wrong for a node reached later, whose count would be zeroed again.
    node->links = 0;
    for (const auto& entry : node->entries) {
      if (entry.second->type == FileType::kDirectory) entry.second->parent = node;
      pending.push_back(entry.second);
    }
  }
  root_->links = 1;
  for (Node* node : reached) {
    for (const auto& entry : node->entries) ++entry.second->links;
  }
  // Dropping the descriptors also frees files that only they kept alive, and releases every lock,
  // since locks are kept in the descriptors.
  descriptors_.clear();
  open_standard_descriptors();
  process_.open_standard_streams();
}

// Walks the tree and counts current bytes only. A hard-linked file counts once however many names
// it has.
std::uint64_t MemorySeam::bytes_stored() const {
  // Every regular file reachable from the root or from a descriptor, each counted once.
  std::vector<const Node*> seen;
  std::uint64_t total = 0;
  std::vector<const Node*> pending{root_.get()};
  // An unlinked file that is still open goes on using space, as on a real disk, until its last
  // descriptor is closed.
  for (const auto& entry : descriptors_) pending.push_back(entry.second.node.get());
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (std::find(seen.begin(), seen.end(), node) != seen.end()) continue;
    seen.push_back(node);
    total += node->bytes.size();
    for (const auto& entry : node->entries) pending.push_back(entry.second.get());
  }
  return total;
}

std::string MemorySeam::path_of(int fd) const {
  const auto descriptor = descriptors_.find(fd);
  return descriptor == descriptors_.end() ? std::string() : descriptor->second.path;
}

MemorySeam::Descriptor* MemorySeam::find(int fd) {
  const auto descriptor = descriptors_.find(fd);
  return descriptor == descriptors_.end() ? nullptr : &descriptor->second;
}

// The success return of calls that may change the file system. `changed` is false when a call
// succeeded without effect, such as a write of 0 bytes, so that the count does not move.
int MemorySeam::done(bool changed) {
  if (changed) ++changes_;
  return 0;
}

// Finds or creates the file, checks it against the flags and hands out a descriptor. A created
// file is named only in the current entries: until its directory is fsynced, a power loss removes
// it. Only the creation counts as a change, not the opening.
int MemorySeam::open(int directory, const std::string& path, unsigned flags, std::uint32_t mode,
                     int* fd) {
  const std::string opened_path = full_path(directory, path);
  // An unnamed file belongs to no directory: `path` only has to lead to one. The node keeps 0
  // links until link_unnamed() names it, and vanishes with its last descriptor otherwise.
  if ((flags & kOpenUnnamed) != 0) {
    if (!unnamed_files_) return EOPNOTSUPP;
    const Lookup holder = look_up(directory, path, true);
    if (holder.error != 0) return holder.error;
    if (!holder.node) return ENOENT;
    if (holder.node->type != FileType::kDirectory) return ENOTDIR;
    auto node = new_node();
    node->mode = mode & 07777;
    node->owner = process_.user();
    node->group = process_.group();
    *fd = new_descriptor(Descriptor{node, opened_path, flags});
    return 0;
  }
  const bool create = (flags & kOpenCreate) != 0;
  const bool exclusive = create && (flags & kOpenExclusive) != 0;
  const bool writing = (flags & kOpenWrite) != 0;
  // An exclusive create must not follow a link in last place: the link itself counts as the
  // existing file and gives EEXIST, even when its target is missing.
  Lookup found = look_up(directory, path, !exclusive && (flags & kOpenNoFollow) == 0);
  if (found.error != 0) return found.error;
  bool changed = false;
  if (found.node && exclusive) return EEXIST;
  if (!found.node) {
    if (!create) return ENOENT;
    if (found.parent == nullptr) return ENOENT;
    if (found.name == "." || found.name == "..") return EISDIR;
    // A dangling symbolic link as the last component has been followed: its target is created.
    auto node = new_node();
    node->mode = mode & 07777;
    node->owner = process_.user();
    node->group = process_.group();
    node->links = 1;
    place(found.parent, found.name, node);
    found.node = node;
    changed = true;
  }
  const std::shared_ptr<Node>& node = found.node;
  if (node->type == FileType::kSymbolicLink) return ELOOP;  // kOpenNoFollow
  if (node->type == FileType::kOther) {
    // Opening a FIFO would wait here for its other end, which never comes in a single-threaded
    // fake. The flag lets a test see that the code would have hung, and the errno lets the call
    // return.
    if ((flags & kOpenNonBlocking) == 0) {
      waited_forever_ = true;
      return EINTR;
    }
    // A non-blocking open for writing fails when nobody reads the FIFO, as POSIX has it; one for
    // reading succeeds.
    if (writing) return ENXIO;
  }
  if ((flags & kOpenDirectory) != 0 && node->type != FileType::kDirectory) return ENOTDIR;
  if (node->type == FileType::kDirectory && writing) return EISDIR;
  *fd = new_descriptor(Descriptor{node, opened_path, flags});
  return done(changed);
}

// Takes the lowest free number from 3 up, as the system does, so a number comes back into use as
// soon as it is closed.
int MemorySeam::new_descriptor(Descriptor descriptor) {
  int number = 3;
  while (descriptors_.count(number) != 0) ++number;
  // The description number tells one opening from another. A copy from duplicate() that already
  // has one keeps it, and lock() relies on that to treat both as the same holder.
  if (descriptor.description == 0) descriptor.description = ++descriptions_;
  descriptors_[number] = std::move(descriptor);
  return number;
}

int MemorySeam::close(int fd) { return descriptors_.erase(fd) != 0 ? 0 : EBADF; }

int MemorySeam::read(int fd, void* buffer, std::size_t size, std::size_t* got) {
  Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  // Descriptor 0 can be read whatever its flags say.
  if ((open_file->flags & kOpenRead) == 0 && fd != 0) return EBADF;
  const Node& node = *open_file->node;
  *got = 0;
  if (node.type == FileType::kDirectory) return EISDIR;
  if (node.type == FileType::kCharacterDevice) {
    // Reading this device fills the buffer with zero bytes, as /dev/full does on Linux. The null
    // device matches neither branch and reads as end of file, with *got at 0.
    if (node.device == MemoryDevice::kFull) {
      std::memset(buffer, 0, size);
      *got = size;
    } else if (node.device == MemoryDevice::kTerminal) {
      const std::string keys = process_.take_keys(size);
      // Relies on take_keys() returning no more than the `size` bytes asked for.
      std::memcpy(buffer, keys.data(), keys.size());
      *got = keys.size();
    }
    return 0;
  }
  // At or past the end nothing is copied and *got stays 0, which is how the end of the file shows.
  if (open_file->offset < node.bytes.size()) {
    const std::size_t start = static_cast<std::size_t>(open_file->offset);
    *got = std::min(size, node.bytes.size() - start);
    std::memcpy(buffer, node.bytes.data() + start, *got);
    open_file->offset += *got;
  }
  return 0;
}

int MemorySeam::write(int fd, const void* data, std::size_t size, std::size_t* written) {
  Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  if ((open_file->flags & kOpenWrite) == 0) return EBADF;
  Node& node = *open_file->node;
  const char* bytes = static_cast<const char*>(data);
  *written = 0;
  // Descriptors 1 and 2 go to the process's streams by number, before the node is looked at.
  if (fd == 1 || fd == 2) {
    if (fd == 1) {
      process_.write_standard_output(bytes, size);
    } else {
      process_.write_standard_error(bytes, size);
    }
    *written = size;
    return 0;
  }
  if (node.type == FileType::kCharacterDevice) {
    // An empty write to the full device succeeds; any other gets ENOSPC.
    if (node.device == MemoryDevice::kFull && size > 0) return ENOSPC;
    if (node.device == MemoryDevice::kTerminal) process_.write_terminal(bytes, size);
    *written = size;
    return 0;
  }
  if (const int error = store(node, open_file->offset, bytes, size, written)) return error;
  // Moves on by what was stored, not by what was asked, so after a short write the caller can go
  // on with the rest.
  open_file->offset += *written;
  return done(*written > 0);
}

// Copies bytes into a node for write() and write_at(), up to the disk's capacity if one is set.
// When only a part fits, it stores that part and returns 0 with *stored below `size`; ENOSPC comes
// only when not one byte fits. Overwriting existing bytes takes no room, so it works on a full
// disk.
int MemorySeam::store(Node& node, std::uint64_t offset, const char* bytes, std::size_t size,
                      std::size_t* stored) {
  std::size_t fits = size;
  if (disk_capacity_) {
    const std::uint64_t end = offset + size;
    const std::uint64_t growth = end > node.bytes.size() ? end - node.bytes.size() : 0;
    const std::uint64_t used = bytes_stored();
    const std::uint64_t room = used < *disk_capacity_ ? *disk_capacity_ - used : 0;
    if (growth > room) {
      // With a file of 10 bytes, room for 3 and a write of 8 bytes at offset 8, the end would be
      // 16 and the growth 6. The file can reach 13, so 5 bytes are stored: 2 over old ones and 3
      // new.
      const std::uint64_t reachable = std::max<std::uint64_t>(node.bytes.size(), offset) + room;
      fits = reachable > offset ? static_cast<std::size_t>(reachable - offset) : 0;
      fits = std::min(fits, size);
      if (fits == 0 && size > 0) return ENOSPC;
    }
  }
  const std::size_t start = static_cast<std::size_t>(offset);
  if (node.bytes.size() < start + fits) node.bytes.resize(start + fits, '\0');
  std::memcpy(node.bytes.data() + start, bytes, fits);
  if (fits > 0) touch(node);
  *stored = fits;
  return 0;
}

// Leaves the descriptor's own offset where it is, so it can be mixed with write() calls. Only
// regular files have positions to write at; the rest give ESPIPE.
int MemorySeam::write_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
                         std::size_t* written) {
  Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  if ((open_file->flags & kOpenWrite) == 0) return EBADF;
  Node& node = *open_file->node;
  *written = 0;
  if (node.type != FileType::kRegular) return ESPIPE;
  if (const int error = store(node, offset, static_cast<const char*>(data), size, written)) {
    return error;
  }
  return done(*written > 0);
}

// Answers whether the file could grow to `length` within the capacity. The node stays as it is,
// size included, and a length within the current size needs no room.
int MemorySeam::reserve(int fd, std::uint64_t length) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  if ((open_file->flags & kOpenWrite) == 0) return EBADF;
  const Node& node = *open_file->node;
  if (node.type != FileType::kRegular) return ENODEV;
  if (disk_capacity_ && length > node.bytes.size()) {
    const std::uint64_t used = bytes_stored();
    const std::uint64_t room = used < *disk_capacity_ ? *disk_capacity_ - used : 0;
    if (length - node.bytes.size() > room) return ENOSPC;
  }
  return 0;
}

int MemorySeam::truncate(int fd, std::uint64_t length) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  if ((open_file->flags & kOpenWrite) == 0) return EINVAL;
  Node& node = *open_file->node;
  if (node.type != FileType::kRegular) return EINVAL;
  // Cutting to the size the file already has succeeds and renews its modification time, but is not
  // counted as a change.
  const bool changed = node.bytes.size() != length;
  node.bytes.resize(static_cast<std::size_t>(length), '\0');
  touch(node);
  return done(changed);
}

// Makes the contents of this one node durable. For a new file that covers its bytes but not its
// name, which needs an fsync of the directory holding it. It is not counted as a change, as the
// visible file system stays the same.
int MemorySeam::fsync(int fd) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  Node& node = *open_file->node;
  node.durable_bytes = node.bytes;
  node.durable_entries = node.entries;
  return 0;
}

int MemorySeam::fstat(int fd, FileStatus* status) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  *status = describe(*open_file->node);
  return 0;
}

int MemorySeam::lstat(int directory, const std::string& path, FileStatus* status) {
  const Lookup found = look_up(directory, path, false);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  *status = describe(*found.node);
  return 0;
}

int MemorySeam::read_link(int directory, const std::string& path, std::string* target) {
  const Lookup found = look_up(directory, path, false);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  if (found.node->type != FileType::kSymbolicLink) return EINVAL;
  *target = found.node->target;
  return 0;
}

int MemorySeam::list_directory(int directory, const std::string& path,
                               std::vector<std::string>* names) {
  const Lookup found = look_up(directory, path, true);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  if (found.node->type != FileType::kDirectory) return ENOTDIR;
  // Replaces what the caller's vector held. The names come in the map's sorted order, without "."
  // and "..".
  names->clear();
  for (const auto& entry : found.node->entries) names->push_back(entry.first);
  return 0;
}

// Moves a name in the current entries only: until the directories are fsynced, a power loss brings
// the old names back. The source's link count stays the same, since it loses one name and gains
// another.
int MemorySeam::rename(int from_directory, const std::string& from, int to_directory,
                       const std::string& to) {
  const Lookup source = look_up(from_directory, from, false);
  if (source.error != 0) return source.error;
  if (!source.node) return ENOENT;
  const Lookup destination = look_up(to_directory, to, false);
  if (destination.error != 0) return destination.error;
  if (!destination.parent) return ENOENT;
  // Two names of the same file: as POSIX has it, rename succeeds and leaves both in place.
  if (destination.node == source.node) return 0;
  // An append-only directory may gain names but not lose or replace them, so moving a file into
  // one under a new name is allowed.
  if (source.parent->append_only || (destination.node && destination.parent->append_only)) {
    return EPERM;
  }
  if (destination.node) {
    const bool source_is_directory = source.node->type == FileType::kDirectory;
    const bool destination_is_directory = destination.node->type == FileType::kDirectory;
    if (destination_is_directory && !source_is_directory) return EISDIR;
    if (!destination_is_directory && source_is_directory) return ENOTDIR;
    if (destination_is_directory && !destination.node->entries.empty()) return ENOTEMPTY;
    // The replaced file loses this name but stays readable through descriptors that have it open.
    --destination.node->links;
  }
  source.parent->entries.erase(source.name);
  place(destination.parent, destination.name, source.node);
  return done();
}

int MemorySeam::rename_without_replacing(int from_directory, const std::string& from,
                                         int to_directory, const std::string& to) {
  // The destination is checked before the source, so an existing destination gives EEXIST even
  // when the source is missing.
  const Lookup destination = look_up(to_directory, to, false);
  if (destination.error != 0) return destination.error;
  if (destination.node) return EEXIST;
  return rename(from_directory, from, to_directory, to);
}

// Both names must exist, and neither is absent at any point. Each node gives up one name and takes
// the other, so the link counts stay right, and place() gives moved directories their new parent.
int MemorySeam::exchange(int first_directory, const std::string& first, int second_directory,
                         const std::string& second) {
  const Lookup one = look_up(first_directory, first, false);
  if (one.error != 0) return one.error;
  const Lookup other = look_up(second_directory, second, false);
  if (other.error != 0) return other.error;
  if (!one.node || !other.node) return ENOENT;
  if (one.parent->append_only || other.parent->append_only) return EPERM;
  place(one.parent, one.name, other.node);
  place(other.parent, other.name, one.node);
  return done();
}

// Takes away the current name only. Open descriptors keep the file, and the durable entry stays
// until the directory is fsynced, so a power loss before that brings the name back.
int MemorySeam::unlink(int directory, const std::string& path) {
  const Lookup found = look_up(directory, path, false);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  if (found.node->type == FileType::kDirectory) return EISDIR;
  if (found.parent->append_only) return EPERM;
  --found.node->links;
  found.parent->entries.erase(found.name);
  return done();
}

// Tells in advance, without trying it, whether unlink() and rename() would give EPERM for names in
// this directory.
int MemorySeam::removal_refused(int fd, bool* refused) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  if (open_file->node->type != FileType::kDirectory) return ENOTDIR;
  *refused = open_file->node->append_only;
  return 0;
}

int MemorySeam::fchown(int fd, std::uint32_t owner, std::uint32_t group) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  Node& node = *open_file->node;
  node.owner = owner;
  node.group = group;
  // As on Linux, a change of owner clears the set-user-id and set-group-id bits.
  if (node.type == FileType::kRegular) node.mode &= ~std::uint32_t{06000};
  return done();
}

int MemorySeam::fchmod(int fd, std::uint32_t mode) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  open_file->node->mode = mode & 07777;
  return done();
}

int MemorySeam::set_blocking(int fd) {
  Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  open_file->flags &= ~static_cast<unsigned>(kOpenNonBlocking);
  return 0;
}

int MemorySeam::duplicate(int fd, int* copy) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  *copy = new_descriptor(*open_file);
  return 0;
}

int MemorySeam::link_unnamed(int fd, int directory, const std::string& path) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  // Only a file opened with kOpenUnnamed that still has no link qualifies, so a second call for
  // the same file gives EINVAL.
  if ((open_file->flags & kOpenUnnamed) == 0 || open_file->node->links != 0) return EINVAL;
  const Lookup found = look_up(directory, path, false);
  if (found.error != 0) return found.error;
  if (!found.parent) return ENOENT;
  if (found.node) return EEXIST;
  place(found.parent, found.name, open_file->node);
  ++open_file->node->links;
  return done();
}

// Takes an exclusive lock on the file without waiting. The lock belongs to an opening, not to a
// descriptor number: a second open() of the same file conflicts, while a duplicate, or the holder
// asking again, succeeds.
int MemorySeam::lock(int fd) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  for (const auto& entry : descriptors_) {
    const Descriptor& other = entry.second;
    if (other.node == open_file->node && other.description != open_file->description &&
        other.holds_lock) {
      return EWOULDBLOCK;
    }
  }
  const int description = open_file->description;
  // Every copy of the opening is marked, so the lock lasts until the last of them is closed. There
  // is no separate unlocking step, as close() erases the mark with the descriptor.
  for (auto& entry : descriptors_) {
    if (entry.second.description == description) entry.second.holds_lock = true;
  }
  return 0;
}

int MemorySeam::list_attributes(int fd, std::vector<std::string>* names) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  names->clear();
  for (const auto& entry : open_file->node->attributes) names->push_back(entry.first);
  return 0;
}

int MemorySeam::get_attribute(int fd, const std::string& name, std::string* value) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  const auto found = open_file->node->attributes.find(name);
  if (found == open_file->node->attributes.end()) return ENODATA;
  *value = found->second;
  return 0;
}

int MemorySeam::set_attribute(int fd, const std::string& name, const std::string& value) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  open_file->node->attributes[name] = value;
  return done();
}

int MemorySeam::remove_attribute(int fd, const std::string& name) {
  const Descriptor* open_file = find(fd);
  if (open_file == nullptr) return EBADF;
  // An attribute that is not there gives ENODATA, as in get_attribute(), and does not count as a
  // change.
  if (open_file->node->attributes.erase(name) == 0) return ENODATA;
  return done();
}

int MemorySeam::random_bytes(void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  // Each draw gives 8 bytes and the last may be used in part: 12 bytes take two draws, the second
  // copying only 4. A test's own source is therefore called once per started 8 bytes.
  for (std::size_t i = 0; i < size; i += sizeof(std::uint64_t)) {
    const std::uint64_t value = random_source_();
    std::memcpy(bytes + i, &value, std::min(sizeof value, size - i));
  }
  return 0;
}

// Users and groups belong to the process fake, which open() also asks for the owner of new files.
int MemorySeam::user_groups(std::uint32_t user, std::uint32_t* primary_group,
                            std::vector<std::uint32_t>* groups) {
  return process_.user_groups(user, primary_group, groups);
}

int MemorySeam::switch_identity(std::uint32_t user, std::uint32_t group,
                                const std::vector<std::uint32_t>& groups) {
  return process_.switch_identity(user, group, groups);
}

int MemorySeam::getcwd(std::string* path) {
  *path = working_directory_;
  return 0;
}

}  // namespace host

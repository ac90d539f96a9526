/*
 * Simulates a POSIX-like file system, a terminal, signals and a user identity in memory. Paths are
 * resolved by one lookup over a tree of shared nodes, so names, hard links and open descriptors
 * can lead to the same file. A file or descriptor call first passes a gate that logs it and may
 * inject a crash or an error, then acts and completes its log record. Setup and inspection calls
 * bypass the gate. Current and synced contents are kept apart, so that a crash can undo what was
 * not synced. Permission bits are stored but not enforced.
 */
#include "host/testing/seam_fake.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>

namespace host {

// Shared pointers keep a node alive, not `links`: a file that was unlinked while open has no links
// left, yet its bytes stay until the last descriptor on it goes. The durable members change at
// setup, at fsync and at a crash, and the difference from the current ones is what a crash can
// lose.
struct FakeSeam::Node {
  FileType type = FileType::kRegular;
  std::uint32_t mode = 0644;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t links = 0;    // directory entries naming it
  std::string bytes;          // a regular file's contents
  std::string target;         // a symbolic link's target
  std::string durable_bytes;  // a regular file's contents at its last fsync
  DeviceKind device = DeviceKind::kNull;
  std::map<std::string, std::string> attributes;  // extended attributes
  bool append_only = false;                       // a directory's chattr +a
  std::uint64_t inode = 0;
  std::int64_t modified = 0;                                     // nanoseconds on the fake's clock
  std::map<std::string, std::shared_ptr<Node>> entries;          // a directory's names
  std::map<std::string, std::shared_ptr<Node>> durable_entries;  // its names at its last fsync
};

// Where a path leads: the directory that holds its last component, that component's name, and
// the node it names (null when the directory has no such entry). `error` is set when the path
// cannot be followed that far.
struct FakeSeam::Lookup {
  int error = 0;
  std::shared_ptr<Node> parent;
  std::string name;
  std::shared_ptr<Node> node;
};

namespace {

constexpr int kMaxSymbolicLinks = 40;
constexpr std::uint64_t kDevice = 1;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Empty parts are dropped, so "/a//b/" gives "a" and "b", the same as "/a/b". "." and ".." are
// kept for the lookup to handle.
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

// The switch has no default, so a compiler that checks enum switches can point out a call added
// without a name. The "?" is for a value outside the enumerators.
const char* seam_call_name(SeamCall call) {
  switch (call) {
    case SeamCall::kOpen:
      return "open";
    case SeamCall::kClose:
      return "close";
    case SeamCall::kRead:
      return "read";
    case SeamCall::kWrite:
      return "write";
    case SeamCall::kWriteAt:
      return "write_at";
    case SeamCall::kReserve:
      return "reserve";
    case SeamCall::kTruncate:
      return "truncate";
    case SeamCall::kFsync:
      return "fsync";
    case SeamCall::kFstat:
      return "fstat";
    case SeamCall::kLstat:
      return "lstat";
    case SeamCall::kReadLink:
      return "read_link";
    case SeamCall::kListDirectory:
      return "list_directory";
    case SeamCall::kRename:
      return "rename";
    case SeamCall::kExchange:
      return "exchange";
    case SeamCall::kUnlink:
      return "unlink";
    case SeamCall::kRemovalRefused:
      return "removal_refused";
    case SeamCall::kFchown:
      return "fchown";
    case SeamCall::kFchmod:
      return "fchmod";
    case SeamCall::kGetcwd:
      return "getcwd";
    case SeamCall::kFlushTerminalInput:
      return "flush_terminal_input";
    case SeamCall::kReadKey:
      return "read_key_without_echo";
    case SeamCall::kSetBlocking:
      return "set_blocking";
    case SeamCall::kDuplicate:
      return "duplicate";
    case SeamCall::kLinkUnnamed:
      return "link_unnamed";
    case SeamCall::kLock:
      return "lock";
    case SeamCall::kListAttributes:
      return "list_attributes";
    case SeamCall::kGetAttribute:
      return "get_attribute";
    case SeamCall::kSetAttribute:
      return "set_attribute";
    case SeamCall::kRemoveAttribute:
      return "remove_attribute";
    case SeamCall::kRandomBytes:
      return "random_bytes";
    case SeamCall::kUserGroups:
      return "user_groups";
    case SeamCall::kSwitchIdentity:
      return "switch_identity";
  }
  return "?";
}

FakeSeam::FakeSeam() : root_(std::make_shared<Node>()) {
  root_->inode = next_inode_++;
  touch(*root_);
  // Must be set before the first add_directory, because the lookup refuses to walk through a node
  // that is not a directory.
  root_->type = FileType::kDirectory;
  root_->mode = 0755;
  root_->links = 1;
  add_directory("/tmp", 01777);
  add_device("/dev/null", DeviceKind::kNull);
  add_device("/dev/tty", DeviceKind::kTerminal);
  add_device("/dev/full", DeviceKind::kFull);
  // Needs /dev/tty to be in place, since the three descriptors share its node.
  open_standard_descriptors();
  // The fixed seed makes each new fake draw the same sequence, so a test gets the same random
  // bytes on every run. The lambda is mutable because drawing advances the generator it holds.
  random_source_ = [generator = std::mt19937_64(20261223)]() mutable { return generator(); };
}

FakeSeam::~FakeSeam() = default;

// Runs at construction and again after each crash, when a new process would find its three
// standard descriptors open. They are on /dev/tty, but isatty answers from set_terminal's table,
// not from this.
void FakeSeam::open_standard_descriptors() {
  const Lookup tty = look_up("/dev/tty", true);
  for (int fd = 0; fd <= 2; ++fd) {
    descriptors_[fd] = Descriptor{tty.node, "/dev/tty", fd == 0 ? kOpenRead : kOpenWrite, 0};
  }
}

std::shared_ptr<FakeSeam::Node> FakeSeam::new_node() {
  auto node = std::make_shared<Node>();
  node->inode = next_inode_++;
  touch(*node);
  return node;
}

// Moves the clock by one step at each change instead of reading real time, so modification times
// depend on the order of the changes alone.
void FakeSeam::touch(Node& node) {
  clock_nanoseconds_ += kClockStepNanoseconds;
  node.modified = clock_nanoseconds_;
}

// Walks the path one component at a time. A missing last component is no error: `error` stays 0,
// `node` is null, and `parent` with `name` tell where it could be created. A missing component
// before that gives ENOENT. Callers therefore check `error` first and `node` second. With
// `follow_last` false, a symbolic link at the end is returned as itself.
FakeSeam::Lookup FakeSeam::look_up(const std::string& path, bool follow_last) const {
  Lookup result;
  if (path.empty()) {
    result.error = ENOENT;
    return result;
  }
  // The directories walked so far, so that ".." can step back out of them.
  std::vector<std::shared_ptr<Node>> walked{root_};
  std::vector<std::string> pending = split(path);
  if (path[0] != '/') {
    std::vector<std::string> base = split(working_directory_);
    pending.insert(pending.begin(), base.begin(), base.end());
  }
  // Reversed so that the next component is at the back, where it is cheap to take and where a
  // link's target can be put in front of the rest.
  std::reverse(pending.begin(), pending.end());
  int links_followed = 0;
  // The path is the root itself, which has no entry in any directory; it stands as its own parent
  // under the name ".".
  if (pending.empty()) {
    result.parent = root_;
    result.name = ".";
    result.node = root_;
    return result;
  }
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    const bool last = pending.empty();
    const std::shared_ptr<Node> directory = walked.back();
    if (directory->type != FileType::kDirectory) {
      result.error = ENOTDIR;
      return result;
    }
    std::shared_ptr<Node> node;
    if (name == ".") {
      node = directory;
    } else if (name == "..") {
      // The directory before the current one on the walked path; at the root, ".." stays at the
      // root. After /a/b the stack is root, a, b, so ".." yields a.
      node = walked.size() > 1 ? walked[walked.size() - 2] : root_;
    } else {
      const auto entry = directory->entries.find(name);
      if (entry != directory->entries.end()) node = entry->second;
    }
    if (last) {
      // Set again when a followed link brings new components, so in the end they describe the
      // place the link leads to and not the link.
      result.parent = directory;
      result.name = name;
    }
    if (!node) {
      if (!last) result.error = ENOENT;
      return result;
    }
    if (node->type == FileType::kSymbolicLink && (!last || follow_last)) {
      // 40 links are followed and the 41st fails, which also ends a loop of links that point at
      // each other.
      if (++links_followed > kMaxSymbolicLinks) {
        result.error = ELOOP;
        return result;
      }
      std::vector<std::string> target = split(node->target);
      std::reverse(target.begin(), target.end());
      // The link's components come before what is left of the path. With /a/l/c and l leading to
      // x/y, the walk goes on with x, y, c. The link itself was not put on `walked`, so a relative
      // target starts in the directory that holds the link.
      pending.insert(pending.end(), target.begin(), target.end());
      // An absolute target starts again at the root, the first element of the stack.
      if (!node->target.empty() && node->target[0] == '/') walked.resize(1);
      if (pending.empty()) {  // a link to "/"
        result.parent = root_;
        result.name = ".";
        result.node = root_;
        return result;
      }
      continue;
    }
    if (name == "..") {
      if (walked.size() > 1) walked.pop_back();
    } else if (name != ".") {
      walked.push_back(node);
    }
    if (last) result.node = node;
  }
  return result;
}

// Puts a node at a path for the setup calls, making missing parents with mode 0755. It looks names
// up directly, so symbolic links and ".." on the way are not resolved as look_up would do. An
// empty component list means the root, which is returned as it is, and the given node is dropped.
std::shared_ptr<FakeSeam::Node> FakeSeam::make_node(const std::string& path,
                                                    std::shared_ptr<Node> node) {
  std::shared_ptr<Node> directory = root_;
  std::vector<std::string> parts = split(path);
  if (!path.empty() && path[0] != '/') {
    std::vector<std::string> base = split(working_directory_);
    parts.insert(parts.begin(), base.begin(), base.end());
  }
  // What is set up is durable at once.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto& entry = directory->entries[parts[i]];
    if (!entry) {
      entry = new_node();
      entry->type = FileType::kDirectory;
      entry->mode = 0755;
      entry->links = 1;
      directory->durable_entries[parts[i]] = entry;
    }
    directory = entry;
  }
  if (parts.empty()) return root_;
  auto& entry = directory->entries[parts.back()];
  // The node that had this name loses one link; descriptors already open on it go on using it.
  // Naming the same node again takes one link away and gives it back.
  if (entry) --entry->links;
  entry = std::move(node);
  ++entry->links;
  // For a hard link this also makes the shared file's present bytes durable, synced or not.
  entry->durable_bytes = entry->bytes;
  directory->durable_entries[parts.back()] = entry;
  return entry;
}

void FakeSeam::add_directory(const std::string& path, std::uint32_t mode) {
  auto node = new_node();
  node->type = FileType::kDirectory;
  node->mode = mode;
  // A directory that is already there keeps its node and its entries, and just takes the new mode.
  // Putting a new node in its place would lose everything below it.
  const Lookup existing = look_up(path, true);
  if (existing.node && existing.node->type == FileType::kDirectory) {
    existing.node->mode = mode;
    return;
  }
  make_node(path, node);
}

// Makes a new node even when the name is taken, so a descriptor opened before keeps reading the
// old contents. write_in_place is the call that changes the file under an open descriptor.
void FakeSeam::add_file(const std::string& path, const std::string& bytes, std::uint32_t mode) {
  auto node = new_node();
  node->bytes = bytes;
  node->durable_bytes = bytes;
  node->mode = mode;
  make_node(path, node);
}

// Changes the bytes of the existing node, as another program would: open descriptors see the new
// contents at their old offsets. The durable bytes stay, so a power loss brings back the earlier
// contents. A missing path or one that is not a regular file is ignored.
void FakeSeam::write_in_place(const std::string& path, const std::string& bytes) {
  const Lookup found = look_up(path, true);
  if (!found.node || found.node->type != FileType::kRegular) return;
  found.node->bytes = bytes;
  touch(*found.node);
}

void FakeSeam::add_symbolic_link(const std::string& path, const std::string& target) {
  auto node = new_node();
  node->type = FileType::kSymbolicLink;
  node->mode = 0777;
  node->target = target;
  make_node(path, node);
}

// Gives the node a second name; both names then share bytes, mode, owner and attributes. A
// symbolic link as `existing` is linked itself, not its target, and a missing one is ignored.
void FakeSeam::add_hard_link(const std::string& existing, const std::string& path) {
  const Lookup found = look_up(existing, false);
  if (found.node) make_node(path, found.node);
}

void FakeSeam::add_device(const std::string& path, DeviceKind kind) {
  auto node = new_node();
  node->type = FileType::kCharacterDevice;
  node->mode = 0666;
  node->device = kind;
  make_node(path, node);
}

// Acts on a symbolic link itself, so a test can give a link another owner than its target.
// set_mode and add_attribute look the path up in the same way.
void FakeSeam::set_owner(const std::string& path, std::uint32_t owner, std::uint32_t group) {
  const Lookup found = look_up(path, false);
  if (!found.node) return;
  found.node->owner = owner;
  found.node->group = group;
}

void FakeSeam::set_mode(const std::string& path, std::uint32_t mode) {
  const Lookup found = look_up(path, false);
  if (found.node) found.node->mode = mode;
}

void FakeSeam::set_working_directory(const std::string& path) {
  add_directory(path);
  std::string absolute;
  // Rebuilt from its parts, so the stored path begins with "/" and has no doubled or trailing
  // slash; getcwd returns this form.
  for (const std::string& part : split(path)) absolute += "/" + part;
  working_directory_ = absolute.empty() ? "/" : absolute;
}

// kOther stands for the FIFO: open treats this type as one whose other end nobody holds.
void FakeSeam::add_fifo(const std::string& path) {
  auto node = new_node();
  node->type = FileType::kOther;
  make_node(path, node);
}

void FakeSeam::add_attribute(const std::string& path, const std::string& name,
                             const std::string& value) {
  const Lookup found = look_up(path, false);
  if (found.node) found.node->attributes[name] = value;
}

void FakeSeam::set_unnamed_files(bool supported) { unnamed_files_ = supported; }

// The flag makes unlink, exchange and the replacing or moving away of a name by rename fail with
// EPERM, while new names can still be added.
void FakeSeam::set_append_only(const std::string& directory, bool append_only) {
  const Lookup found = look_up(directory, true);
  if (found.node && found.node->type == FileType::kDirectory) found.node->append_only = append_only;
}

void FakeSeam::set_random_source(std::function<std::uint64_t()> source) {
  random_source_ = std::move(source);
}

void FakeSeam::set_identity(std::uint32_t user, std::uint32_t group) {
  user_ = user;
  group_ = group;
}

void FakeSeam::add_user(std::uint32_t user, std::uint32_t primary_group,
                        std::vector<std::uint32_t> groups) {
  users_[user] = User{primary_group, std::move(groups)};
}

void FakeSeam::set_terminal(int fd, bool is_terminal) { terminals_[fd] = is_terminal; }

void FakeSeam::queue_keys(const std::string& keys) { keys_ += keys; }

// True for a dangling symbolic link too, since the last component is not followed.
bool FakeSeam::exists(const std::string& path) const {
  return look_up(path, false).node != nullptr;
}

// Nothing for a symbolic link, even one that leads to a regular file. This lets a test tell a file
// that was replaced from one that was written through a link.
std::optional<std::string> FakeSeam::contents(const std::string& path) const {
  const Lookup found = look_up(path, false);
  if (!found.node || found.node->type != FileType::kRegular) return std::nullopt;
  return found.node->bytes;
}

FileStatus FakeSeam::describe(const Node& node) {
  FileStatus result;
  result.type = node.type;
  result.mode = node.mode;
  result.owner = node.owner;
  result.group = node.group;
  result.links = node.links;
  // As with lstat on a real system, the size of a link is the length of its target. Directories
  // and devices hold no bytes and report 0.
  result.size = node.type == FileType::kSymbolicLink ? node.target.size() : node.bytes.size();
  result.device = kDevice;
  result.inode = node.inode;
  // Splits the nanosecond count into two fields: 1,500,000,000 gives 1 second and 500,000,000
  // nanoseconds.
  result.modified_seconds = node.modified / kNanosecondsPerSecond;
  result.modified_nanoseconds = static_cast<std::uint32_t>(node.modified % kNanosecondsPerSecond);
  return result;
}

std::map<std::string, std::string> FakeSeam::attributes(const std::string& path) const {
  const Lookup found = look_up(path, false);
  return found.node ? found.node->attributes : std::map<std::string, std::string>{};
}

std::optional<FileStatus> FakeSeam::status(const std::string& path) const {
  const Lookup found = look_up(path, false);
  if (!found.node) return std::nullopt;
  return describe(*found.node);
}

// The map keeps the names in sorted order, so a test can compare the result with a fixed list.
std::vector<std::string> FakeSeam::names_in(const std::string& directory) const {
  std::vector<std::string> names;
  const Lookup found = look_up(directory, true);
  if (!found.node || found.node->type != FileType::kDirectory) return names;
  for (const auto& entry : found.node->entries) names.push_back(entry.first);
  return names;
}

// Leaves out 0 to 2, which a program does not open itself; a result of 0 after a run shows that it
// closed all it opened.
std::size_t FakeSeam::open_descriptors() const {
  return static_cast<std::size_t>(std::count_if(descriptors_.begin(), descriptors_.end(),
                                                [](const auto& entry) { return entry.first > 2; }));
}

// Counts from the next logged call: with n = 3 two calls go through and the third fails. With
// `persistent` the calls after it fail as well, until clear_failures. An n of 0 turns the
// countdown off.
void FakeSeam::fail_nth_call(std::size_t n, int error, bool persistent) {
  countdown_ = n;
  countdown_error_ = error;
  countdown_persistent_ = persistent;
}

void FakeSeam::add_failure_rule(FailureRule rule) { rules_.push_back(std::move(rule)); }

// Leaves a crash set by crash_at_call armed; restart clears that one too.
void FakeSeam::clear_failures() {
  countdown_ = 0;
  persistent_error_ = 0;
  rules_.clear();
}

void FakeSeam::set_disk_capacity(std::uint64_t bytes) { disk_capacity_ = bytes; }

// Puts the file tree into the state that the next start would find. A process kill loses no file
// data. A power loss takes both names and bytes back to their last sync. The remaining kind keeps
// the current names but takes the bytes back, so a file written and renamed without fsync comes
// back under its new name with its old synced bytes, or empty.
void FakeSeam::crash(CrashKind kind) {
  // The files that a crash finds, from the root down: through the durable names after a power
  // loss, through the current ones otherwise.
  std::vector<Node*> reached;
  std::vector<Node*> pending{root_.get()};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    // A file with several names is handled once. A second visit would also reset the link count
    // that the loop below relies on.
    if (std::find(reached.begin(), reached.end(), node) != reached.end()) continue;
    reached.push_back(node);
    // Done before the children are queued, so the walk goes on through the names that survive. A
    // directory created but not synced into its parent is not reached.
    if (kind == CrashKind::kPowerLoss) node->entries = node->durable_entries;
    if (kind != CrashKind::kProcessKill) node->bytes = node->durable_bytes;
    // What the machine finds after the crash is what is on its disk.
    node->durable_entries = node->entries;
    node->durable_bytes = node->bytes;
    // Cleared here and counted anew below, because names may have gone or come back. The root has
    // no entry naming it and gets its 1 by hand.
    node->links = 0;
    for (const auto& entry : node->entries) pending.push_back(entry.second.get());
  }
  root_->links = 1;
  for (Node* node : reached) {
    for (const auto& entry : node->entries) ++entry.second->links;
  }
  // The process is gone, and its descriptors with it: locks are released, and files that had no
  // name left are freed.
  descriptors_.clear();
  open_standard_descriptors();
}

// The crash comes in place of the nth logged call, counted from the next one: with n = 1 the next
// call has no effect and returns EIO. Trying each n in turn shows what every step of an operation
// leaves behind.
void FakeSeam::crash_at_call(std::size_t n, CrashKind kind) {
  crash_countdown_ = n;
  crash_kind_ = kind;
}

// Ends the state in which every logged call returns EIO. The file tree, the log and the identity
// stay as they are, so a test can run the recovery on what the crash left.
void FakeSeam::restart() {
  down_ = false;
  crash_countdown_ = 0;
  clear_failures();
}

// The successful calls that changed something, in order. Reads, syncs and failed calls are left
// out, as is a truncate to the present length, while an fchmod counts even if it sets the same
// mode.
std::vector<SeamRecord> FakeSeam::mutations() const {
  std::vector<SeamRecord> result;
  std::copy_if(records_.begin(), records_.end(), std::back_inserter(result),
               [](const SeamRecord& record) { return record.mutated; });
  return result;
}

std::uint64_t FakeSeam::bytes_stored() const {
  // Every regular file reachable from the root or from a descriptor, each counted once.
  std::vector<const Node*> seen;
  std::uint64_t total = 0;
  std::vector<const Node*> pending{root_.get()};
  // A file that was unlinked but is still open takes up room until it is closed, as on a real
  // disk.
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

// The gate of the logged calls. It puts the call in the log, even one that will fail, and returns
// the error to inject; a caller that gets anything but 0 returns at once without acting. A due
// crash comes first, then the lasting error, the countdown and the rules.
int FakeSeam::begin(SeamRecord record) {
  const auto descriptor = descriptors_.find(record.fd);
  // The log and the failure rules see the path the descriptor was opened with, so a rule can pick
  // a file by name in a read or an fsync too.
  if (record.fd >= 0 && descriptor != descriptors_.end()) record.path = descriptor->second.path;
  if (!down_ && crash_countdown_ > 0 && --crash_countdown_ == 0) {
    crash(crash_kind_);
    down_ = true;
  }
  int error = down_ ? EIO : persistent_error_;
  if (error == 0 && countdown_ > 0 && --countdown_ == 0) {
    error = countdown_error_;
    if (countdown_persistent_) persistent_error_ = error;
  }
  // The rules are asked in the order they were added, and the first one that gives an error
  // decides. None is asked once an error is set.
  for (const FailureRule& rule : rules_) {
    if (error != 0) break;
    error = rule(record);
  }
  // The seam makes an interrupted call again, and the second time it goes through.
  if (error == EINTR && !down_) error = 0;
  record.error = error;
  records_.push_back(std::move(record));
  return error;
}

int FakeSeam::begin_on_path(SeamCall call, const std::string& path) {
  SeamRecord record;
  record.call = call;
  record.path = path;
  return begin(std::move(record));
}

// Returns a pointer into the descriptor table, through which the caller can change the offset and
// flags. On null the outcome is already in the log, and the caller returns *error without calling
// finish.
FakeSeam::Descriptor* FakeSeam::begin_on_descriptor(SeamCall call, int fd, int* error,
                                                    std::size_t size) {
  SeamRecord record;
  record.call = call;
  record.fd = fd;
  record.size = size;
  *error = begin(std::move(record));
  if (*error != 0) return nullptr;
  const auto descriptor = descriptors_.find(fd);
  if (descriptor == descriptors_.end()) {
    *error = finish(EBADF);
    return nullptr;
  }
  return &descriptor->second;
}

// Completes the newest log record, so no other logged call may begin between a call's begin and
// its finish. A failed call is not marked as a change, whatever the caller passes.
int FakeSeam::finish(int error, bool mutated) {
  records_.back().error = error;
  records_.back().mutated = error == 0 && mutated;
  return error;
}

// Permission bits are not checked, and no umask is taken off the mode of a new file. The new node
// belongs to the current identity, not to root as nodes from the setup calls do.
int FakeSeam::open(const std::string& path, unsigned flags, std::uint32_t mode, int* fd) {
  SeamRecord record;
  record.call = SeamCall::kOpen;
  record.path = path;
  record.flags = flags;
  if (const int error = begin(std::move(record))) return error;
  // Here the path names the directory that would hold the file. The node gets no name and no link,
  // so the descriptor alone keeps it alive, and the call is not logged as a change. link_unnamed
  // can name it later.
  if ((flags & kOpenUnnamed) != 0) {
    if (!unnamed_files_) return finish(EOPNOTSUPP);
    const Lookup directory = look_up(path, true);
    if (directory.error != 0) return finish(directory.error);
    if (!directory.node) return finish(ENOENT);
    if (directory.node->type != FileType::kDirectory) return finish(ENOTDIR);
    auto node = new_node();
    node->mode = mode & 07777;
    node->owner = user_;
    node->group = group_;
    *fd = new_descriptor(Descriptor{node, path, flags});
    records_.back().fd = *fd;
    return finish(0);
  }
  const bool create = (flags & kOpenCreate) != 0;
  const bool exclusive = create && (flags & kOpenExclusive) != 0;
  const bool writing = (flags & kOpenWrite) != 0;
  // An exclusive create does not follow a link at the end, so even a dangling link there counts as
  // an existing name and gives EEXIST.
  Lookup found = look_up(path, !exclusive && (flags & kOpenNoFollow) == 0);
  if (found.error != 0) return finish(found.error);
  bool mutated = false;
  if (found.node && exclusive) return finish(EEXIST);
  if (!found.node) {
    if (!create) return finish(ENOENT);
    if (found.parent == nullptr) return finish(ENOENT);
    if (found.name == "." || found.name == "..") return finish(EISDIR);
    // A dangling symbolic link as the last component has been followed: its target is created.
    auto node = new_node();
    node->mode = mode & 07777;
    node->owner = user_;
    node->group = group_;
    node->links = 1;
    // The name goes into the current entries only. Until the directory itself is synced, a power
    // loss makes the new file vanish, even if the file was synced.
    found.parent->entries[found.name] = node;
    found.node = node;
    mutated = true;
  }
  const std::shared_ptr<Node>& node = found.node;
  if (node->type == FileType::kSymbolicLink) return finish(ELOOP);  // kOpenNoFollow
  if (node->type == FileType::kOther) {
    // A real open would wait here for the other end of the FIFO. The fake cannot wait, so it notes
    // the fact for the test and returns. A non-blocking open goes on for reading and fails with
    // ENXIO for writing, as on a FIFO without a reader.
    if ((flags & kOpenNonBlocking) == 0) {
      waited_forever_ = true;
      return finish(EINTR);
    }
    if (writing) return finish(ENXIO);
  }
  if ((flags & kOpenDirectory) != 0 && node->type != FileType::kDirectory) return finish(ENOTDIR);
  if (node->type == FileType::kDirectory && writing) return finish(EISDIR);
  // Emptying a file that is already empty changes nothing, so it is neither logged as a change nor
  // given a new time.
  if ((flags & kOpenTruncate) != 0 && writing && node->type == FileType::kRegular &&
      !node->bytes.empty()) {
    node->bytes.clear();
    touch(*node);
    mutated = true;
  }
  *fd = new_descriptor(Descriptor{node, path, flags});
  records_.back().fd = *fd;
  return finish(0, mutated);
}

// Takes the lowest free number from 3 up, so a closed number is used again, as POSIX does. A
// description of 0 asks for a new one; a copy made by duplicate brings its own and so shares the
// lock of its original.
int FakeSeam::new_descriptor(Descriptor descriptor) {
  int number = 3;
  while (descriptors_.count(number) != 0) ++number;
  if (descriptor.description == 0) descriptor.description = ++descriptions_;
  descriptors_[number] = std::move(descriptor);
  return number;
}

int FakeSeam::close(int fd) {
  SeamRecord record;
  record.call = SeamCall::kClose;
  record.fd = fd;
  const int error = begin(std::move(record));
  // After an injected crash the table holds just the new standard descriptors, and a close that
  // the dead run still makes must not remove one of them.
  if (down_) return error;
  // Like Linux, a failed close still releases the descriptor.
  const bool known = descriptors_.erase(fd) != 0;
  if (error != 0) return error;
  return finish(known ? 0 : EBADF);
}

int FakeSeam::read(int fd, void* buffer, std::size_t size, std::size_t* got) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kRead, fd, &error, size);
  if (open_file == nullptr) return error;
  // Descriptor 0 may be read whatever its flags are.
  if ((open_file->flags & kOpenRead) == 0 && fd != 0) return finish(EBADF);
  const Node& node = *open_file->node;
  *got = 0;
  if (node.type == FileType::kDirectory) return finish(EISDIR);
  // The full device gives zero bytes without end, the terminal hands out the queued keys and
  // removes them, and the null device leaves `got` at 0, the end of the file. An empty key queue
  // also reads as the end, not as a wait.
  if (node.type == FileType::kCharacterDevice) {
    if (node.device == DeviceKind::kFull) {
      std::memset(buffer, 0, size);
      *got = size;
    } else if (node.device == DeviceKind::kTerminal) {
      *got = std::min(size, keys_.size());
      std::memcpy(buffer, keys_.data(), *got);
      keys_.erase(0, *got);
    }
    return finish(0);
  }
  // An offset at or past the end, as after a truncate, reads 0 bytes and does not move.
  if (open_file->offset < node.bytes.size()) {
    const std::size_t start = static_cast<std::size_t>(open_file->offset);
    *got = std::min(size, node.bytes.size() - start);
    std::memcpy(buffer, node.bytes.data() + start, *got);
    open_file->offset += *got;
  }
  return finish(0);
}

int FakeSeam::write(int fd, const void* data, std::size_t size, std::size_t* written) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kWrite, fd, &error, size);
  if (open_file == nullptr) return error;
  if ((open_file->flags & kOpenWrite) == 0) return finish(EBADF);
  Node& node = *open_file->node;
  const char* bytes = static_cast<const char*>(data);
  *written = 0;
  // Descriptors 1 and 2 are told by number, before the node is looked at, so a test can read the
  // two streams apart although both are on the terminal. Text written to a terminal opened by path
  // goes to `terminal_output_`.
  if (fd == 1 || fd == 2) {
    (fd == 1 ? standard_output_ : standard_error_).append(bytes, size);
    *written = size;
    return finish(0);
  }
  if (node.type == FileType::kCharacterDevice) {
    if (node.device == DeviceKind::kFull && size > 0) return finish(ENOSPC);
    if (node.device == DeviceKind::kTerminal) terminal_output_.append(bytes, size);
    *written = size;
    return finish(0);
  }
  if (const int store_error = store(node, open_file->offset, bytes, size, written)) {
    return finish(store_error);
  }
  // Moves by what was stored, not by `size`, so after a short write the caller's next one goes on
  // at the right place.
  open_file->offset += *written;
  return finish(0, *written > 0);
}

// Puts bytes into a node for write and write_at within the disk capacity. Overwriting needs no
// room; growth past the present end does. When a part fits, that part is stored and reported as a
// success, and ENOSPC comes when nothing fits, so a caller meets the full disk on its next write.
int FakeSeam::store(Node& node, std::uint64_t offset, const char* bytes, std::size_t size,
                    std::size_t* stored) {
  std::size_t fits = size;
  if (disk_capacity_) {
    const std::uint64_t end = offset + size;
    const std::uint64_t growth = end > node.bytes.size() ? end - node.bytes.size() : 0;
    const std::uint64_t used = bytes_stored();
    const std::uint64_t room = used < *disk_capacity_ ? *disk_capacity_ - used : 0;
    if (growth > room) {
      // With a capacity of 100, 90 bytes used and a file of 20, writing 30 bytes at offset 15
      // would grow the file by 25 with room for 10. The file can reach 30, so 15 bytes are stored:
      // 5 over old ones and 10 new.
      const std::uint64_t reachable = std::max<std::uint64_t>(node.bytes.size(), offset) + room;
      fits = reachable > offset ? static_cast<std::size_t>(reachable - offset) : 0;
      fits = std::min(fits, size);
      if (fits == 0 && size > 0) return ENOSPC;
    }
  }
  const std::size_t start = static_cast<std::size_t>(offset);
  // A write that starts past the end fills the gap with zero bytes.
  if (node.bytes.size() < start + fits) node.bytes.resize(start + fits, '\0');
  std::memcpy(node.bytes.data() + start, bytes, fits);
  if (fits > 0) touch(node);
  *stored = fits;
  return 0;
}

// Leaves the descriptor's own offset alone, so it can be mixed with read and write. Other than a
// regular file gives ESPIPE, the standard streams on the terminal included.
int FakeSeam::write_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
                       std::size_t* written) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kWriteAt, fd, &error, size);
  if (open_file == nullptr) return error;
  if ((open_file->flags & kOpenWrite) == 0) return finish(EBADF);
  Node& node = *open_file->node;
  *written = 0;
  if (node.type != FileType::kRegular) return finish(ESPIPE);
  if (const int store_error = store(node, offset, static_cast<const char*>(data), size, written)) {
    return finish(store_error);
  }
  return finish(0, *written > 0);
}

// Answers whether the file could grow to `length`, but sets no room aside and does not change its
// size; later writes still compete for the capacity. With 10 bytes of room, a file of 20 passes
// for 30 and fails for 31.
int FakeSeam::reserve(int fd, std::uint64_t length) {
  int error = 0;
  Descriptor* open_file =
      begin_on_descriptor(SeamCall::kReserve, fd, &error, static_cast<std::size_t>(length));
  if (open_file == nullptr) return error;
  if ((open_file->flags & kOpenWrite) == 0) return finish(EBADF);
  const Node& node = *open_file->node;
  if (node.type != FileType::kRegular) return finish(ENODEV);
  if (disk_capacity_ && length > node.bytes.size()) {
    const std::uint64_t used = bytes_stored();
    const std::uint64_t room = used < *disk_capacity_ ? *disk_capacity_ - used : 0;
    if (length - node.bytes.size() > room) return finish(ENOSPC);
  }
  return finish(0);
}

int FakeSeam::truncate(int fd, std::uint64_t length) {
  int error = 0;
  Descriptor* open_file =
      begin_on_descriptor(SeamCall::kTruncate, fd, &error, static_cast<std::size_t>(length));
  if (open_file == nullptr) return error;
  if ((open_file->flags & kOpenWrite) == 0) return finish(EINVAL);
  Node& node = *open_file->node;
  if (node.type != FileType::kRegular) return finish(EINVAL);
  // Compared before the resize. Growing fills with zero bytes and is not checked against the disk
  // capacity.
  const bool changed = node.bytes.size() != length;
  node.bytes.resize(static_cast<std::size_t>(length), '\0');
  touch(node);
  return finish(0, changed);
}

int FakeSeam::fsync(int fd) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kFsync, fd, &error);
  if (open_file == nullptr) return error;
  Node& node = *open_file->node;
  // Syncing a file saves its bytes but not the name that leads to it; syncing a directory saves
  // its names. A new or renamed file outlasts a power loss once both were synced.
  node.durable_bytes = node.bytes;
  node.durable_entries = node.entries;
  return finish(0);
}

int FakeSeam::fstat(int fd, FileStatus* status) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kFstat, fd, &error);
  if (open_file == nullptr) return error;
  *status = describe(*open_file->node);
  return finish(0);
}

int FakeSeam::lstat(const std::string& path, FileStatus* status) {
  if (const int error = begin_on_path(SeamCall::kLstat, path)) return error;
  const Lookup found = look_up(path, false);
  if (found.error != 0) return finish(found.error);
  if (!found.node) return finish(ENOENT);
  *status = describe(*found.node);
  return finish(0);
}

int FakeSeam::read_link(const std::string& path, std::string* target) {
  if (const int error = begin_on_path(SeamCall::kReadLink, path)) return error;
  const Lookup found = look_up(path, false);
  if (found.error != 0) return finish(found.error);
  if (!found.node) return finish(ENOENT);
  if (found.node->type != FileType::kSymbolicLink) return finish(EINVAL);
  *target = found.node->target;
  // Logs where the link led, in the field that rename uses for its destination.
  records_.back().second_path = *target;
  return finish(0);
}

int FakeSeam::list_directory(const std::string& path, std::vector<std::string>* names) {
  if (const int error = begin_on_path(SeamCall::kListDirectory, path)) return error;
  const Lookup found = look_up(path, true);
  if (found.error != 0) return finish(found.error);
  if (!found.node) return finish(ENOENT);
  if (found.node->type != FileType::kDirectory) return finish(ENOTDIR);
  names->clear();
  for (const auto& entry : found.node->entries) names->push_back(entry.first);
  return finish(0);
}

int FakeSeam::rename(const std::string& from, const std::string& to) {
  SeamRecord record;
  record.call = SeamCall::kRename;
  record.path = from;
  record.second_path = to;
  if (const int error = begin(std::move(record))) return error;
  const Lookup source = look_up(from, false);
  if (source.error != 0) return finish(source.error);
  if (!source.node) return finish(ENOENT);
  const Lookup destination = look_up(to, false);
  if (destination.error != 0) return finish(destination.error);
  if (!destination.parent) return finish(ENOENT);
  // Both names lead to the same file, so POSIX asks for success without any change: both names
  // stay.
  if (destination.node == source.node) return finish(0);
  // Taking a name out of an append-only directory is refused, and so is replacing one there.
  // Moving a file in under a new name is allowed.
  if (source.parent->append_only || (destination.node && destination.parent->append_only)) {
    return finish(EPERM);
  }
  if (destination.node) {
    const bool source_is_directory = source.node->type == FileType::kDirectory;
    const bool destination_is_directory = destination.node->type == FileType::kDirectory;
    if (destination_is_directory && !source_is_directory) return finish(EISDIR);
    if (!destination_is_directory && source_is_directory) return finish(ENOTDIR);
    if (destination_is_directory && !destination.node->entries.empty()) return finish(ENOTEMPTY);
    // The replaced file loses a name but lives on for descriptors open on it. The moved file's
    // count stays, since it gains one name and loses one.
    --destination.node->links;
  }
  // Both changes touch the current names alone. Until the directory is synced, a power loss brings
  // back the old state.
  destination.parent->entries[destination.name] = source.node;
  source.parent->entries.erase(source.name);
  return finish(0, true);
}

// Swaps what two existing names lead to, in one logged step, so neither name is missing at any
// call. No link count changes, and an append-only directory on either side refuses it.
int FakeSeam::exchange(const std::string& first, const std::string& second) {
  SeamRecord record;
  record.call = SeamCall::kExchange;
  record.path = first;
  record.second_path = second;
  if (const int error = begin(record)) return error;
  const Lookup one = look_up(first, false);
  if (one.error != 0) return finish(one.error);
  const Lookup other = look_up(second, false);
  if (other.error != 0) return finish(other.error);
  if (!one.node || !other.node) return finish(ENOENT);
  if (one.parent->append_only || other.parent->append_only) return finish(EPERM);
  one.parent->entries[one.name] = other.node;
  other.parent->entries[other.name] = one.node;
  return finish(0, true);
}

int FakeSeam::unlink(const std::string& path) {
  if (const int error = begin_on_path(SeamCall::kUnlink, path)) return error;
  const Lookup found = look_up(path, false);
  if (found.error != 0) return finish(found.error);
  if (!found.node) return finish(ENOENT);
  if (found.node->type == FileType::kDirectory) return finish(EISDIR);
  if (found.parent->append_only) return finish(EPERM);
  // The node goes when its last name and its last descriptor are gone; until then an open
  // descriptor reads and writes it as before.
  --found.node->links;
  found.parent->entries.erase(found.name);
  return finish(0, true);
}

// Tells in advance whether a directory would refuse to have names removed, without trying it. Here
// that is the append-only flag.
int FakeSeam::removal_refused(const std::string& path, bool* refused) {
  if (const int error = begin_on_path(SeamCall::kRemovalRefused, path)) return error;
  const Lookup found = look_up(path, true);
  if (found.error != 0) return finish(found.error);
  if (!found.node) return finish(ENOENT);
  if (found.node->type != FileType::kDirectory) return finish(ENOTDIR);
  *refused = found.node->append_only;
  return finish(0);
}

int FakeSeam::fchown(int fd, std::uint32_t owner, std::uint32_t group) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kFchown, fd, &error);
  if (open_file == nullptr) return error;
  Node& node = *open_file->node;
  node.owner = owner;
  node.group = group;
  // As on Linux, a change of owner clears the set-user-id and set-group-id bits.
  if (node.type == FileType::kRegular) node.mode &= ~std::uint32_t{06000};
  return finish(0, true);
}

int FakeSeam::fchmod(int fd, std::uint32_t mode) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kFchmod, fd, &error);
  if (open_file == nullptr) return error;
  open_file->node->mode = mode & 07777;
  return finish(0, true);
}

int FakeSeam::set_blocking(int fd) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kSetBlocking, fd, &error);
  if (open_file == nullptr) return error;
  open_file->flags &= ~static_cast<unsigned>(kOpenNonBlocking);
  return finish(0);
}

// The copy has the same description, so a lock taken through one number is held by the other as
// well.
int FakeSeam::duplicate(int fd, int* copy) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kDuplicate, fd, &error);
  if (open_file == nullptr) return error;
  *copy = new_descriptor(*open_file);
  return finish(0);
}

int FakeSeam::link_unnamed(int fd, const std::string& path) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kLinkUnnamed, fd, &error);
  if (open_file == nullptr) return error;
  records_.back().second_path = path;
  // Just a file opened without a name, and not yet given one, can be linked: a second try gives
  // EINVAL.
  if ((open_file->flags & kOpenUnnamed) == 0 || open_file->node->links != 0) return finish(EINVAL);
  const Lookup found = look_up(path, false);
  if (found.error != 0) return finish(found.error);
  if (!found.parent) return finish(ENOENT);
  // An existing name is not replaced, not even a dangling symbolic link, since the lookup does not
  // follow it.
  if (found.node) return finish(EEXIST);
  found.parent->entries[found.name] = open_file->node;
  ++open_file->node->links;
  return finish(0, true);
}

// The lock belongs to the description, not to the number. If 4 is a copy of 3, locking either
// marks both, and closing 3 leaves 4 holding it. A separate open of the same file gets EWOULDBLOCK
// instead of waiting. Locking again through the holder succeeds.
int FakeSeam::lock(int fd) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kLock, fd, &error);
  if (open_file == nullptr) return error;
  for (const auto& entry : descriptors_) {
    const Descriptor& other = entry.second;
    if (other.node == open_file->node && other.description != open_file->description &&
        other.holds_lock) {
      return finish(EWOULDBLOCK);
    }
  }
  const int description = open_file->description;
  for (auto& entry : descriptors_) {
    if (entry.second.description == description) entry.second.holds_lock = true;
  }
  return finish(0);
}

int FakeSeam::list_attributes(int fd, std::vector<std::string>* names) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kListAttributes, fd, &error);
  if (open_file == nullptr) return error;
  names->clear();
  for (const auto& entry : open_file->node->attributes) names->push_back(entry.first);
  return finish(0);
}

int FakeSeam::get_attribute(int fd, const std::string& name, std::string* value) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kGetAttribute, fd, &error);
  if (open_file == nullptr) return error;
  records_.back().second_path = name;
  const auto found = open_file->node->attributes.find(name);
  // A missing attribute is told from an empty value by ENODATA, and `value` is left alone.
  if (found == open_file->node->attributes.end()) return finish(ENODATA);
  *value = found->second;
  return finish(0);
}

int FakeSeam::set_attribute(int fd, const std::string& name, const std::string& value) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kSetAttribute, fd, &error);
  if (open_file == nullptr) return error;
  records_.back().second_path = name;
  open_file->node->attributes[name] = value;
  return finish(0, true);
}

int FakeSeam::remove_attribute(int fd, const std::string& name) {
  int error = 0;
  Descriptor* open_file = begin_on_descriptor(SeamCall::kRemoveAttribute, fd, &error);
  if (open_file == nullptr) return error;
  records_.back().second_path = name;
  if (open_file->node->attributes.erase(name) == 0) return finish(ENODATA);
  return finish(0, true);
}

int FakeSeam::random_bytes(void* buffer, std::size_t size) {
  SeamRecord record;
  record.call = SeamCall::kRandomBytes;
  record.size = size;
  if (const int error = begin(std::move(record))) return error;
  auto* bytes = static_cast<unsigned char*>(buffer);
  // One draw fills 8 bytes, and the last may be used in part: 20 bytes take three draws, with 4
  // bytes from the third. A test that sets its own source decides these bytes.
  for (std::size_t i = 0; i < size; i += sizeof(std::uint64_t)) {
    const std::uint64_t value = random_source_();
    std::memcpy(bytes + i, &value, std::min(sizeof value, size - i));
  }
  return finish(0);
}

std::uint32_t FakeSeam::effective_user() { return user_; }

int FakeSeam::user_groups(std::uint32_t user, std::uint32_t* primary_group,
                          std::vector<std::uint32_t>* groups) {
  if (const int error = begin_on_path(SeamCall::kUserGroups, "")) return error;
  const auto found = users_.find(user);
  // An unknown user is an error, so a test has to call add_user before the code under test asks
  // for the groups.
  if (found == users_.end()) return finish(ENOENT);
  *primary_group = found->second.primary_group;
  *groups = found->second.groups;
  return finish(0);
}

int FakeSeam::switch_identity(std::uint32_t user, std::uint32_t group,
                              const std::vector<std::uint32_t>& groups) {
  if (const int error = begin_on_path(SeamCall::kSwitchIdentity, "")) return error;
  // User 0 alone may switch. After a switch to another user there is no way back through this
  // call, and files created from then on belong to the new identity.
  if (user_ != 0) return finish(EPERM);
  user_ = user;
  group_ = group;
  groups_ = groups;
  return finish(0);
}

int FakeSeam::getcwd(std::string* path) {
  if (const int error = begin_on_path(SeamCall::kGetcwd, "")) return error;
  *path = working_directory_;
  return finish(0);
}

// Answers from the table that set_terminal fills, so a descriptor that is not in it is no
// terminal. It is not logged and cannot be made to fail.
bool FakeSeam::isatty(int fd) {
  const auto entry = terminals_.find(fd);
  return entry != terminals_.end() && entry->second;
}

int FakeSeam::flush_terminal_input(int fd) {
  SeamRecord record;
  record.call = SeamCall::kFlushTerminalInput;
  record.fd = fd;
  if (const int error = begin(std::move(record))) return error;
  if (!isatty(fd)) return finish(ENOTTY);
  ++terminal_input_flushes_;
  // Keys queued before the flush are lost, as typed-ahead input would be. A test that wants a key
  // read afterwards must queue it later.
  keys_.clear();
  return finish(0);
}

int FakeSeam::read_key_without_echo(int fd) {
  SeamRecord record;
  record.call = SeamCall::kReadKey;
  record.fd = fd;
  if (const int error = begin(std::move(record))) return error;
  if (!isatty(fd)) return finish(ENOTTY);
  ++keys_read_;
  // Returns at once even with no key queued, where a real terminal would wait. `keys_read_` counts
  // both cases, so a test can tell that the program asked for a key.
  if (!keys_.empty()) keys_.erase(0, 1);
  return finish(0);
}

// Notes the length without waiting, which keeps tests fast and lets them check the pauses.
void FakeSeam::sleep_milliseconds(int milliseconds) { sleeps_.push_back(milliseconds); }

void FakeSeam::ignore_interrupt() {
  // A second call keeps the state from before the first, so a single restore_interrupt brings back
  // what held at the start.
  if (!interrupt_saved_) {
    interrupt_ignored_before_ = interrupt_ignored_;
    interrupt_saved_ = true;
  }
  interrupt_ignored_ = true;
}

void FakeSeam::restore_interrupt() {
  if (!interrupt_saved_) return;
  interrupt_ignored_ = interrupt_ignored_before_;
  interrupt_saved_ = false;
}

void FakeSeam::ignore_broken_pipe() { broken_pipe_ignored_ = true; }

}  // namespace host

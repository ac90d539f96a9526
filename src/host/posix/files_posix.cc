#include "host/posix/files_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "host/ascii.h"
#include "host/collected_text.h"
#include "host/file_system_seam.h"
#include "host/posix/error_mapping_posix.h"
#include "host/posix/path_walk.h"
#include "host/posix/replacement.h"
#include "host/posix/root_trust.h"
#include "host/read_ahead.h"

namespace host {

namespace {

constexpr std::uint32_t kRoot = 0;
constexpr std::uint32_t kAnyWriteBit = 0222;
constexpr std::uint32_t kCreateMode = 0666;
constexpr const char* kNullDevice = "/dev/null";
constexpr const char* kConsoleDevice = "/dev/tty";
// How many times an open looks at a name again when the file it found vanished before it was
// opened, or (for output) a file took the name before it was created: another program replacing
// it by a rename meanwhile. Each round finds it there or not, so a few always suffice
// but against a program that does nothing else.
constexpr int kOutputRounds = 8;
// How long the files swapped in together are watched for a writer whose open found an old file
// during the swap.
constexpr int kSwapSettleMilliseconds = 1;

// A directory, and a file without a write bit for anyone: read-only for every user, root
// included. FIFOs, sockets and the like too, so that no open waits for a reader.
bool refuses_writing(const FileStatus& status) {
  return status.type == FileType::kDirectory || status.type == FileType::kOther ||
         (status.type == FileType::kRegular && (status.mode & kAnyWriteBit) == 0);
}

// The failure `error` at `step`, in the system's words; none for 0.
HostFailure failure_of(int error, FileStep step, bool character_device = false) {
  if (error == 0) return HostError::kNone;
  return {host_error_from_errno(error, {step, false, character_device}), {}, std::strerror(error)};
}

// `failure` on `host_file`.
HostFailure at(HostFailure failure, const std::string& host_file) {
  if (failure.failed()) failure.host_file = host_file;
  return failure;
}

constexpr const char* kNotRegular = "not a regular file";

// Why a file that is no regular file is not read: a directory as the system says it.
std::string not_regular_reason(const FileStatus& status) {
  return status.type == FileType::kDirectory ? std::strerror(EISDIR) : kNotRegular;
}

// Why refuses_writing refused the file.
std::string refused_writing_reason(const FileStatus& status) {
  if (status.type == FileType::kRegular) return "read-only: no write permission bit is set";
  return not_regular_reason(status);
}

constexpr std::uint32_t kWriteBit = 02;
constexpr std::uint32_t kSearchBit = 01;

// Whether the mode bits of `status` settle that `user` lacks the access `wanted` (kWriteBit,
// kSearchBit, as in each group of three bits): its owner by the owner's bits, anyone else only
// where neither the group's nor the others' bits give it, since the group's bits bound every
// entry of an access list but the owner's. Root lacks nothing by the bits.
bool bits_refuse(const FileStatus& status, std::uint32_t user, std::uint32_t wanted) {
  if (user == kRoot) return false;
  if (status.owner == user) return ((status.mode >> 6) & wanted) != wanted;
  return ((status.mode >> 3) & wanted) != wanted && (status.mode & wanted) != wanted;
}

// The POSIX form of a host path that was not found: C:\SRV\GT\X.DAT is /SRV/GT/X.DAT.
std::string posix_form(std::string_view host_path) {
  if (host_path.size() >= 2 && host_path[1] == ':') host_path.remove_prefix(2);
  std::string path;
  for (const char byte : host_path) path += byte == '\\' ? '/' : byte;
  return path;
}

// Writes `size` bytes of `data` at `offset` of `fd`, all of them: a write that stores nothing
// finds the disk full.
int write_all_at(FileSystemSeam& seam, int fd, const char* data, std::size_t size,
                 std::uint64_t offset) {
  while (size > 0) {
    std::size_t written = 0;
    if (const int error = seam.write_at(fd, data, size, offset, &written)) return error;
    if (written == 0) return ENOSPC;
    data += written;
    size -= written;
    offset += written;
  }
  return 0;
}

std::string device_path(DosDevice device) {
  return device == DosDevice::kNull ? kNullDevice : kConsoleDevice;
}

}  // namespace

// A path as a call of these services gave it: a host path, or a native path.
struct PosixFiles::Target {
  std::string_view text;
  bool host = true;
};

struct PosixFiles::State {
  explicit State(FileSystemSeam& seam) : walk(seam) {}

  struct OpenFile {
    int fd = -1;
    std::string path;            // on the POSIX file system, for the operator's eyes
    std::uint64_t position = 0;  // where the next read or write starts, for the cut
    bool character_device = false;
    FileStatus status;  // as the open found it
    // Nothing has been read or written since the open: `status` is still the file's.
    bool status_current = true;
    // The directory that holds the file as the walk holds it, and the file's name there: every
    // later call on its name is made from there.
    std::shared_ptr<const HeldDirectory> directory;
    std::string name;
    std::unique_ptr<Replacement> replacement;
    // A regular file written in place: its writes are collected here and go into the file at the
    // close, all at once.
    bool collected = false;
    CollectedText text;
    // A new file of create_native, which bears its name from the close on.
    std::unique_ptr<NewFile> new_file;
    // Set by require_unchanged until the guard has been passed.
    std::optional<FileIdentity> expected;
    ReadAhead ahead;  // for a disk file
  };

  PathWalk walk;
  std::map<Handle, OpenFile> open;
  // The guarded files swapped in by close_for_settling, whose look after the swap waits for
  // settle_replacements.
  struct Swapped {
    OpenFile file;
    std::function<bool(const std::string&)> unchanged;
  };
  std::vector<Swapped> swapped;
  // The directories, by device and inode, where this run has removed the temporary files of
  // dead writers.
  std::set<std::pair<std::uint64_t, std::uint64_t>> cleaned;
  // The lock of the working directory is held (on the walk's descriptor of it).
  bool locked = false;
  // What check_output found for a path, by the path, for its open: the resolution is made
  // once, and a failure that the check met is the open's.
  struct Checked {
    HostFailure failure;
    WalkedPath walked;  // without one: where the walk led, for the open's first look
    bool dangling = false;
  };
  std::map<std::string, Checked> checked;
  // The check of `target`, taken out of the table; empty when none was made.
  std::optional<Checked> take_checked(const std::string& key) {
    const auto entry = checked.find(key);
    if (entry == checked.end()) return std::nullopt;
    Checked found = std::move(entry->second);
    checked.erase(entry);
    return found;
  }

  // Puts the collected text of a file written in place into it, and closes it.
  HostFailure put_collected_text(FileSystemSeam& seam, OpenFile& file);

  OpenFile* find(Handle handle) {
    const auto entry = open.find(handle);
    return entry == open.end() ? nullptr : &entry->second;
  }

  // Takes the handle's file out of the table; false when the handle is not open.
  bool take(Handle handle, OpenFile* file) {
    const auto entry = open.find(handle);
    if (entry == open.end()) return false;
    *file = std::move(entry->second);
    open.erase(entry);
    return true;
  }
};

// The calls that put collected text into the file open as `fd`, whose status was just taken.
class PosixInPlaceFile final : public InPlaceFile {
 public:
  PosixInPlaceFile(FileSystemSeam& seam, int fd, const FileStatus& status)
      : seam_(seam), fd_(fd), length_(status.size) {}

  std::uint32_t size(std::uint64_t* length) override {
    *length = length_;
    return 0;
  }
  std::uint32_t reserve(std::uint64_t length, bool* unsupported) override {
    const int error = seam_.reserve(fd_, length);
    *unsupported = error == EOPNOTSUPP || error == ENOTSUP;
    return *unsupported ? 0 : code(error);
  }
  std::uint32_t write_at(const char* data, std::size_t size, std::uint64_t offset) override {
    return code(write_all_at(seam_, fd_, data, size, offset));
  }
  std::uint32_t cut(std::uint64_t length) override { return code(seam_.truncate(fd_, length)); }
  std::uint32_t sync() override { return code(seam_.fsync(fd_)); }

 private:
  static std::uint32_t code(int error) { return static_cast<std::uint32_t>(error); }

  FileSystemSeam& seam_;
  int fd_;
  std::uint64_t length_;
};

HostFailure PosixFiles::State::put_collected_text(FileSystemSeam& seam, OpenFile& file) {
  FileStatus now;
  if (const int error = seam.fstat(file.fd, &now)) {
    seam.close(file.fd);
    return failure_of(error, FileStep::kClose);
  }
  if (file.expected && identity_of(now) != *file.expected) {
    seam.close(file.fd);
    return HostError::kFileChanged;
  }
  PosixInPlaceFile in_place(seam, file.fd, now);
  if (const std::uint32_t error = host::put_collected_text(file.text, in_place)) {
    seam.close(file.fd);
    return failure_of(static_cast<int>(error), FileStep::kClose);
  }
  return failure_of(seam.close(file.fd), FileStep::kClose);
}

PosixFiles::PosixFiles(FileSystemSeam& seam) : seam_(seam), state_(std::make_unique<State>(seam)) {}

PosixFiles::~PosixFiles() {
  while (!state_->open.empty()) abandon(state_->open.begin()->first);
  // A run that ends with files still swapped in gives them their look all the same.
  settle_replacements(true);
}

char PosixFiles::current_drive() const { return 'C'; }

std::optional<std::string> PosixFiles::current_directory(char drive) const {
  if (drive != 'C' && drive != 'c') return std::nullopt;
  const std::optional<std::string> working = state_->walk.working_path();
  if (!working) return std::nullopt;
  std::string result;
  for (const char byte : *working) result += byte == '/' ? '\\' : byte;
  if (!result.empty() && result[0] == '\\') result.erase(0, 1);
  return result;
}

HostFailure PosixFiles::untrusted(std::string host_file, std::string words) {
  HostFailure failure{HostError::kUntrusted, std::move(host_file), std::move(words)};
  failure.as_root = state_->walk.user() == kRoot;
  return failure;
}

std::string PosixFiles::shown_path(const Target& target, const WalkedPath& walked) const {
  if (!target.host) return std::string(target.text);
  if (walked.device != DosDevice::kNone) return device_path(walked.device);
  return walked.directory ? walked.path() : posix_form(target.text);
}

HostFailure PosixFiles::walk_failure(HostError error, const Target& target, const WalkNote& note) {
  if (error == HostError::kNone) return error;
  // A missing directory of a host path is shown as the whole path, as the operator would look
  // for it; what the walk refused is shown where it stands.
  std::string path = note.path;
  if (!target.host || path.empty() ||
      (error == HostError::kPathNotFound && note.reason == std::strerror(ENOENT))) {
    path = target.host ? posix_form(target.text) : std::string(target.text);
  }
  if (error == HostError::kUntrusted) return untrusted(std::move(path), note.reason);
  return at({error, {}, note.reason}, path);
}

HostError PosixFiles::walk(const Target& target, WalkedPath* walked, WalkNote* note) {
  return target.host ? state_->walk.walk_host_path(target.text, walked, note)
                     : state_->walk.walk_native_path(target.text, walked, note);
}

HostFailure PosixFiles::walk_and_follow(const Target& target, WalkedPath* walked, bool* dangling) {
  WalkNote note;
  if (const HostError error = walk(target, walked, &note); error != HostError::kNone) {
    return walk_failure(error, target, note);
  }
  if (walked->device != DosDevice::kNone) return HostError::kNone;
  const bool link = walked->found && walked->status.type == FileType::kSymbolicLink;
  if (const HostError error = state_->walk.follow(walked, &note); error != HostError::kNone) {
    return walk_failure(error, target, note);
  }
  if (dangling != nullptr) *dangling = link && !walked->found;
  if (const HostError error = state_->walk.judge_holder(*walked, &note);
      error != HostError::kNone) {
    return walk_failure(error, target, note);
  }
  return HostError::kNone;
}

HostFailure PosixFiles::open_for_reading(std::string_view host_path, Handle* handle) {
  return open_target_for_reading({host_path, true}, false, handle);
}

HostFailure PosixFiles::open_configuration_for_reading(std::string_view host_path, Handle* handle) {
  return open_target_for_reading({host_path, true}, true, handle);
}

HostFailure PosixFiles::open_native_for_reading(std::string_view native_path, Handle* handle) {
  return open_target_for_reading({native_path, false}, false, handle);
}

HostFailure PosixFiles::open_target_for_reading(const Target& target, bool configuration,
                                                Handle* handle) {
  Handle opened = -1;
  std::string shown;
  for (int round = 1;; ++round) {
    WalkedPath walked;
    if (HostFailure failure = walk_and_follow(target, &walked, nullptr); failure.failed()) {
      return failure;
    }
    shown = shown_path(target, walked);
    if (walked.device != DosDevice::kNone) {
      return at(open_device(walked.device, kOpenRead, handle), shown);
    }
    if (!walked.found) return at(HostError::kFileNotFound, shown);
    // Only a regular file is read. Opening a device may act on it (a terminal's master side, a
    // tape) or read without end (/dev/zero), and a FIFO or a socket may wait: what the name
    // leads to is looked at before anything is opened, and the open takes that very file,
    // refusing a link that has taken its place since.
    if (walked.status.type != FileType::kRegular) {
      return at({HostError::kAccessDenied, {}, not_regular_reason(walked.status)}, shown);
    }
    HostFailure failure = open_walked(walked, shown, kOpenRead, true, &opened);
    if (!failure.failed()) break;
    // Found, then gone as it was opened: another program replacing it by a rename. It is
    // looked at once more, to read the file that takes its place.
    if (failure != HostError::kFileNotFound || round == kOutputRounds) {
      return at(std::move(failure), shown);
    }
  }
  // A file whose contents say which files root writes must be root's alone, as it was opened.
  if (configuration && state_->walk.user() == kRoot) {
    if (const std::optional<std::string> fault = root_distrust(state_->find(opened)->status)) {
      abandon(opened);
      return untrusted(shown, "it " + *fault);
    }
  }
  *handle = opened;
  return HostError::kNone;
}

HostFailure PosixFiles::open_device(DosDevice device, unsigned flags, Handle* handle) {
  int fd = -1;
  if (const int error =
          seam_.open(kWorkingDirectory, device_path(device), flags | kOpenNonBlocking, 0, &fd)) {
    return failure_of(error, FileStep::kOpen);
  }
  return enter(fd, device_path(device), false, handle);
}

HostFailure PosixFiles::open_walked(const WalkedPath& walked, const std::string& shown,
                                    unsigned flags, bool regular_only, Handle* handle) {
  int fd = -1;
  // The open never waits, and never follows a link that has taken the file's place since it was
  // looked at; what it opened is looked at before anything is read or written.
  if (const int error = seam_.open(walked.directory->fd, walked.name,
                                   flags | kOpenNoFollow | kOpenNonBlocking, 0, &fd)) {
    if (error == ENXIO && walked.status.type == FileType::kOther) {
      return {HostError::kAccessDenied, {}, kNotRegular};
    }
    return failure_of(error, FileStep::kOpen);
  }
  HostFailure entered = enter(fd, shown, regular_only, handle);
  if (!entered.failed()) {
    State::OpenFile& file = *state_->find(*handle);
    file.directory = walked.directory;
    file.name = walked.name;
  }
  return entered;
}

HostFailure PosixFiles::enter(int fd, const std::string& shown, bool regular_only, Handle* handle) {
  FileStatus status;
  if (const int error = seam_.fstat(fd, &status)) {
    seam_.close(fd);
    return failure_of(error, FileStep::kOpen);
  }
  if (status.type == FileType::kDirectory || status.type == FileType::kOther ||
      (regular_only && status.type != FileType::kRegular)) {
    seam_.close(fd);
    return {HostError::kAccessDenied, {}, not_regular_reason(status)};
  }
  // A device is read and written as usual, waiting for its data.
  if (status.type == FileType::kCharacterDevice) {
    if (const int error = seam_.set_blocking(fd)) {
      seam_.close(fd);
      return failure_of(error, FileStep::kOpen, true);
    }
  }
  State::OpenFile file;
  file.fd = fd;
  file.path = shown;
  file.character_device = status.type == FileType::kCharacterDevice;
  file.status = status;
  file.ahead.size_for(status.size);
  state_->open[fd] = std::move(file);
  *handle = fd;
  return HostError::kNone;
}

bool PosixFiles::become_working_directory_owner(std::string* failure) {
  if (seam_.effective_user() != kRoot) return true;
  const auto working = [this] {
    std::string path;
    return seam_.getcwd(&path) == 0 ? path : std::string(".");
  };
  FileStatus directory;
  if (const int error = seam_.lstat(kWorkingDirectory, ".", &directory)) {
    *failure =
        "cannot find the owner of the working directory " + working() + ": " + std::strerror(error);
    return false;
  }
  if (directory.owner == kRoot) return true;
  std::uint32_t group = directory.group;
  std::vector<std::uint32_t> groups;
  if (seam_.user_groups(directory.owner, &group, &groups) != 0) {
    group = directory.group;
    groups.clear();
  }
  if (const int error = seam_.switch_identity(directory.owner, group, groups)) {
    *failure = "cannot become user " + std::to_string(directory.owner) +
               ", the owner of the working directory " + working() + ": " + std::strerror(error);
    return false;
  }
  return true;
}

HostFailure PosixFiles::trust_working_directory() {
  if (state_->walk.user() != kRoot) return HostError::kNone;
  std::shared_ptr<const HeldDirectory> working;
  WalkNote note;
  std::optional<std::string> distrust;
  if (state_->walk.working_directory(&working, &note) != HostError::kNone) {
    // No open comes after this look that would meet its failure: a directory that cannot be
    // looked at is not relied on.
    distrust = "it cannot be looked at";
  } else if (const std::optional<std::string> fault = root_distrust(working->status)) {
    distrust = "it " + *fault;
  }
  if (!distrust) return HostError::kNone;
  return untrusted(state_->walk.working_path().value_or("."), std::move(*distrust));
}

HostFailure PosixFiles::open_for_writing(std::string_view host_path, Handle* handle) {
  return open_target_for_writing({host_path, true}, false, handle);
}

HostFailure PosixFiles::open_for_output(std::string_view host_path, Handle* handle) {
  return open_target_for_writing({host_path, true}, true, handle);
}

HostFailure PosixFiles::open_native_for_output(std::string_view native_path, Handle* handle) {
  return open_target_for_writing({native_path, false}, true, handle);
}

HostFailure PosixFiles::open_target_for_writing(const Target& target, bool create, Handle* handle) {
  std::optional<State::Checked> checked = state_->take_checked(checked_key(target));
  if (checked && checked->failure.failed()) return std::move(checked->failure);
  for (int round = 1;; ++round) {
    WalkedPath walked;
    bool dangling = false;
    if (round == 1 && checked) {
      walked = std::move(checked->walked);
      dangling = checked->dangling;
    } else if (HostFailure failure = walk_and_follow(target, &walked, &dangling);
               failure.failed()) {
      return failure;
    }
    const std::string shown = shown_path(target, walked);
    if (walked.device != DosDevice::kNone) {
      return at(open_device(walked.device, kOpenWrite, handle), shown);
    }
    // A symbolic link stays as it is: the file it leads to is the one replaced, and one that
    // leads nowhere makes no file.
    if (!walked.found && (!create || dangling)) return at(HostError::kFileNotFound, shown);
    int fd = -1;
    if (walked.found) {
      if (refuses_writing(walked.status)) {
        return at({HostError::kAccessDenied, {}, refused_writing_reason(walked.status)}, shown);
      }
      const int error = seam_.open(walked.directory->fd, walked.name,
                                   kOpenWrite | kOpenNoFollow | kOpenNonBlocking, 0, &fd);
      // Gone since it was looked at: another program replacing it. Looked at once more.
      if (error == ENOENT && create && round < kOutputRounds) continue;
      if (error == ENXIO && walked.status.type == FileType::kOther) {
        return at({HostError::kAccessDenied, {}, kNotRegular}, shown);
      }
      if (error != 0) return at(failure_of(error, FileStep::kOpen), shown);
    } else {
      // A new file is made only where no file is: a file that takes the name meanwhile is an
      // existing file after all, replaced like any other, never cut. The host makes its names in
      // lower case.
      if (target.host) walked.name = lower_case(walked.name);
      const int error =
          seam_.open(walked.directory->fd, walked.name,
                     kOpenWrite | kOpenCreate | kOpenExclusive | kOpenNoFollow | kOpenNonBlocking,
                     kCreateMode, &fd);
      if (error == EEXIST && round < kOutputRounds) continue;
      if (error != 0) {
        HostFailure failure = at(failure_of(error, FileStep::kCreate), shown_path(target, walked));
        failure.creating = true;
        return failure;
      }
    }
    return set_up_writing(fd, walked, shown_path(target, walked), handle);
  }
}

HostFailure PosixFiles::set_up_writing(int fd, const WalkedPath& walked, const std::string& shown,
                                       Handle* handle) {
  Handle opened = -1;
  if (HostFailure failure = enter(fd, shown, false, &opened); failure.failed()) {
    return at(std::move(failure), shown);
  }
  State::OpenFile& file = *state_->find(opened);
  file.directory = walked.directory;
  file.name = walked.name;
  const FileStatus current = file.status;  // of the open file, not of the name looked up
  const bool regular = !file.character_device && current.type == FileType::kRegular;
  if (!regular || current.links != 1) {
    file.collected = regular;
    *handle = opened;
    return HostError::kNone;
  }
  const HeldDirectory& directory = *walked.directory;
  if (state_->cleaned.insert({directory.status.device, directory.status.inode}).second) {
    remove_dead_temporaries(seam_, directory.fd);
  }
  std::unique_ptr<Replacement> replacement;
  if (const int error = Replacement::begin(seam_, directory.fd, walked.name, file.fd, current,
                                           &directory.keeps_entries, &replacement)) {
    // No room, no handle, a disk error or no free name for the temporary file: the old file stays
    // as it is.
    abandon(opened);
    // Every name tried taken: the directory can take no file of ours.
    if (error == EEXIST) return at(HostError::kDirectoryFull, shown);
    HostFailure refused = failure_of(error, FileStep::kOpen);
    if (refused == HostError::kFileNotFound) refused.error = HostError::kPathNotFound;
    return at(std::move(refused), shown);
  }
  // Where no replacement can be set up, the file is written in place through `opened`.
  if (!replacement) {
    file.collected = true;
    *handle = opened;
    return HostError::kNone;
  }
  State::OpenFile replacing;
  replacing.fd = replacement->fd();
  replacing.path = shown;
  replacing.status = current;
  replacing.directory = walked.directory;
  replacing.name = walked.name;
  replacing.replacement = std::move(replacement);
  seam_.close(file.fd);
  state_->open.erase(opened);
  *handle = replacing.fd;
  state_->open[replacing.fd] = std::move(replacing);
  return HostError::kNone;
}

HostFailure PosixFiles::check_output(std::string_view host_path) {
  return check_target_output({host_path, true});
}

HostFailure PosixFiles::check_native_output(std::string_view native_path) {
  return check_target_output({native_path, false});
}

HostFailure PosixFiles::check_target_output(const Target& target) {
  State::Checked checked;
  checked.failure = [&]() -> HostFailure {
    if (HostFailure failure = walk_and_follow(target, &checked.walked, &checked.dangling);
        failure.failed()) {
      return failure;
    }
    const WalkedPath& walked = checked.walked;
    if (walked.device != DosDevice::kNone) return HostError::kNone;
    const std::string shown = shown_path(target, walked);
    if (checked.dangling) return at(HostError::kFileNotFound, shown);
    if (walked.found && refuses_writing(walked.status)) {
      return at({HostError::kAccessDenied, {}, refused_writing_reason(walked.status)}, shown);
    }
    return HostError::kNone;
  }();
  HostFailure failure = checked.failure;
  // What the bits refuse is told, and left to the open all the same: they cannot say everything
  // (a capability, an access list entry), and the open asks the system itself.
  HostFailure refused = !failure.failed() && checked.walked.device == DosDevice::kNone
                            ? refused_by_bits(target, checked.walked)
                            : HostFailure();
  state_->checked[checked_key(target)] = std::move(checked);
  return failure.failed() ? failure : refused;
}

HostFailure PosixFiles::refused_by_bits(const Target& target, WalkedPath walked) {
  const std::uint32_t user = state_->walk.user();
  if (walked.found) {
    if (!bits_refuse(walked.status, user, kWriteBit)) return HostError::kNone;
    return at(failure_of(EACCES, FileStep::kOpen), shown_path(target, walked));
  }
  if (!bits_refuse(walked.directory->status, user, kWriteBit | kSearchBit)) {
    return HostError::kNone;
  }
  // Told as the creation tells it, the name as it would be made.
  if (target.host) walked.name = lower_case(walked.name);
  HostFailure failure = at(failure_of(EACCES, FileStep::kCreate), shown_path(target, walked));
  failure.creating = true;
  return failure;
}

std::string PosixFiles::checked_key(const Target& target) {
  return (target.host ? "host:" : "native:") + std::string(target.text);
}

std::optional<FileKey> PosixFiles::key_of(std::string_view host_path) {
  return key_of_target({host_path, true});
}

std::optional<FileKey> PosixFiles::key_of_native(std::string_view native_path) {
  return key_of_target({native_path, false});
}

std::optional<FileKey> PosixFiles::key_of_target(const Target& target) {
  WalkedPath walked;
  bool dangling = false;
  if (walk_and_follow(target, &walked, &dangling).failed() || walked.device != DosDevice::kNone ||
      dangling) {
    return std::nullopt;
  }
  if (walked.found) return FileKey{walked.status.device, walked.status.inode, {}};
  const FileStatus& directory = walked.directory->status;
  return FileKey{directory.device, directory.inode,
                 target.host ? lower_case(walked.name) : walked.name};
}

HostFailure PosixFiles::identify(Handle handle, FileIdentity* identity) {
  const State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  // Just opened: the status that the open took is the file's, as far as this handle could tell
  // (a write of another program in between shows in the next look all the same).
  if (file->status_current && !file->replacement && !file->new_file) {
    *identity = identity_of(file->status);
    return HostError::kNone;
  }
  FileStatus status;
  if (const int error = seam_.fstat(file->fd, &status)) {
    return at(failure_of(error, FileStep::kRead, file->character_device), file->path);
  }
  *identity = identity_of(status);
  return HostError::kNone;
}

HostFailure PosixFiles::require_unchanged(Handle handle, const FileIdentity& expected) {
  State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  file->expected = expected;
  return HostError::kNone;
}

HostFailure PosixFiles::read(Handle handle, std::uint8_t* buffer, std::size_t size,
                             std::size_t* got) {
  State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *got = 0;
  file->status_current = false;
  if (file->character_device || file->status.type != FileType::kRegular) {
    if (const int error = seam_.read(file->fd, buffer, size, got)) {
      return at(failure_of(error, FileStep::kRead, file->character_device), file->path);
    }
    file->position += *got;
    return HostError::kNone;
  }
  int error = 0;
  if (!file->ahead.take(buffer, size, got,
                        [&](std::uint8_t* data, std::size_t wanted, std::size_t* filled) {
                          error = seam_.read(file->fd, data, wanted, filled);
                          return error == 0;
                        })) {
    return at(failure_of(error, FileStep::kRead), file->path);
  }
  file->position += *got;
  return HostError::kNone;
}

HostFailure PosixFiles::write(Handle handle, const std::uint8_t* data, std::size_t size,
                              std::size_t* stored) {
  State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *stored = 0;
  if (file->collected) {
    file->text.take(data, size);
    *stored = size;
    return HostError::kNone;
  }
  if (file->expected && !file->replacement) {
    FileStatus now;
    if (seam_.fstat(file->fd, &now) != 0 || identity_of(now) != *file->expected) {
      return at(HostError::kFileChanged, file->path);
    }
    file->expected.reset();  // what changes it from now on is this handle's own writing
  }
  if (size == 0) {
    // A replacement's or a new file's file is written from its start and holds nothing past the
    // position: it has nothing to cut.
    if (file->character_device || file->replacement || file->new_file) return HostError::kNone;
    return at(failure_of(seam_.truncate(file->fd, file->position), FileStep::kWrite), file->path);
  }
  file->status_current = false;
  if (const int error = seam_.write(file->fd, data, size, stored)) {
    *stored = 0;
    return at(failure_of(error, FileStep::kWrite, file->character_device), file->path);
  }
  file->position += *stored;
  return HostError::kNone;
}

HostFailure PosixFiles::device_information(Handle handle, bool* character_device) {
  const State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *character_device = file->character_device;
  return HostError::kNone;
}

HostFailure PosixFiles::set_raw_mode(Handle handle) {
  return state_->find(handle) == nullptr ? HostError::kOther : HostError::kNone;
}

HostFailure PosixFiles::close(Handle handle) { return close_file(handle, false); }

HostFailure PosixFiles::close_for_settling(Handle handle) { return close_file(handle, true); }

HostFailure PosixFiles::close_file(Handle handle, bool settle_later) {
  State::OpenFile file;
  if (!state_->take(handle, &file)) return HostError::kOther;
  if (file.collected) return at(state_->put_collected_text(seam_, file), file.path);
  if (file.new_file) {
    const int error = file.new_file->commit();
    if (error == EEXIST) {
      // Another took the name while the file was written: its file stays, ours is gone.
      return at({HostError::kNameTaken, {}, std::strerror(EEXIST)}, file.path);
    }
    return at(failure_of(error, FileStep::kClose), file.path);
  }
  if (!file.replacement) {
    return at(failure_of(seam_.close(file.fd), FileStep::kClose, file.character_device), file.path);
  }
  std::function<bool(const std::string&)> unchanged;
  if (file.expected) {
    unchanged = [this, directory = file.directory,
                 expected = *file.expected](const std::string& name) {
      FileStatus now;
      return seam_.lstat(directory->fd, name, &now) == 0 && identity_of(now) == expected;
    };
  }
  int error = 0;
  if (settle_later && unchanged) {
    bool swapped = false;
    error = file.replacement->swap_in(unchanged, &swapped);
    if (error == 0 && swapped) {
      state_->swapped.push_back({std::move(file), std::move(unchanged)});
      return HostError::kNone;
    }
  } else {
    error = file.replacement->commit(unchanged);
  }
  if (error == ECANCELED && file.expected) return at(HostError::kFileChanged, file.path);
  return at(failure_of(error, FileStep::kClose), file.path);
}

HostFailure PosixFiles::settle_replacements(bool keep) {
  std::vector<State::Swapped> swapped = std::move(state_->swapped);
  state_->swapped.clear();
  if (swapped.empty()) return HostError::kNone;
  // One pause for every file swapped in: a writer that opened an old file as it was swapped out
  // shows in it by then.
  if (keep) seam_.wait_milliseconds(kSwapSettleMilliseconds);
  bool all_stand = keep;
  for (State::Swapped& one : swapped) {
    if (all_stand && !one.file.replacement->stands(one.unchanged)) all_stand = false;
  }
  HostFailure result =
      all_stand ? HostError::kNone : at(HostError::kFileChanged, swapped.front().file.path);
  for (State::Swapped& one : swapped) {
    // A new file that another program has written since it went in stays: what it wrote there
    // is its latest.
    if (!all_stand && one.file.replacement->new_file_untouched()) {
      one.file.replacement->put_back();
      continue;
    }
    const int error = one.file.replacement->finish();
    if (error != 0 && !result.failed())
      result = at(failure_of(error, FileStep::kClose), one.file.path);
  }
  return result;
}

HostFailure PosixFiles::lock_working_directory() {
  if (state_->locked) return HostError::kNone;
  const auto failed = [&](HostFailure failure) {
    return at(std::move(failure), state_->walk.working_path().value_or("."));
  };
  // The lock is taken on the working directory as the walks hold it, for as long as they do.
  std::shared_ptr<const HeldDirectory> working;
  WalkNote note;
  if (const HostError error = state_->walk.working_directory(&working, &note);
      error != HostError::kNone) {
    // One the user may not open has no lock to give.
    if (error == HostError::kAccessDenied) return HostError::kNone;
    return failed({error, {}, note.reason});
  }
  const int error = seam_.lock(working->fd);
  if (error == 0) {
    state_->locked = true;
    return HostError::kNone;
  }
  if (error == EWOULDBLOCK) {
    return failed({HostError::kSharingViolation, {}, "another run of these programs holds it"});
  }
  // A file system that keeps no locks, or a directory held only to walk from.
  if (error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL ||
      error == EBADF) {
    return HostError::kNone;
  }
  return failed(failure_of(error, FileStep::kOpen));
}

void PosixFiles::abandon(Handle handle) {
  State::OpenFile file;
  if (!state_->take(handle, &file)) return;
  if (file.replacement) {
    file.replacement->discard();
  } else if (file.new_file) {
    file.new_file->discard();
  } else {
    seam_.close(file.fd);
  }
}

HostFailure PosixFiles::create_native(std::string_view native_path, Handle* handle) {
  return create_target({native_path, false}, handle);
}

HostFailure PosixFiles::check_new_native(std::string_view native_path) {
  return create_target({native_path, false}, nullptr);
}

HostFailure PosixFiles::create_target(const Target& target, Handle* handle) {
  std::optional<State::Checked> checked = state_->take_checked(checked_key(target));
  if (checked && checked->failure.failed()) return std::move(checked->failure);
  const std::string path(target.text);
  WalkedPath walked;
  WalkNote note;
  if (const HostError error = walk(target, &walked, &note); error != HostError::kNone) {
    return walk_failure(error, target, note);
  }
  if (const HostError error = state_->walk.judge_holder(walked, &note); error != HostError::kNone) {
    return walk_failure(error, target, note);
  }
  // The name is looked at first, so that the caller can choose another before anything is
  // written; the close gives the name only where it is still free.
  if (walked.found) return HostError::kNameTaken;
  if (handle == nullptr) return refused_by_bits(target, walked);
  const HeldDirectory& directory = *walked.directory;
  if (state_->cleaned.insert({directory.status.device, directory.status.inode}).second) {
    remove_dead_temporaries(seam_, directory.fd);
  }
  std::unique_ptr<NewFile> new_file;
  if (const int error = NewFile::begin(seam_, directory.fd, walked.name, kCreateMode, &new_file)) {
    // Every temporary name tried taken: the directory can take no file of ours.
    if (error == EEXIST) return at(HostError::kDirectoryFull, path);
    HostFailure failure = at(failure_of(error, FileStep::kCreate), path);
    failure.creating = true;
    return failure;
  }
  State::OpenFile file;
  file.fd = new_file->fd();
  file.status.type = FileType::kRegular;
  file.path = path;
  file.directory = walked.directory;
  file.name = walked.name;
  file.new_file = std::move(new_file);
  *handle = file.fd;
  state_->open[file.fd] = std::move(file);
  return HostError::kNone;
}

HostFailure PosixFiles::remove_native(std::string_view native_path) {
  const Target target{native_path, false};
  const std::string path(native_path);
  WalkedPath walked;
  WalkNote note;
  if (const HostError error = walk(target, &walked, &note); error != HostError::kNone) {
    return walk_failure(error, target, note);
  }
  if (const HostError error = state_->walk.judge_holder(walked, &note); error != HostError::kNone) {
    return walk_failure(error, target, note);
  }
  if (const int error = seam_.unlink(walked.directory->fd, walked.name)) {
    return at(failure_of(error, FileStep::kClose), path);
  }
  return at(failure_of(sync_directory(seam_, walked.directory->fd), FileStep::kClose), path);
}

}  // namespace host

#include "host/files_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "host/ascii.h"
#include "host/errno_mapping.h"
#include "host/name_lookup.h"
#include "host/posix_path.h"
#include "host/read_ahead.h"
#include "host/replacement.h"
#include "host/root_trust.h"
#include "host/seam.h"

namespace host {

namespace {

constexpr int kMaxSymbolicLinks = 40;
constexpr std::uint32_t kAnyWriteBit = 0222;
constexpr std::uint32_t kCreateMode = 0666;
constexpr const char* kNullDevice = "/dev/null";
constexpr const char* kConsoleDevice = "/dev/tty";

// A directory, and a file without a write bit for anyone: read-only for every user, root
// included. FIFOs, sockets and the like too, so that no open waits for a reader.
bool refuses_writing(const FileStatus& status) {
  return status.type == FileType::kDirectory || status.type == FileType::kOther ||
         (status.type == FileType::kRegular && (status.mode & kAnyWriteBit) == 0);
}

// The class of `error`; the system's words for it go to *reason.
HostError last_component_error(std::string* reason, int error, FileStep step,
                               bool character_device = false) {
  if (error != 0 && reason != nullptr) *reason = std::strerror(error);
  return host_error_from_errno(error, {step, false, character_device});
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

// The POSIX form of a host path that was not found: C:\SRV\GT\X.DAT is /SRV/GT/X.DAT.
std::string posix_form(std::string_view host_path) {
  if (host_path.size() >= 2 && host_path[1] == ':') host_path.remove_prefix(2);
  std::string path;
  for (const char byte : host_path) path += byte == '\\' ? '/' : byte;
  return path;
}

FileIdentity identity_of(const FileStatus& status) {
  return FileIdentity{status.device, status.inode, status.size, status.modified_seconds,
                      status.modified_nanoseconds};
}

// Writes `size` bytes of `data` at `offset` of `fd`, all of them: a write that stores nothing
// finds the disk full.
int write_all_at(Seam& seam, int fd, const char* data, std::size_t size, std::uint64_t offset) {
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

}  // namespace

struct PosixFiles::State {
  struct OpenFile {
    int fd = -1;
    std::string path;            // on the POSIX file system, for the operator's eyes
    std::uint64_t position = 0;  // where the next read or write starts, for the cut
    bool character_device = false;
    FileStatus status;  // as the open found it
    std::unique_ptr<Replacement> replacement;
    // A regular file written in place: its writes are collected here and go into the file at the
    // close, all at once (text is the file's new contents from its start).
    bool collected = false;
    std::string text;
    bool cut = false;  // a write of zero bytes asked for the file to end where the text ends
    // A new file of create_native, which bears its name from the close on.
    std::unique_ptr<NewFile> new_file;
    // Set by require_unchanged until the guard has been passed.
    std::optional<FileIdentity> expected;
    ReadAhead ahead;  // for a disk file
  };

  std::map<Handle, OpenFile> open;
  // The directories where this run has removed the temporary files of dead writers.
  std::set<std::string> cleaned;
  // The descriptor that holds the lock of the working directory.
  int directory_lock = -1;
  // The system's words for the failure of the call under way, when the system gave it.
  std::string reason;

  // Puts the collected text of a file written in place into it, and closes it.
  HostError put_collected_text(Seam& seam, OpenFile& file);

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

namespace {

// Follows symbolic links from `path` to the file that they lead to.
HostError follow_links(Seam& seam, const std::string& path, std::string* target, FileStatus* status,
                       std::string* reason) {
  std::string current = path;
  for (int followed = 0; followed <= kMaxSymbolicLinks; ++followed) {
    if (const int error = seam.lstat(kWorkingDirectory, current, status)) {
      return last_component_error(reason, error, FileStep::kOpen);
    }
    if (status->type != FileType::kSymbolicLink) {
      *target = current;
      return HostError::kNone;
    }
    std::string link;
    if (const int error = seam.read_link(kWorkingDirectory, current, &link)) {
      return last_component_error(reason, error, FileStep::kOpen);
    }
    if (link.empty()) return HostError::kFileNotFound;
    if (link[0] == '/') {
      current = link;
    } else {
      current = join_path(directory_of(current), link);
    }
  }
  return HostError::kPathNotFound;
}

// A FIFO without a reader, or a socket, refuses a non-blocking open with ENXIO.
bool names_a_fifo_or_socket(Seam& seam, const std::string& path) {
  std::string target;
  FileStatus status;
  return follow_links(seam, path, &target, &status, nullptr) == HostError::kNone &&
         status.type == FileType::kOther;
}

std::string device_path(DosDevice device) {
  return device == DosDevice::kNull ? kNullDevice : kConsoleDevice;
}

}  // namespace

HostError PosixFiles::State::put_collected_text(Seam& seam, OpenFile& file) {
  const auto fail = [&](int error) {
    seam.close(file.fd);
    return last_component_error(&reason, error, FileStep::kClose);
  };
  FileStatus now;
  if (const int error = seam.fstat(file.fd, &now)) return fail(error);
  if (file.expected && identity_of(now) != *file.expected) {
    seam.close(file.fd);
    return HostError::kFileChanged;
  }
  const std::string& text = file.text;
  const std::uint64_t old_length = now.size;
  const std::uint64_t length =
      file.cut ? text.size() : std::max<std::uint64_t>(old_length, text.size());
  // Room for a longer text first, so that a full disk fails while the old text is whole. Where
  // the file system cannot reserve room, the part beyond the old text is written first, and cut
  // off again when it does not fit.
  if (length > old_length) {
    int error = seam.reserve(file.fd, length);
    if (error == EOPNOTSUPP || error == ENOTSUP) {
      const std::size_t kept = static_cast<std::size_t>(old_length);
      error = write_all_at(seam, file.fd, text.data() + kept, text.size() - kept, old_length);
      if (error != 0) seam.truncate(file.fd, old_length);
    }
    if (error != 0) return fail(error);
  }
  if (const int error = write_all_at(seam, file.fd, text.data(), text.size(), 0))
    return fail(error);
  if (length < old_length) {
    if (const int error = seam.truncate(file.fd, length)) return fail(error);
  }
  if (const int error = seam.fsync(file.fd)) return fail(error);
  return last_component_error(&reason, seam.close(file.fd), FileStep::kClose);
}

PosixFiles::PosixFiles(Seam& seam) : seam_(seam), state_(std::make_unique<State>()) {}

PosixFiles::~PosixFiles() {
  while (!state_->open.empty()) abandon(state_->open.begin()->first);
  if (state_->directory_lock >= 0) seam_.close(state_->directory_lock);
}

char PosixFiles::current_drive() const { return 'C'; }

std::optional<std::string> PosixFiles::current_directory(char drive) const {
  if (drive != 'C' && drive != 'c') return std::nullopt;
  std::string working;
  if (seam_.getcwd(&working) != 0) return std::nullopt;
  std::string result;
  for (const char byte : working) result += byte == '/' ? '\\' : byte;
  if (!result.empty() && result[0] == '\\') result.erase(0, 1);
  return result;
}

HostError PosixFiles::open_for_reading(std::string_view host_path, Handle* handle) {
  return open_resolved_for_reading(host_path, false, handle);
}

HostError PosixFiles::open_configuration_for_reading(std::string_view host_path, Handle* handle) {
  return open_resolved_for_reading(host_path, true, handle);
}

HostError PosixFiles::open_resolved_for_reading(std::string_view host_path, bool configuration,
                                                Handle* handle) {
  state_->reason.clear();
  ResolvedPath resolved;
  const auto failed = [&](HostError error) { return noted(error, host_path, resolved); };
  if (const HostError error = resolve_host_path(seam_, host_path, &resolved);
      error != HostError::kNone) {
    return failed(error);
  }
  if (resolved.device != DosDevice::kNone) {
    return failed(open_entered(device_path(resolved.device), kOpenRead, handle));
  }
  if (const HostError error = refuse_untrusted(resolved.path(), configuration);
      error != HostError::kNone) {
    return error;
  }
  if (!resolved.found) return failed(HostError::kFileNotFound);
  return failed(open_found_for_reading(resolved.path(), handle));
}

HostError PosixFiles::open_found_for_reading(const std::string& path, Handle* handle) {
  // Only a regular file is read. Opening a device may act on it (a terminal's master side, a
  // tape) or read without end (/dev/zero), and a FIFO or a socket may wait: what the name leads
  // to is looked at before anything is opened, and the open takes that very file, refusing a link
  // that has taken its place since.
  std::string target;
  FileStatus status;
  if (const HostError error = follow_links(seam_, path, &target, &status, &state_->reason);
      error != HostError::kNone) {
    return error;
  }
  if (status.type != FileType::kRegular) {
    state_->reason = not_regular_reason(status);
    return HostError::kAccessDenied;
  }
  return open_entered(target, kOpenRead | kOpenNoFollow, handle, true);
}

HostError PosixFiles::refuse_untrusted(const std::string& path, bool file_too) {
  constexpr std::uint32_t kRoot = 0;
  if (seam_.effective_user() != kRoot) return HostError::kNone;
  std::optional<std::string> distrust = distrust_of_file(seam_, path, file_too);
  if (!distrust) return HostError::kNone;
  note_failure(path, std::move(*distrust));
  return HostError::kUntrusted;
}

HostError PosixFiles::trust_working_directory() {
  constexpr std::uint32_t kRoot = 0;
  if (seam_.effective_user() != kRoot) return HostError::kNone;
  std::optional<std::string> distrust = distrust_of_directory(seam_, ".");
  if (!distrust) return HostError::kNone;
  std::string working;
  if (seam_.getcwd(&working) != 0) working = ".";
  note_failure(std::move(working), std::move(*distrust));
  return HostError::kUntrusted;
}

void PosixFiles::note_failure(std::string host_file, std::string reason) {
  last_failure_ = FailureNote{std::move(host_file), std::move(reason)};
}

HostError PosixFiles::noted(HostError error, const std::string& host_file) {
  if (error != HostError::kNone) {
    note_failure(host_file, state_->reason.empty() ? default_reason(error) : state_->reason);
  }
  return error;
}

HostError PosixFiles::noted(HostError error, std::string_view host_path,
                            const ResolvedPath& resolved) {
  if (error == HostError::kNone) return error;
  if (resolved.device != DosDevice::kNone) return noted(error, device_path(resolved.device));
  return noted(error, resolved.directory.empty() ? posix_form(host_path) : resolved.path());
}

HostError PosixFiles::open_for_writing(std::string_view host_path, Handle* handle) {
  state_->reason.clear();
  ResolvedPath resolved;
  const auto failed = [&](HostError error) { return noted(error, host_path, resolved); };
  if (const HostError error = resolve_host_path(seam_, host_path, &resolved);
      error != HostError::kNone) {
    return failed(error);
  }
  if (resolved.device != DosDevice::kNone) {
    return failed(open_entered(device_path(resolved.device), kOpenWrite, handle));
  }
  if (const HostError error = refuse_untrusted(resolved.path(), false); error != HostError::kNone) {
    return error;
  }
  if (!resolved.found) return failed(HostError::kFileNotFound);
  return failed(open_found_for_writing(resolved.path(), handle));
}

HostError PosixFiles::open_found_for_writing(const std::string& path, Handle* handle) {
  // A symbolic link stays as it is: the file it leads to is the one replaced.
  std::string target;
  FileStatus status;
  if (const HostError error = follow_links(seam_, path, &target, &status, &state_->reason);
      error != HostError::kNone) {
    return error;
  }
  if (refuses_writing(status)) {
    state_->reason = refused_writing_reason(status);
    return HostError::kAccessDenied;
  }
  Handle opened = -1;
  if (const HostError error = open_entered(target, kOpenWrite | kOpenNoFollow, &opened);
      error != HostError::kNone) {
    return error;
  }
  State::OpenFile& file = *state_->find(opened);
  const FileStatus current = file.status;  // of the open file, not of the name looked up
  const bool regular = !file.character_device && current.type == FileType::kRegular;
  if (!regular || current.links != 1) {
    file.collected = regular;
    *handle = opened;
    return HostError::kNone;
  }
  const std::string directory = directory_of(target);
  if (state_->cleaned.insert(directory).second) remove_dead_temporaries(seam_, directory);
  std::unique_ptr<Replacement> replacement;
  if (const int error = Replacement::begin(seam_, target, file.fd, current, &replacement)) {
    // No room, no handle, a disk error or no free name for the temporary file: the old file stays
    // as it is.
    abandon(opened);
    // Every name tried taken: the directory can take no file of ours.
    if (error == EEXIST) return HostError::kDirectoryFull;
    // The file was found and opened: whatever refused its temporary file, reporting it missing
    // would have open_for_output create it anew, cutting the old contents.
    const HostError refused = last_component_error(&state_->reason, error, FileStep::kOpen);
    return refused == HostError::kFileNotFound ? HostError::kPathNotFound : refused;
  }
  // Where no replacement can be set up, the file is written in place through `opened`.
  if (!replacement) file.collected = true;
  if (replacement) {
    State::OpenFile replacing;
    replacing.fd = replacement->fd();
    replacing.path = target;
    replacing.status = current;
    replacing.replacement = std::move(replacement);
    seam_.close(file.fd);
    state_->open.erase(opened);
    opened = replacing.fd;
    state_->open[opened] = std::move(replacing);
  }
  *handle = opened;
  return HostError::kNone;
}

HostError PosixFiles::create(std::string_view host_path) {
  state_->reason.clear();
  ResolvedPath resolved;
  const auto failed = [&](HostError error) {
    if (noted(error, host_path, resolved) != HostError::kNone) last_failure_.creating = true;
    return error;
  };
  if (const HostError error = resolve_host_path(seam_, host_path, &resolved);
      error != HostError::kNone) {
    return failed(error);
  }
  Handle handle = -1;
  if (resolved.device != DosDevice::kNone) {
    if (const HostError error = open_entered(device_path(resolved.device), kOpenWrite, &handle);
        error != HostError::kNone) {
      return failed(error);
    }
    return close(handle);
  }
  if (const HostError error = refuse_untrusted(resolved.path(), false); error != HostError::kNone) {
    return error;
  }
  std::string path = resolved.directory;
  if (resolved.found) {
    // An existing file is cut to nothing, as creating a file that exists does on the host.
    FileStatus status;
    if (const HostError error =
            follow_links(seam_, resolved.path(), &path, &status, &state_->reason);
        error != HostError::kNone) {
      return failed(error);
    }
    if (refuses_writing(status)) {
      state_->reason = refused_writing_reason(status);
      return failed(HostError::kAccessDenied);
    }
  } else {
    // The host creates its names in lower case.
    path = join_path(path, lower_case(resolved.name));
  }
  // From here on the failures concern the file as it is made, under its own name.
  resolved.directory = directory_of(path);
  resolved.name = path.substr(resolved.directory.size() + (resolved.directory == "/" ? 0 : 1));
  int fd = -1;
  if (const int error = seam_.open(kWorkingDirectory, path,
                                   kOpenWrite | kOpenCreate | kOpenNonBlocking, kCreateMode, &fd)) {
    return failed(last_component_error(&state_->reason, error, FileStep::kCreate));
  }
  if (const int error = seam_.truncate(fd, 0)) {
    seam_.close(fd);
    return failed(last_component_error(&state_->reason, error, FileStep::kCreate));
  }
  return failed(last_component_error(&state_->reason, seam_.close(fd), FileStep::kClose));
}

HostError PosixFiles::identify(Handle handle, FileIdentity* identity) {
  const State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  FileStatus status;
  if (const int error = seam_.fstat(file->fd, &status)) {
    return noted(
        last_component_error(&state_->reason, error, FileStep::kRead, file->character_device),
        file->path);
  }
  *identity = identity_of(status);
  return HostError::kNone;
}

HostError PosixFiles::require_unchanged(Handle handle, const FileIdentity& expected) {
  State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  file->expected = expected;
  return HostError::kNone;
}

HostError PosixFiles::open_entered(const std::string& path, unsigned flags, Handle* handle,
                                   bool regular_only) {
  int fd = -1;
  // The open never waits; what it opened is looked at before anything is read or written.
  if (const int error = seam_.open(kWorkingDirectory, path, flags | kOpenNonBlocking, 0, &fd)) {
    if (error == ENXIO && names_a_fifo_or_socket(seam_, path)) {
      state_->reason = kNotRegular;
      return HostError::kAccessDenied;
    }
    return last_component_error(&state_->reason, error, FileStep::kOpen);
  }
  FileStatus status;
  if (const int error = seam_.fstat(fd, &status)) {
    seam_.close(fd);
    return last_component_error(&state_->reason, error, FileStep::kOpen);
  }
  if (status.type == FileType::kDirectory || status.type == FileType::kOther ||
      (regular_only && status.type != FileType::kRegular)) {
    seam_.close(fd);
    state_->reason = not_regular_reason(status);
    return HostError::kAccessDenied;
  }
  // A device is read and written as usual, waiting for its data.
  if (status.type == FileType::kCharacterDevice) {
    if (const int error = seam_.set_blocking(fd)) {
      seam_.close(fd);
      return last_component_error(&state_->reason, error, FileStep::kOpen, true);
    }
  }
  State::OpenFile file;
  file.fd = fd;
  file.path = path;
  file.character_device = status.type == FileType::kCharacterDevice;
  file.status = status;
  file.ahead.size_for(status.size);
  state_->open[fd] = std::move(file);
  *handle = fd;
  return HostError::kNone;
}

HostError PosixFiles::read(Handle handle, std::uint8_t* buffer, std::size_t size,
                           std::size_t* got) {
  state_->reason.clear();
  State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *got = 0;
  if (file->character_device || file->status.type != FileType::kRegular) {
    if (const int error = seam_.read(file->fd, buffer, size, got)) {
      return noted(
          last_component_error(&state_->reason, error, FileStep::kRead, file->character_device),
          file->path);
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
    return noted(last_component_error(&state_->reason, error, FileStep::kRead, false), file->path);
  }
  file->position += *got;
  return HostError::kNone;
}

HostError PosixFiles::write(Handle handle, const std::uint8_t* data, std::size_t size,
                            std::size_t* stored) {
  state_->reason.clear();
  State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *stored = 0;
  if (file->collected) {
    // Every write so far ends where the next begins: the text is the file from its start.
    if (size == 0) {
      file->cut = true;
    } else {
      file->text.append(reinterpret_cast<const char*>(data), size);
      *stored = size;
    }
    return HostError::kNone;
  }
  if (file->expected && !file->replacement) {
    FileStatus now;
    if (seam_.fstat(file->fd, &now) != 0 || identity_of(now) != *file->expected) {
      return noted(HostError::kFileChanged, file->path);
    }
    file->expected.reset();  // what changes it from now on is this handle's own writing
  }
  if (size == 0) {
    if (file->character_device) return HostError::kNone;
    return noted(last_component_error(&state_->reason, seam_.truncate(file->fd, file->position),
                                      FileStep::kWrite),
                 file->path);
  }
  if (const int error = seam_.write(file->fd, data, size, stored)) {
    *stored = 0;
    return noted(
        last_component_error(&state_->reason, error, FileStep::kWrite, file->character_device),
        file->path);
  }
  file->position += *stored;
  return HostError::kNone;
}

HostError PosixFiles::device_information(Handle handle, bool* character_device) {
  const State::OpenFile* file = state_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *character_device = file->character_device;
  return HostError::kNone;
}

HostError PosixFiles::set_raw_mode(Handle handle) {
  return state_->find(handle) == nullptr ? HostError::kOther : HostError::kNone;
}

HostError PosixFiles::close(Handle handle) {
  state_->reason.clear();
  State::OpenFile file;
  if (!state_->take(handle, &file)) return HostError::kOther;
  if (file.collected) return noted(state_->put_collected_text(seam_, file), file.path);
  if (file.new_file) {
    const int error = file.new_file->commit();
    if (error == EEXIST) {
      // Another took the name while the file was written: its file stays, ours is gone.
      state_->reason = std::strerror(EEXIST);
      return noted(HostError::kNameTaken, file.path);
    }
    return noted(last_component_error(&state_->reason, error, FileStep::kClose), file.path);
  }
  if (!file.replacement) {
    return noted(last_component_error(&state_->reason, seam_.close(file.fd), FileStep::kClose,
                                      file.character_device),
                 file.path);
  }
  std::function<bool(const std::string&)> unchanged;
  if (file.expected) {
    unchanged = [&](const std::string& path) {
      FileStatus now;
      return seam_.lstat(kWorkingDirectory, path, &now) == 0 && identity_of(now) == *file.expected;
    };
  }
  const int error = file.replacement->commit(unchanged);
  if (error == ECANCELED && file.expected) return noted(HostError::kFileChanged, file.path);
  return noted(last_component_error(&state_->reason, error, FileStep::kClose, false), file.path);
}

HostError PosixFiles::lock_working_directory() {
  if (state_->directory_lock >= 0) return HostError::kNone;
  state_->reason.clear();
  const auto failed = [&](HostError error) {
    std::string working;
    if (seam_.getcwd(&working) != 0) working = ".";
    return noted(error, working);
  };
  int fd = -1;
  if (const int error = seam_.open(kWorkingDirectory, ".",
                                   kOpenRead | kOpenDirectory | kOpenNonBlocking, 0, &fd)) {
    if (error == EACCES || error == EPERM) return HostError::kNone;
    return failed(last_component_error(&state_->reason, error, FileStep::kOpen));
  }
  const int error = seam_.lock(fd);
  if (error == 0) {
    state_->directory_lock = fd;
    return HostError::kNone;
  }
  seam_.close(fd);
  if (error == EWOULDBLOCK) {
    state_->reason = "another run of these programs holds it";
    return failed(HostError::kSharingViolation);
  }
  if (error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL) {
    return HostError::kNone;
  }
  return failed(last_component_error(&state_->reason, error, FileStep::kOpen));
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

HostError PosixFiles::missing_file_or_path(const std::string& path, HostError error) {
  if (error != HostError::kFileNotFound) return error;
  FileStatus status;
  const std::string directory = directory_of(path);
  if (directory.empty() || seam_.lstat(kWorkingDirectory, directory, &status) == 0) return error;
  return HostError::kPathNotFound;
}

HostError PosixFiles::open_native_for_reading(std::string_view native_path, Handle* handle) {
  state_->reason.clear();
  const std::string path(native_path);
  return noted(missing_file_or_path(path, open_found_for_reading(path, handle)), path);
}

HostError PosixFiles::open_native_for_output(std::string_view native_path, Handle* handle) {
  state_->reason.clear();
  const std::string path(native_path);
  const HostError error = noted(open_found_for_writing(path, handle), path);
  if (error != HostError::kFileNotFound) return error;
  int fd = -1;
  if (const int created = seam_.open(
          kWorkingDirectory, path, kOpenWrite | kOpenCreate | kOpenNonBlocking, kCreateMode, &fd)) {
    return noted(missing_file_or_path(
                     path, last_component_error(&state_->reason, created, FileStep::kCreate)),
                 path);
  }
  if (const int closed = seam_.close(fd)) {
    return noted(last_component_error(&state_->reason, closed, FileStep::kClose), path);
  }
  return noted(open_found_for_writing(path, handle), path);
}

HostError PosixFiles::create_native(std::string_view native_path, Handle* handle) {
  state_->reason.clear();
  const std::string path(native_path);
  const auto failed = [&](int error) {
    return noted(
        missing_file_or_path(path, last_component_error(&state_->reason, error, FileStep::kCreate)),
        path);
  };
  // The name is looked at first, so that the caller can choose another before anything is
  // written; the close gives the name only where it is still free.
  FileStatus status;
  const int looked = seam_.lstat(kWorkingDirectory, path, &status);
  if (looked == 0) return HostError::kNameTaken;
  if (looked != ENOENT) return failed(looked);
  const std::string directory = directory_of(path);
  if (state_->cleaned.insert(directory).second) remove_dead_temporaries(seam_, directory);
  std::unique_ptr<NewFile> new_file;
  if (const int error = NewFile::begin(seam_, path, kCreateMode, &new_file)) {
    // Every temporary name tried taken: the directory can take no file of ours.
    if (error == EEXIST) return noted(HostError::kDirectoryFull, path);
    return failed(error);
  }
  State::OpenFile file;
  file.fd = new_file->fd();
  file.status.type = FileType::kRegular;
  file.path = path;
  file.new_file = std::move(new_file);
  *handle = file.fd;
  state_->open[file.fd] = std::move(file);
  return HostError::kNone;
}

HostError PosixFiles::remove_native(std::string_view native_path) {
  state_->reason.clear();
  const std::string path(native_path);
  if (const int error = seam_.unlink(kWorkingDirectory, path)) {
    return noted(
        missing_file_or_path(path, last_component_error(&state_->reason, error, FileStep::kClose)),
        path);
  }
  return noted(last_component_error(&state_->reason, sync_directory(seam_, directory_of(path)),
                                    FileStep::kClose),
               path);
}

}  // namespace host

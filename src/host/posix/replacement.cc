#include "host/posix/replacement.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace host {

namespace {

// Nobody else can open the temporary file before it has the old owner and mode.
constexpr std::uint32_t kTemporaryMode = 0600;
// How long a swapped-out file is watched for a writer whose open found it during the swap (the
// services over a replacement watch several at once for as long).
constexpr int kSwapSettleMilliseconds = 1;

// What a step of setting up the temporary file returns where the system refuses it, for lack of
// permission, the old file's owner, mode or an attribute: the file is written in place instead.
constexpr int kWriteInPlace = -1;

bool refused_for_permission(int error) { return error == EPERM || error == EACCES; }

// The system or the file system cannot make an unnamed file.
bool no_unnamed_files(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL;
}

// Creates a temporary file with `mode` under a fresh name in `directory`, locked by its writer.
int create_named(FileSystemSeam& seam, int directory, std::uint32_t mode, int* fd,
                 std::string* name) {
  for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
    const std::string candidate = fresh_replacement_name(seam, attempt);
    int opened = -1;
    const int error =
        seam.open(directory, candidate,
                  kOpenWrite | kOpenCreate | kOpenExclusive | kOpenNoFollow | kOpenNonBlocking,
                  mode, &opened);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    // A cleaner may have found the file before it was locked: then it holds the lock or has
    // removed the name already, and another name is tried. A file system without locks leaves
    // the file unlocked, which only keeps cleaners away from it.
    const int locked = seam.lock(opened);
    FileStatus status;
    const int status_error = seam.fstat(opened, &status);
    if (locked == EWOULDBLOCK || (status_error == 0 && status.links == 0)) {
      seam.close(opened);
      continue;
    }
    if (status_error != 0) {
      seam.unlink(directory, candidate);
      seam.close(opened);
      return status_error;
    }
    *fd = opened;
    *name = candidate;
    return 0;
  }
  return EEXIST;
}

int attribute_names(FileSystemSeam& seam, int fd, std::vector<std::string>* names) {
  const int error = seam.list_attributes(fd, names);
  if (error == ENOTSUP || error == EOPNOTSUPP) {
    names->clear();
    return 0;
  }
  return error;
}

// The result of a step that gives the temporary file one of the old file's properties: a refusal
// for lack of permission means writing in place; so does an attribute that the file system will
// not set or remove (`attribute_kept`), such as a security label of another system.
int kept_or_failed(int error, bool attribute_kept = false) {
  if (refused_for_permission(error)) return kWriteInPlace;
  if (attribute_kept && (error == ENOTSUP || error == EOPNOTSUPP)) return kWriteInPlace;
  return error;
}

// Gives the file `to` exactly the extended attributes of `from`.
int copy_attributes(FileSystemSeam& seam, int from, int to) {
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (const int error = attribute_names(seam, from, &wanted)) return kept_or_failed(error);
  if (const int error = attribute_names(seam, to, &present)) return kept_or_failed(error);
  // What the new file took from its directory (a default ACL) and the old one does not have.
  for (const std::string& name : present) {
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) continue;
    if (const int error = seam.remove_attribute(to, name)) return kept_or_failed(error, true);
  }
  for (const std::string& name : wanted) {
    std::string value;
    const int error = seam.get_attribute(from, name, &value);
    if (error == ENODATA) continue;  // removed in between
    if (error != 0) return kept_or_failed(error);
    if (const int set_error = seam.set_attribute(to, name, value)) {
      return kept_or_failed(set_error, true);
    }
  }
  return 0;
}

}  // namespace

int sync_directory(FileSystemSeam& seam, int directory) {
  const int synced = seam.fsync(directory);
  // EBADF: a directory held only to walk from cannot be synced by this user.
  return synced == EINVAL || synced == EBADF ? 0 : synced;
}

namespace {

int open_for_locking(FileSystemSeam& seam, int directory, const std::string& name, int* fd) {
  // Never through a symbolic link, never waiting on a FIFO that wears the name.
  constexpr unsigned kFlags = kOpenNoFollow | kOpenNonBlocking;
  const int error = seam.open(directory, name, kOpenRead | kFlags, 0, fd);
  if (error != EACCES) return error;
  return seam.open(directory, name, kOpenWrite | kFlags, 0, fd);
}

}  // namespace

std::string fresh_replacement_name(FileSystemSeam& seam, int attempt) {
  std::uint64_t value = 0;
  if (seam.random_bytes(&value, sizeof value) != 0)
    return fresh_replacement_name(std::nullopt, attempt);
  return fresh_replacement_name(value, attempt);
}

void remove_dead_temporaries(FileSystemSeam& seam, int directory) {
  std::vector<std::string> names;
  if (seam.list_directory(directory, ".", &names) != 0) return;
  for (const std::string& name : names) {
    if (!is_made_temporary_name(name)) continue;
    FileStatus status;
    // Only a regular file is opened: opening a device may do something of its own.
    if (seam.lstat(directory, name, &status) != 0 || status.type != FileType::kRegular) continue;
    int fd = -1;
    if (open_for_locking(seam, directory, name, &fd) != 0) continue;
    // Looked at again once locked: another cleaner may have removed it in between.
    if (seam.fstat(fd, &status) == 0 && status.type == FileType::kRegular && seam.lock(fd) == 0 &&
        seam.fstat(fd, &status) == 0 && status.links > 0) {
      seam.unlink(directory, name);
    }
    seam.close(fd);
  }
}

int Replacement::begin(FileSystemSeam& seam, int directory, const std::string& target, int old_fd,
                       const FileStatus& old, std::optional<bool>* keeps_entries,
                       std::unique_ptr<Replacement>* replacement) {
  replacement->reset();
  // A directory that keeps its entries (append-only or immutable) would take a temporary file but
  // neither let it be renamed over the old file nor removed again.
  if (!*keeps_entries) {
    bool removal_refused = false;
    if (const int error = seam.removal_refused(directory, &removal_refused)) return error;
    *keeps_entries = removal_refused;
  }
  if (**keeps_entries) return 0;
  int fd = -1;
  std::string temporary;
  int error = seam.open(directory, ".", kOpenWrite | kOpenUnnamed, kTemporaryMode, &fd);
  if (error == 0) {
    // Locked from the start: the name it gets just before the rename belongs to a live writer.
    seam.lock(fd);
  } else if (no_unnamed_files(error)) {
    error = create_named(seam, directory, kTemporaryMode, &fd, &temporary);
  }
  if (refused_for_permission(error)) return 0;  // the directory takes no new file from us
  if (error != 0) return error;

  // From here on `made` removes its temporary file on every way out but the last.
  std::unique_ptr<Replacement> made(new Replacement(seam, directory, target, temporary, fd));
  if (const int duplicate_error = seam.duplicate(fd, &made->keeper_fd_)) return duplicate_error;
  made->kept_ = true;
  // Owner first: a change of owner clears set-id bits and file capabilities, which the
  // attributes and the mode then give back. Any other failure than a refusal (a full disk for
  // the attributes, a disk error) fails the open, the old file untouched.
  int error_kept = kept_or_failed(seam.fchown(fd, old.owner, old.group));
  if (error_kept == 0) error_kept = copy_attributes(seam, old_fd, fd);
  if (error_kept == 0) error_kept = kept_or_failed(seam.fchmod(fd, old.mode));
  if (error_kept == kWriteInPlace) return 0;
  if (error_kept != 0) return error_kept;
  *replacement = std::move(made);
  return 0;
}

Replacement::Replacement(FileSystemSeam& seam, int directory, std::string target,
                         std::string temporary, int fd)
    : seam_(seam),
      directory_(directory),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      fd_(fd) {}

Replacement::~Replacement() { discard(); }

int Replacement::name_unnamed() {
  for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
    const std::string candidate = fresh_replacement_name(seam_, attempt);
    const int error = seam_.link_unnamed(fd_, directory_, candidate);
    if (error == EEXIST) continue;
    if (error == 0) temporary_ = candidate;
    return error;
  }
  return EEXIST;
}

int Replacement::commit(const std::function<bool(const std::string& name)>& unchanged) {
  bool swapped = false;
  if (const int error = swap_in(unchanged, &swapped)) return error;
  if (!swapped) return 0;
  seam_.wait_milliseconds(kSwapSettleMilliseconds);
  if (stands(unchanged)) return finish();
  put_back();
  return ECANCELED;
}

int Replacement::swap_in(const std::function<bool(const std::string& name)>& unchanged,
                         bool* swapped) {
  *swapped = false;
  if (!open_) return EBADF;
  int error = seam_.fsync(fd_);
  if (error == 0 && temporary_.empty()) error = name_unnamed();
  if (error == 0) {
    error = seam_.close(fd_);
    open_ = false;
  }
  if (error == 0 && unchanged) {
    if (!unchanged(target_)) {
      error = ECANCELED;
    } else {
      // The old file is locked while it wears the temporary name, so that no cleaner takes it
      // for a dead writer's temporary file.
      if (open_for_locking(seam_, directory_, target_, &old_fd_) == 0) seam_.lock(old_fd_);
      FileStatus made;  // the new file as it goes in
      if (seam_.fstat(keeper_fd_, &made) == 0) made_ = made;
      error = seam_.exchange(directory_, temporary_, directory_, target_);
      if (error == 0) {
        *swapped = true;
        return 0;
      }
      if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        error = 0;  // no swapping here: the plain rename puts the new file in place
      } else if (error == ENOENT) {
        error = ECANCELED;  // the file went as it was looked at: another program replaces it
      }
    }
  }
  if (error == 0) error = seam_.rename(directory_, temporary_, directory_, target_);
  if (error != 0) {
    discard();
    return error;
  }
  temporary_.clear();  // the name is the target's now
  return finish();
}

bool Replacement::new_file_untouched() {
  FileStatus now;
  return made_ && seam_.lstat(directory_, target_, &now) == 0 &&
         identity_of(now) == identity_of(*made_);
}

bool Replacement::stands(const std::function<bool(const std::string& name)>& unchanged) {
  // Unwritten as it was swapped out; or written, by a writer that has gone on to the new file
  // already, so that what it wrote there is its latest.
  return unchanged(temporary_) || (made_ && !new_file_untouched());
}

int Replacement::finish() {
  int error = 0;
  // After a swap the temporary name holds the old file, which goes as a temporary file would.
  if (!temporary_.empty()) error = seam_.unlink(directory_, temporary_);
  if (error == ENOENT) error = 0;  // a cleaner took it first
  temporary_.clear();              // the name is the target's now
  // The locks go once the file is in place.
  if (old_fd_ >= 0) seam_.close(old_fd_);
  old_fd_ = -1;
  seam_.close(keeper_fd_);
  kept_ = false;
  // Syncing the directory makes the rename itself durable: after it the new file is in place,
  // and a failure tells that its name may not be on the disk yet.
  const int synced = sync_directory(seam_, directory_);
  return error != 0 ? error : synced;
}

void Replacement::put_back() {
  // Someone wrote the old file as it was swapped out: it goes back, whatever that takes.
  if (seam_.exchange(directory_, temporary_, directory_, target_) != 0 &&
      seam_.rename(directory_, temporary_, directory_, target_) != 0) {
    temporary_.clear();  // it holds the old file now, which stays rather than be lost
  }
  if (old_fd_ >= 0) seam_.close(old_fd_);
  old_fd_ = -1;
  discard();
}

void Replacement::discard() {
  // The name goes while the lock is still held, so that no cleaner takes it for a dead writer's.
  if (!temporary_.empty()) seam_.unlink(directory_, temporary_);
  if (old_fd_ >= 0) seam_.close(old_fd_);
  old_fd_ = -1;
  temporary_.clear();
  if (open_) seam_.close(fd_);
  open_ = false;
  if (kept_) seam_.close(keeper_fd_);
  kept_ = false;
}

int NewFile::begin(FileSystemSeam& seam, int directory, const std::string& target,
                   std::uint32_t mode, std::unique_ptr<NewFile>* new_file) {
  new_file->reset();
  int fd = -1;
  std::string temporary;
  int error = seam.open(directory, ".", kOpenWrite | kOpenUnnamed, mode, &fd);
  if (no_unnamed_files(error)) error = create_named(seam, directory, mode, &fd, &temporary);
  if (error != 0) return error;
  new_file->reset(new NewFile(seam, directory, target, std::move(temporary), fd));
  return 0;
}

NewFile::NewFile(FileSystemSeam& seam, int directory, std::string target, std::string temporary,
                 int fd)
    : seam_(seam),
      directory_(directory),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      fd_(fd) {}

NewFile::~NewFile() { discard(); }

int NewFile::commit() {
  if (!open_) return EBADF;
  int error = seam_.fsync(fd_);
  if (error == 0) {
    error = temporary_.empty()
                ? seam_.link_unnamed(fd_, directory_, target_)
                : seam_.rename_without_replacing(directory_, temporary_, directory_, target_);
  }
  if (error != 0) {
    discard();
    return error;
  }
  temporary_.clear();  // the name is the target's now
  const int closed = seam_.close(fd_);
  open_ = false;
  const int synced = sync_directory(seam_, directory_);
  return closed != 0 ? closed : synced;
}

void NewFile::discard() {
  // The name goes while the lock is still held, so that no cleaner takes it for a dead writer's.
  if (!temporary_.empty()) seam_.unlink(directory_, temporary_);
  temporary_.clear();
  if (open_) seam_.close(fd_);
  open_ = false;
}

}  // namespace host

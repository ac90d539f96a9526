#include "host/replacement.h"

#include <cerrno>
#include <utility>

#include "host/posix_path.h"

namespace host {

namespace {

// Names taken by other replacements (of this or another process) are skipped; beyond this many
// the file is written in place.
constexpr int kNameAttempts = 64;

}  // namespace

bool is_replacement_name(std::string_view name) { return name.starts_with(kReplacementPrefix); }

std::unique_ptr<Replacement> Replacement::begin(Seam& seam, const std::string& target,
                                                const FileStatus& old, std::uint64_t* sequence) {
  const std::string directory = directory_of(target);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary =
        join_path(directory, std::string(kReplacementPrefix) + std::to_string((*sequence)++));
    int fd = -1;
    // 0600 and exclusive: nobody else can open it before it has the old owner and mode.
    const int error = seam.open(temporary, kOpenWrite | kOpenCreate | kOpenExclusive, 0600, &fd);
    if (error == EEXIST) continue;
    if (error != 0) return nullptr;
    // Owner first: a change of owner may clear set-id bits that the mode then restores.
    if (seam.fchown(fd, old.owner, old.group) != 0 || seam.fchmod(fd, old.mode) != 0) {
      seam.close(fd);
      seam.unlink(temporary);
      return nullptr;
    }
    return std::unique_ptr<Replacement>(new Replacement(seam, target, temporary, fd));
  }
  return nullptr;
}

Replacement::Replacement(Seam& seam, std::string target, std::string temporary, int fd)
    : seam_(seam), target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

Replacement::~Replacement() { discard(); }

int Replacement::commit() {
  if (done_) return EBADF;
  int error = seam_.fsync(fd_);
  const int close_error = seam_.close(fd_);
  open_ = false;
  if (error == 0) error = close_error;
  if (error == 0) error = seam_.rename(temporary_, target_);
  done_ = true;
  if (error != 0) {
    seam_.unlink(temporary_);
    return error;
  }
  // The new contents are in place; syncing the directory makes the rename itself durable. Its
  // failure cannot bring the old file back, so it is not reported.
  int directory_fd = -1;
  if (seam_.open(directory_of(target_), kOpenRead | kOpenDirectory, 0, &directory_fd) == 0) {
    seam_.fsync(directory_fd);
    seam_.close(directory_fd);
  }
  return 0;
}

void Replacement::discard() {
  if (open_) seam_.close(fd_);
  open_ = false;
  if (!done_) seam_.unlink(temporary_);
  done_ = true;
}

}  // namespace host

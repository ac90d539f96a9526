/*
 * Carries out the seam calls on a POSIX system, turning the -1 and errno convention into a
 * returned errno value with the results in out-parameters. Open, read, write, truncate and fsync
 * are made again when a signal interrupts them, so callers do not see EINTR from these. An
 * out-parameter is filled after success, and a caller should not read it after an error. The state
 * kept between calls is the saved SIGINT handling, which ignore_interrupt stores and
 * restore_interrupt puts back.
 */
#include "host/seam_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <utility>

namespace host {

// The SIGINT handling found by the first ignore_interrupt; it exists just between that call and
// restore_interrupt.
struct PosixSeam::SavedInterrupt {
  struct sigaction action {};
};

namespace {

FileType file_type(mode_t mode) {
  if (S_ISREG(mode)) return FileType::kRegular;
  if (S_ISDIR(mode)) return FileType::kDirectory;
  if (S_ISCHR(mode)) return FileType::kCharacterDevice;
  if (S_ISLNK(mode)) return FileType::kSymbolicLink;
  return FileType::kOther;
}

// The type bits of st_mode go into `type` and the 07777 mask keeps them out of `mode`. A negative
// size becomes 0, since the cast to unsigned would turn it into a huge one.
void fill_status(const struct stat& info, FileStatus* status) {
  status->type = file_type(info.st_mode);
  status->mode = static_cast<std::uint32_t>(info.st_mode & 07777);
  status->owner = info.st_uid;
  status->group = info.st_gid;
  status->links = static_cast<std::uint64_t>(info.st_nlink);
  status->size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
}

// O_CLOEXEC keeps the descriptor from passing to a program this process executes, and O_NOCTTY
// keeps an opened terminal from becoming the controlling one.
int posix_flags(unsigned flags) {
  int result = O_CLOEXEC | O_NOCTTY;
  const bool reading = (flags & kOpenRead) != 0;
  const bool writing = (flags & kOpenWrite) != 0;
  // The access modes are values, not bits to combine: O_RDONLY with O_WRONLY does not make O_RDWR.
  // Without either flag, as with kOpenDirectory alone, the file is opened for reading.
  if (reading && writing) {
    result |= O_RDWR;
  } else if (writing) {
    result |= O_WRONLY;
  } else {
    result |= O_RDONLY;
  }
  if ((flags & kOpenCreate) != 0) result |= O_CREAT;
  if ((flags & kOpenExclusive) != 0) result |= O_EXCL;
  if ((flags & kOpenTruncate) != 0) result |= O_TRUNC;
  if ((flags & kOpenDirectory) != 0) result |= O_DIRECTORY;
  return result;
}

}  // namespace

PosixSeam::PosixSeam() = default;
PosixSeam::~PosixSeam() = default;

int PosixSeam::open(const std::string& path, unsigned flags, std::uint32_t mode, int* fd) {
  int result;
  do {
    result = ::open(path.c_str(), posix_flags(flags), static_cast<mode_t>(mode));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return errno;
  *fd = result;
  return 0;
}

int PosixSeam::close(int fd) {
  // Linux releases the descriptor even when close reports EINTR, so it is not retried.
  return ::close(fd) == 0 ? 0 : errno;
}

// May return fewer bytes than asked for; a `got` of 0 for a nonzero size means the end of the
// file.
int PosixSeam::read(int fd, void* buffer, std::size_t size, std::size_t* got) {
  ssize_t result;
  do {
    result = ::read(fd, buffer, size);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return errno;
  *got = static_cast<std::size_t>(result);
  return 0;
}

// A short count is a success here, so the caller has to write the rest itself.
int PosixSeam::write(int fd, const void* data, std::size_t size, std::size_t* written) {
  ssize_t result;
  do {
    result = ::write(fd, data, size);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return errno;
  *written = static_cast<std::size_t>(result);
  return 0;
}

int PosixSeam::truncate(int fd, std::uint64_t length) {
  // A larger length would turn negative in the cast to a signed off_t.
  if (length > static_cast<std::uint64_t>(LLONG_MAX)) return EFBIG;
  int result;
  do {
    result = ::ftruncate(fd, static_cast<off_t>(length));
  } while (result < 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int PosixSeam::fsync(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result < 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int PosixSeam::fstat(int fd, FileStatus* status) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  fill_status(info, status);
  return 0;
}

int PosixSeam::lstat(const std::string& path, FileStatus* status) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno;
  fill_status(info, status);
  return 0;
}

int PosixSeam::read_link(const std::string& path, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return errno;
    // readlink cuts a long target without saying so and adds no terminator. A result that fills
    // the buffer may be cut, so it is read again: 255 bytes fit the first buffer, while 256 bytes
    // need the second one of 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      *target = buffer;
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int PosixSeam::list_directory(const std::string& path, std::vector<std::string>* names) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return errno;
  names->clear();
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno that was cleared before
    // tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      // Kept before closedir, which may change errno. After a failure `names` holds the entries
      // read so far.
      error = errno;
      break;
    }
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  ::closedir(directory);
  return error;
}

int PosixSeam::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixSeam::unlink(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int PosixSeam::fchown(int fd, std::uint32_t owner, std::uint32_t group) {
  return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0 ? 0 : errno;
}

int PosixSeam::fchmod(int fd, std::uint32_t mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int PosixSeam::getcwd(std::string* path) {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      // The buffer is longer than the path, so it is cut at the terminator that getcwd wrote.
      buffer.resize(buffer.find('\0'));
      *path = buffer;
      return 0;
    }
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
}

bool PosixSeam::isatty(int fd) { return ::isatty(fd) == 1; }

int PosixSeam::flush_terminal_input(int fd) { return ::tcflush(fd, TCIFLUSH) == 0 ? 0 : errno; }

// Waits for one byte and drops it: the caller learns that a key came, not which. The end of input
// also returns 0.
int PosixSeam::read_key_without_echo(int fd) {
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) return errno;
  termios quiet = saved;
  // With the signal keys off, the interrupt key is a key like any other: break checking is off
  // during the run anyway, and the prompt asks for any key.
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  // Together these make read wait without a time limit until one byte is there.
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &quiet) != 0) return errno;
  unsigned char key = 0;
  ssize_t result;
  do {
    result = ::read(fd, &key, 1);
  } while (result < 0 && errno == EINTR);
  // Taken before the terminal is restored, since that call may overwrite errno.
  const int error = result < 0 ? errno : 0;
  ::tcsetattr(fd, TCSANOW, &saved);
  return error;
}

void PosixSeam::sleep_milliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  // 1500 ms becomes 1 s and 500,000,000 ns. nanosleep writes the time left back into `remaining`,
  // so a signal makes the loop sleep the rest and not the whole time again.
  timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void PosixSeam::ignore_interrupt() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  auto saved = std::make_unique<SavedInterrupt>();
  // On failure nothing is saved, so a later restore_interrupt leaves the handling alone.
  if (::sigaction(SIGINT, &ignore, &saved->action) != 0) return;
  // A second call keeps the handling from before the first one.
  if (!saved_interrupt_) saved_interrupt_ = std::move(saved);
}

void PosixSeam::restore_interrupt() {
  if (!saved_interrupt_) return;
  ::sigaction(SIGINT, &saved_interrupt_->action, nullptr);
  saved_interrupt_.reset();
}

void PosixSeam::ignore_broken_pipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace host

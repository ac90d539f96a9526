/*
 * Carries out the file system seam with Linux system calls, giving 0 or an errno value and passing
 * results through pointers. Calls that take a directory and a path resolve the path from that
 * directory, with `at` turning kWorkingDirectory into AT_FDCWD. Status calls meet in
 * `fill_status`, and open flags are translated in `posix_flags`. Answers of unknown length are
 * fetched by growing a buffer or by asking for the size first, then trying again. An unnamed file
 * is opened, written and then named by `link_unnamed`. The one state kept between calls on an
 * object is the effective user, which `switch_identity` clears.
 */
#include "host/posix/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "host/posix/system_call_posix.h"

namespace host {

namespace {

// Block devices, FIFOs and sockets all become kOther. A symbolic link shows up here only through
// `lstat`, which does not follow it.
FileType file_type(mode_t mode) {
  if (S_ISREG(mode)) return FileType::kRegular;
  if (S_ISDIR(mode)) return FileType::kDirectory;
  if (S_ISCHR(mode)) return FileType::kCharacterDevice;
  if (S_ISLNK(mode)) return FileType::kSymbolicLink;
  return FileType::kOther;
}

void fill_status(const struct stat& info, FileStatus* status) {
  status->type = file_type(info.st_mode);
  // Keeps the permission, set-user-ID, set-group-ID and sticky bits and drops the file type:
  // 0100644 becomes 0644.
  status->mode = static_cast<std::uint32_t>(info.st_mode & 07777);
  status->owner = info.st_uid;
  status->group = info.st_gid;
  status->links = static_cast<std::uint64_t>(info.st_nlink);
  // A negative size cast straight to unsigned would become enormous: -1 would read as
  // 18446744073709551615.
  status->size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
  status->device = static_cast<std::uint64_t>(info.st_dev);
  status->inode = static_cast<std::uint64_t>(info.st_ino);
  status->modified_seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  status->modified_nanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
}

int posix_flags(unsigned flags) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps an opened
  // terminal from becoming the controlling one.
  int result = O_CLOEXEC | O_NOCTTY;
  const bool reading = (flags & kOpenRead) != 0;
  const bool writing = (flags & kOpenWrite) != 0;
  // Access modes are values, not bits to combine: on Linux O_RDONLY is 0, O_WRONLY 1 and O_RDWR 2,
  // so joining the first two would give write only.
  if (reading && writing) {
    result |= O_RDWR;
  } else if (writing) {
    result |= O_WRONLY;
  } else {
    result |= O_RDONLY;
  }
  if ((flags & kOpenCreate) != 0) result |= O_CREAT;
  if ((flags & kOpenExclusive) != 0) result |= O_EXCL;
  if ((flags & kOpenDirectory) != 0) result |= O_DIRECTORY;
#ifdef O_PATH
  // A descriptor only to walk from: no access mode, no non-blocking mode.
  if ((flags & kOpenSearchOnly) != 0) return O_PATH | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW;
#endif
  if ((flags & kOpenNonBlocking) != 0) result |= O_NONBLOCK;
  if ((flags & kOpenNoFollow) != 0) result |= O_NOFOLLOW;
#ifdef O_TMPFILE
  // With O_TMPFILE the path names a directory, not a file, and the kernel wants write access among
  // the flags.
  if ((flags & kOpenUnnamed) != 0) result |= O_TMPFILE;
#endif
  return result;
}

// The directory argument of an *at call.
int at(int directory) { return directory == kWorkingDirectory ? AT_FDCWD : directory; }

// An unnamed file can be named later through /proc, or by its descriptor alone with the
// privilege to do so.
bool can_link_unnamed() {
#ifdef O_TMPFILE
  // Asked once: neither /proc nor the privilege comes or goes during a run that needs it.
  static const bool can = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
  return can;
#else
  return false;
#endif
}

// Splits the NUL-terminated names of an attribute list.
std::vector<std::string> split_names(const std::string& list) {
  // "user.a\0user.b\0" gives "user.a" and "user.b". Empty names are dropped, and a last name
  // without its NUL runs to the end of the list.
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

PosixFileSystem::PosixFileSystem() = default;
PosixFileSystem::~PosixFileSystem() = default;

int PosixFileSystem::open(int directory, const std::string& path, unsigned flags,
                          std::uint32_t mode, int* fd) {
  // Refused before anything is opened, since the file could not be given a name afterwards. Where
  // O_TMPFILE is not defined, `posix_flags` would leave the flag out and open the path itself.
  if ((flags & kOpenUnnamed) != 0 && !can_link_unnamed()) return EOPNOTSUPP;
  const int result = uninterrupted([&] {
    // The mode counts only when a file is made, and the process's umask still takes bits away from
    // it.
    return ::openat(at(directory), path.c_str(), posix_flags(flags), static_cast<mode_t>(mode));
  });
  if (result < 0) return errno;
  *fd = result;
  return 0;
}

int PosixFileSystem::close(int fd) {
  // Linux releases the descriptor even when close reports EINTR, so it is not made again.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

// Makes one read, so `*got` may be less than `size`; 0 for a nonzero size means the end of the
// file. On failure `*got` is left as it was.
int PosixFileSystem::read(int fd, void* buffer, std::size_t size, std::size_t* got) {
  const ssize_t result = uninterrupted([&] { return ::read(fd, buffer, size); });
  if (result < 0) return errno;
  *got = static_cast<std::size_t>(result);
  return 0;
}

// May store fewer bytes than asked and still return 0: the caller has to go on from `*written`.
int PosixFileSystem::write(int fd, const void* data, std::size_t size, std::size_t* written) {
  const ssize_t result = uninterrupted([&] { return ::write(fd, data, size); });
  if (result < 0) return errno;
  *written = static_cast<std::size_t>(result);
  return 0;
}

int PosixFileSystem::write_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
                              std::size_t* written) {
  // off_t is signed: an offset of 2^63 would turn negative in 64 bits, so it is refused before the
  // cast. `reserve` and `truncate` keep the same bound.
  if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return EFBIG;
  const ssize_t result =
      uninterrupted([&] { return ::pwrite(fd, data, size, static_cast<off_t>(offset)); });
  if (result < 0) return errno;
  *written = static_cast<std::size_t>(result);
  return 0;
}

int PosixFileSystem::reserve(int fd, std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(LLONG_MAX)) return EFBIG;
#ifdef FALLOC_FL_KEEP_SIZE
  // Sets blocks aside without changing the size that `fstat` reports. A length of 0 is refused by
  // the kernel with EINVAL.
  const int error = outcome(uninterrupted(
      [&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)); }));
  // A kernel without the call and a file system without support give the same answer, so a caller
  // has one case to treat as "cannot reserve".
  return error == ENOSYS ? EOPNOTSUPP : error;
#else
  return EOPNOTSUPP;
#endif
}

// Also lengthens a shorter file, the added part reading as zeros. The descriptor's position does
// not move.
int PosixFileSystem::truncate(int fd, std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(LLONG_MAX)) return EFBIG;
  return outcome(uninterrupted([&] { return ::ftruncate(fd, static_cast<off_t>(length)); }));
}

int PosixFileSystem::fsync(int fd) {
  return outcome(uninterrupted([&] { return ::fsync(fd); }));
}

int PosixFileSystem::fstat(int fd, FileStatus* status) {
  struct stat info {};
  if (uninterrupted([&] { return ::fstat(fd, &info); }) != 0) return errno;
  fill_status(info, status);
  return 0;
}

int PosixFileSystem::lstat(int directory, const std::string& path, FileStatus* status) {
  struct stat info {};
  if (uninterrupted([&] {
        // Without this flag a link would be followed, and the status would be that of its target.
        return ::fstatat(at(directory), path.c_str(), &info, AT_SYMLINK_NOFOLLOW);
      }) != 0) {
    return errno;
  }
  fill_status(info, status);
  return 0;
}

int PosixFileSystem::read_link(int directory, const std::string& path, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = uninterrupted(
        [&] { return ::readlinkat(at(directory), path.c_str(), buffer.data(), buffer.size()); });
    if (length < 0) return errno;
    // readlinkat cuts a long target silently and adds no NUL, so a completely filled buffer may
    // hold only part of it. A target of 255 bytes fits the first round; one of 256 fills the
    // buffer and is read again with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      *target = buffer;
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Lists the names without "." and "..", in the order the system gives them. `names` is emptied
// once the directory is open or rewound, so a later failure can leave part of the listing in it.
int PosixFileSystem::list_directory(int directory_fd, const std::string& path,
                                    std::vector<std::string>* names) {
#ifdef SYS_getdents64
  // A directory held open is listed on its own descriptor, from its start, with no open of its
  // own: the offset of a directory's descriptor serves nothing else.
  if (path == "." && directory_fd != kWorkingDirectory) {
    // An earlier listing leaves the position at the end; without the rewind a second one would
    // find nothing.
    if (uninterrupted([&] { return ::lseek(directory_fd, 0, SEEK_SET); }) < 0) return errno;
    names->clear();
    alignas(8) char buffer[16384];
    for (;;) {
      // Each call fills the buffer with whole records and returns their total bytes; 0 means the
      // end of the directory.
      const long got = uninterrupted(
          [&] { return ::syscall(SYS_getdents64, directory_fd, buffer, sizeof buffer); });
      if (got < 0) return errno;
      if (got == 0) return 0;
      for (long offset = 0; offset < got;) {
        // struct linux_dirent64: inode (8), offset (8), its length (2), type (1), the name.
        std::uint16_t length = 0;
        // The length stands at byte 16, after the two 8-byte fields. It is copied out rather than
        // read through a cast pointer.
        std::memcpy(&length, buffer + offset + 16, sizeof length);
        // The name starts at 8 + 8 + 2 + 1 = 19 and ends with a NUL. Records are padded: a
        // one-letter name takes 21 bytes, rounded up to 24, so the step must use the stored length
        // and not the name's.
        const std::string name(buffer + offset + 19);
        if (name != "." && name != "..") names->push_back(name);
        offset += length;
      }
    }
  }
#endif
  // A descriptor of its own, which the listing takes over and closes.
  const int fd = uninterrupted([&] {
    return ::openat(at(directory_fd), path.c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  });
  if (fd < 0) return errno;
  DIR* directory = ::fdopendir(fd);
  if (directory == nullptr) {
    // A failed fdopendir leaves the descriptor with this function, which must close it. The error
    // is saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return error;
  }
  names->clear();
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end.
    // Without this reset an old errno would pass for a failure.
    errno = 0;
    const dirent* entry = ::readdir(directory);
    // An interrupted read of the entries leaves the position where it was.
    if (entry == nullptr && errno == EINTR) continue;
    if (entry == nullptr) {
      // 0 at the end of the directory, the error otherwise. It is kept in a variable because
      // closedir may change errno.
      error = errno;
      break;
    }
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  ::closedir(directory);
  return error;
}

// An existing `to` is replaced in one step: other programs see either the old file or the new one
// under that name.
int PosixFileSystem::rename(int from_directory, const std::string& from, int to_directory,
                            const std::string& to) {
  return outcome(uninterrupted(
      [&] { return ::renameat(at(from_directory), from.c_str(), at(to_directory), to.c_str()); }));
}

int PosixFileSystem::rename_without_replacing(int from_directory, const std::string& from,
                                              int to_directory, const std::string& to) {
#ifdef RENAME_NOREPLACE
  // The kernel checks for `to` and renames in one step, so no file can take the name in between; a
  // taken name gives EEXIST.
  const int renamed = outcome(uninterrupted([&] {
    return ::renameat2(at(from_directory), from.c_str(), at(to_directory), to.c_str(),
                       RENAME_NOREPLACE);
  }));
  // A file system that cannot rename so may still link: a link never replaces either.
  if (renamed != EINVAL) return renamed;
#endif
  if (const int error = outcome(uninterrupted([&] {
        return ::linkat(at(from_directory), from.c_str(), at(to_directory), to.c_str(), 0);
      }))) {
    return error;
  }
  // The file bears both names until this call. If it fails, its error is returned and both names
  // remain. A directory never gets this far, as linkat refuses it.
  return outcome(uninterrupted([&] { return ::unlinkat(at(from_directory), from.c_str(), 0); }));
}

// Both names must exist; the swap is one step, so neither is missing at any moment.
int PosixFileSystem::exchange(int first_directory, const std::string& first, int second_directory,
                              const std::string& second) {
#ifdef RENAME_EXCHANGE
  return outcome(uninterrupted([&] {
    return ::renameat2(at(first_directory), first.c_str(), at(second_directory), second.c_str(),
                       RENAME_EXCHANGE);
  }));
#else
  // The same answer the kernel gives for a file system that cannot exchange, so callers need no
  // separate case.
  return EINVAL;
#endif
}

int PosixFileSystem::unlink(int directory, const std::string& path) {
  // Without AT_REMOVEDIR this removes files and links but no directories. A link is removed
  // itself, not its target.
  return outcome(uninterrupted([&] { return ::unlinkat(at(directory), path.c_str(), 0); }));
}

// Reads the append-only and immutable flags, either of which keeps a file from being unlinked,
// even by root. When the flags cannot be learned, the answer is success with `*refused` false.
int PosixFileSystem::removal_refused(int fd, bool* refused) {
  *refused = false;
#ifdef FS_IOC_GETFLAGS
  int flags = 0;
  const int error = outcome(uninterrupted([&] { return ::ioctl(fd, FS_IOC_GETFLAGS, &flags); }));
  switch (error) {
    case 0:
      *refused = (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
      return 0;
    // A file system that keeps no such flags, or will not tell them.
    case ENOTTY:
    case EBADF:  // a directory held only to walk from
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case EINVAL:
    case ENOSYS:
    case EACCES:
    case EPERM:
      return 0;
    // Other errors, such as EIO, say nothing about flag support and go back to the caller.
    default:
      return error;
  }
#else
  (void)fd;
  return 0;
#endif
}

// An id of 0xFFFFFFFF leaves that owner or group as it is. The change may clear the set-user-ID
// and set-group-ID bits, so a mode holding them must be set afterwards.
int PosixFileSystem::fchown(int fd, std::uint32_t owner, std::uint32_t group) {
  return outcome(uninterrupted(
      [&] { return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)); }));
}

int PosixFileSystem::fchmod(int fd, std::uint32_t mode) {
  return outcome(uninterrupted([&] { return ::fchmod(fd, static_cast<mode_t>(mode)); }));
}

int PosixFileSystem::getcwd(std::string* path) {
  std::string buffer(256, '\0');
  for (;;) {
    errno = 0;
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      // The buffer is longer than the path, so the string is cut at the NUL that getcwd wrote.
      buffer.resize(buffer.find('\0'));
      *path = buffer;
      return 0;
    }
    if (errno == EINTR) continue;
    // ERANGE means the path and its NUL do not fit: 255 bytes fit in 256, while 256 bytes need the
    // doubled buffer.
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
}

int PosixFileSystem::set_blocking(int fd) {
  // F_SETFL replaces the whole set of status flags, so the present ones are read first and only
  // O_NONBLOCK is taken out. Duplicates of the descriptor share these flags and change too.
  const int flags = uninterrupted([&] { return ::fcntl(fd, F_GETFL); });
  if (flags < 0) return errno;
  return outcome(uninterrupted([&] { return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK); }));
}

int PosixFileSystem::duplicate(int fd, int* copy) {
  // Gives the lowest free number. The copy shares the file position, status flags and flock lock
  // with `fd`, but must be closed on its own.
  const int result = uninterrupted([&] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
  if (result < 0) return errno;
  *copy = result;
  return 0;
}

int PosixFileSystem::link_unnamed(int fd, int directory, const std::string& path) {
  // The digits are written here rather than by a formatting call, which would bring the C
  // library's formatting code into memory for this one name.
  constexpr std::string_view kProcDescriptors = "/proc/self/fd/";
  // Ample room: the prefix takes 14 bytes, the largest int 10 digits and the NUL one, 25 in all.
  // Neither copy nor to_chars writes a NUL, so it is stored where the digits end: 123 gives
  // "/proc/self/fd/123".
  char through_proc[64];
  kProcDescriptors.copy(through_proc, kProcDescriptors.size());
  *std::to_chars(through_proc + kProcDescriptors.size(), std::end(through_proc) - 1, fd).ptr = '\0';
  const int error = outcome(uninterrupted([&] {
    // The /proc entry is itself a symbolic link. AT_SYMLINK_FOLLOW makes the new name refer to the
    // open file behind it.
    return ::linkat(AT_FDCWD, through_proc, at(directory), path.c_str(), AT_SYMLINK_FOLLOW);
  }));
  // Without /proc, a process with the privilege may link the descriptor itself.
  if (error != ENOENT) return error;
  // ENOENT can also mean that the destination's directory is missing; this call then fails as
  // well, and its error is the one returned.
  return outcome(
      uninterrupted([&] { return ::linkat(fd, "", at(directory), path.c_str(), AT_EMPTY_PATH); }));
}

int PosixFileSystem::lock(int fd) {
  // LOCK_NB makes a held lock answer EWOULDBLOCK at once instead of waiting. The lock belongs to
  // the open file and lasts until the last duplicate of the descriptor is closed.
  return outcome(uninterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }));
}

int PosixFileSystem::list_attributes(int fd, std::vector<std::string>* names) {
  for (;;) {
    const ssize_t size = uninterrupted([&] { return ::flistxattr(fd, nullptr, 0); });
    if (size < 0) return errno;
    std::string list(static_cast<std::size_t>(size), '\0');
    // A size of 0 asks flistxattr for the length and fetches nothing. Calling it for an empty list
    // could return a length with no names behind it if an attribute was added meanwhile.
    const ssize_t got =
        size == 0 ? 0 : uninterrupted([&] { return ::flistxattr(fd, list.data(), list.size()); });
    if (got < 0 && errno == ERANGE) continue;  // the list grew in between
    if (got < 0) return errno;
    // The list may have shrunk since it was measured; the unused tail is cut off.
    list.resize(static_cast<std::size_t>(got));
    *names = split_names(list);
    return 0;
  }
}

int PosixFileSystem::get_attribute(int fd, const std::string& name, std::string* value) {
  for (;;) {
    const ssize_t size = uninterrupted([&] { return ::fgetxattr(fd, name.c_str(), nullptr, 0); });
    if (size < 0) return errno;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Measured and then fetched as in `list_attributes`, with an empty value taken as it is
    // because a size of 0 would only ask again.
    const ssize_t got = size == 0 ? 0 : uninterrupted([&] {
      return ::fgetxattr(fd, name.c_str(), bytes.data(), bytes.size());
    });
    // The value grew after it was measured, so both steps start over.
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return errno;
    bytes.resize(static_cast<std::size_t>(got));
    *value = bytes;
    return 0;
  }
}

int PosixFileSystem::set_attribute(int fd, const std::string& name, const std::string& value) {
  // Flags of 0 create the attribute or replace its value. The length is passed, so a value may
  // hold NUL bytes.
  return outcome(
      uninterrupted([&] { return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0); }));
}

int PosixFileSystem::remove_attribute(int fd, const std::string& name) {
  return outcome(uninterrupted([&] { return ::fremovexattr(fd, name.c_str()); }));
}

int PosixFileSystem::random_bytes(void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked for a large request, so the rest is asked for
  // until the buffer is full. A size of 0 makes no call.
  while (filled < size) {
    const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    filled += static_cast<std::size_t>(got);
  }
  return 0;
}

std::uint32_t PosixFileSystem::effective_user() {
  // The identity changes only through switch_identity, which forgets it.
  if (!effective_user_) effective_user_ = ::geteuid();
  return *effective_user_;
}

int PosixFileSystem::user_groups(std::uint32_t user, std::uint32_t* primary_group,
                                 std::vector<std::uint32_t>* groups) {
  // sysconf may give -1 for no fixed limit; 16384 bytes then serve as the start.
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int error;
  // getpwuid_r returns its error instead of setting errno. The strings of `entry` lie in `buffer`,
  // which must therefore stay alive and unchanged until getgrouplist has used the name.
  while ((error = ::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(),
                               &found)) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0) return error;
  // An unknown user is no error to getpwuid_r: it returns 0 with a null result.
  if (found == nullptr) return ENOENT;
  std::vector<gid_t> list(32);
  for (;;) {
    // Goes in as the room available and comes back as the number of groups. With 40 groups the
    // first round fails with 32 places, max(40, 64) makes 64, and the second round cuts the list
    // to 40.
    int count = static_cast<int>(list.size());
    if (::getgrouplist(entry.pw_name, entry.pw_gid, list.data(), &count) >= 0) {
      list.resize(static_cast<std::size_t>(count));
      break;
    }
    // Too small: count now says how many there are.
    list.resize(std::max(static_cast<std::size_t>(count), list.size() * 2));
  }
  *primary_group = entry.pw_gid;
  groups->assign(list.begin(), list.end());
  return 0;
}

int PosixFileSystem::switch_identity(std::uint32_t user, std::uint32_t group,
                                     const std::vector<std::uint32_t>& groups) {
  // Groups first: once the user has changed, the process may no longer change them.
  const std::vector<gid_t> list(groups.begin(), groups.end());
  if (::setgroups(list.size(), list.data()) != 0) return errno;
  // Real, effective and saved ids are all set, so no saved id is left through which to return to
  // the old one. The user ids below are treated the same way.
  if (::setresgid(group, group, group) != 0) return errno;
  // Forgotten before the change is tried, so the next `effective_user` asks the system whether the
  // change succeeds or fails. A failure at any step leaves the earlier steps in force.
  effective_user_.reset();
  if (::setresuid(user, user, user) != 0) return errno;
  return 0;
}

}  // namespace host

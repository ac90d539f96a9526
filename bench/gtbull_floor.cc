// gtbull_floor: the file work of a gtbull run and nothing else, written straight to the POSIX
// calls that gtbull makes for it, in its order: the game directory held and locked, each name
// found as the host finds it (its DOS spelling, then in lower case) from the held directory, the
// configuration read whole and the roster read whole and looked at again (as a settled read
// does), the directory's dead temporary files looked for once, and each bulletin replaced
// crash-safely through an unnamed temporary file that takes the old file's owner, attributes and
// mode, held locked through a second descriptor and named at random before its rename. Its
// bulletins hold the roster's bytes; nothing is parsed, ranked or formatted, and the process's
// own work (the console, the signals, the identity, the working directory's path) is left out.
// bench/whole_runs.py --floor times gtbull beside it.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The bytes of a file whose size its open's status gave: read until that many have come.
std::string read_whole(int fd, const struct stat& status) {
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < static_cast<std::size_t>(status.st_size)) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Lists the held directory once, as the first replacement in it does to find dead temporary
// files, and asks whether it keeps its entries whatever the permissions (append-only).
void look_at_directory(int directory) {
  ::lseek(directory, 0, SEEK_SET);
  char entries[16384];
  while (::syscall(SYS_getdents64, directory, entries, sizeof entries) > 0) {
  }
  int flags = 0;
  ::ioctl(directory, FS_IOC_GETFLAGS, &flags);
  ::access("/proc/self/fd", X_OK);
}

// Opens `name` of the held directory as the host finds it: the name as the path rules shape it
// (upper case), then in lower case.
int open_found(int directory, std::string name, int flags, struct stat* opened) {
  for (char& byte : name) byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
  struct stat status {};
  if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    for (char& byte : name) {
      byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    }
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  }
  const int fd = ::openat(directory, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && ::fstat(fd, opened) != 0) return -1;
  return fd;
}

bool replace(int directory, const std::string& name, const std::string& bytes, bool first) {
  struct stat status {};
  const int old = open_found(directory, name, O_WRONLY, &status);
  if (old < 0) return false;
  if (first) look_at_directory(directory);
  const int fd = ::openat(directory, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // As a replacement does them; refusals would only mean writing in place, which the floor does
  // not measure.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (held < 0 || ::fchown(fd, status.st_uid, status.st_gid) != 0 ||
      ::flistxattr(old, nullptr, 0) < 0 || ::flistxattr(fd, nullptr, 0) < 0 ||
      ::fchmod(fd, status.st_mode & 07777) != 0) {
    return false;
  }
  ::close(old);
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
  if (::fsync(fd) != 0) return false;
  const std::string through_proc = "/proc/self/fd/" + std::to_string(fd);
  std::string lower = name;
  for (char& byte : lower) {
    byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
  }
  unsigned long long random = 0;
  if (::getrandom(&random, sizeof random, 0) != sizeof random) return false;
  const std::string temporary = ".gt~" + std::to_string(random);
  if (::linkat(AT_FDCWD, through_proc.c_str(), directory, temporary.c_str(), AT_SYMLINK_FOLLOW) !=
      0) {
    return false;
  }
  ::close(fd);
  if (::renameat(directory, temporary.c_str(), directory, lower.c_str()) != 0) return false;
  ::close(held);
  return ::fsync(directory) == 0;
}

// The seven lines of the configuration; the sixth and seventh name the bulletins.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char byte : text) {
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += byte;
    }
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: gtbull_floor CONFIG\n", stderr);
    return 2;
  }
  const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (directory < 0 || ::fstat(directory, &status) != 0 ||
      ::flock(directory, LOCK_EX | LOCK_NB) != 0) {
    return 1;
  }
  const int configuration = open_found(directory, argv[1], O_RDONLY, &status);
  if (configuration < 0) return 1;
  const std::vector<std::string> lines = lines_of(read_whole(configuration, status));
  ::close(configuration);
  if (lines.size() < 7) return 1;
  const int roster = open_found(directory, "player.dat", O_RDONLY, &status);
  if (roster < 0) return 1;
  const std::string players = read_whole(roster, status);
  // Looked at again once read, as a read that the game may have written into meanwhile is.
  if (::fstat(roster, &status) != 0) return 1;
  ::close(roster);
  if (!replace(directory, lines[5], players, true) ||
      !replace(directory, lines[6], players, false)) {
    return 1;
  }
  return 0;
}

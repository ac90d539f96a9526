// The same cases over the in-memory system and over the real one in a scratch directory: what
// the tests of the host services take from the fake, the kernel does too.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake/fake_seam.h"
#include "host/posix/error_mapping_posix.h"
#include "host/posix/file_system_posix.h"
#include "host/posix/files_posix.h"
#include "support/host_file_io.h"
#include "support/scratch_dir.h"

namespace host {
namespace {

using testing_support::read_through;
using testing_support::write_through;

// Each system gives a directory to work in, named by `path(name)`, a way to set up entries in
// it and a way to look at them that does not go through the seam.
class FakeSystem {
 public:
  // The root exists from the start, so path("") names a directory before a test adds its first
  // entry.
  FakeSystem() { fake_.add_directory(kRoot); }
  FileSystemSeam& seam() { return fake_; }
  // An empty name gives "/scratch/" with its closing slash, which SeamContractTest::host needs to
  // append a name directly.
  std::string path(const std::string& name) const { return std::string(kRoot) + "/" + name; }
  void add_directory(const std::string& name) { fake_.add_directory(path(name)); }
  void add_file(const std::string& name, const std::string& bytes, std::uint32_t mode = 0644) {
    fake_.add_file(path(name), bytes, mode);
  }
  void add_symbolic_link(const std::string& name, const std::string& target) {
    fake_.add_symbolic_link(path(name), target);
  }
  void add_hard_link(const std::string& existing, const std::string& name) {
    fake_.add_hard_link(path(existing), path(name));
  }
  void add_fifo(const std::string& name) { fake_.add_fifo(path(name)); }
  // False where the file system keeps no such flag.
  bool set_append_only(const std::string& name, bool append_only) {
    fake_.set_append_only(path(name), append_only);
    // True without a condition, so a test that skips on false runs in full over the fake.
    return true;
  }
  bool add_attribute(const std::string& name, const std::string& key, const std::string& value) {
    fake_.add_attribute(path(name), key, value);
    return true;
  }
  std::map<std::string, std::string> attributes(const std::string& name) const {
    return fake_.attributes(path(name));
  }
  std::optional<std::string> contents(const std::string& name) const {
    return fake_.contents(path(name));
  }
  std::vector<std::string> names_in(const std::string& name) const {
    return fake_.names_in(path(name));
  }
  std::optional<FileStatus> status(const std::string& name) const {
    return fake_.status(path(name));
  }

 private:
  static constexpr const char* kRoot = "/scratch";
  FakeSeam fake_;
};

class PosixSystem {
 public:
  FileSystemSeam& seam() { return seam_; }
  std::string path(const std::string& name) const { return dir_.file(name); }
  // Makes missing parents too: "d/sub/inner" needs no earlier call for "d/sub".
  void add_directory(const std::string& name) { std::filesystem::create_directories(path(name)); }
  void add_file(const std::string& name, const std::string& bytes, std::uint32_t mode = 0644) {
    // The parent comes first, so that "ao/player.dat" can be added to an empty scratch directory.
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    dir_.write(name, bytes);
    // chmod sets the mode exactly, where a mode given at creation would be cut by the umask.
    EXPECT_EQ(::chmod(path(name).c_str(), mode), 0) << name;
  }
  void add_symbolic_link(const std::string& name, const std::string& target) {
    // The target is stored as text and not resolved here. A relative one counts from the link's
    // own directory, and one that names nothing, or the link itself, is accepted.
    std::filesystem::create_symlink(target, path(name));
  }
  void add_hard_link(const std::string& existing, const std::string& name) {
    std::filesystem::create_hard_link(path(existing), path(name));
  }
  void add_fifo(const std::string& name) { EXPECT_EQ(::mkfifo(path(name).c_str(), 0644), 0); }
  // False where the file system keeps no such flag or the user may not set it (it takes root).
  bool set_append_only(const std::string& name, bool append_only) {
    // O_DIRECTORY limits this to directories; for a plain file the open fails and the result is
    // false.
    const int fd = ::open(path(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first, so that setting or clearing the append bit leaves the
    // directory's other flags as they were.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = append_only ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // True only if both ioctl calls worked; a flag that could be read but not changed gives false,
    // on which the test skips.
    return done;
  }
  // False where the file system keeps no such attribute.
  bool add_attribute(const std::string& name, const std::string& key, const std::string& value) {
    // The l form acts on a link itself and not on its target. Flags of 0 create the attribute or
    // replace its value.
    return ::lsetxattr(path(name).c_str(), key.c_str(), value.data(), value.size(), 0) == 0;
  }
  std::map<std::string, std::string> attributes(const std::string& name) const {
    std::map<std::string, std::string> result;
    // Room for all the names, which the kernel returns as one run of NUL-terminated strings. A
    // longer list makes the call fail, and the result is then an empty map.
    std::string list(4096, '\0');
    const ssize_t size = ::llistxattr(path(name).c_str(), list.data(), list.size());
    list.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    // Steps from name to name. For "user.a" and "user.b" with their terminators, 14 bytes in all,
    // `start` is 0, then 7, then 14, which ends the loop.
    for (std::size_t start = 0; start < list.size(); start = list.find('\0', start) + 1) {
      const std::string key = list.c_str() + start;
      std::string value(4096, '\0');
      // A value that cannot be read, or is longer than the buffer, is recorded as empty; the key
      // still shows that the attribute is there.
      const ssize_t got = ::lgetxattr(path(name).c_str(), key.c_str(), value.data(), value.size());
      value.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
      result[key] = value;
    }
    return result;
  }
  std::optional<std::string> contents(const std::string& name) const {
    const auto type = std::filesystem::symlink_status(path(name)).type();
    // symlink_status does not follow links, so a link to a regular file has no contents here, nor
    // has a directory or a missing name.
    if (type != std::filesystem::file_type::regular) return std::nullopt;
    return dir_.read(name);
  }
  std::vector<std::string> names_in(const std::string& name) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path(name))) {
      names.push_back(entry.path().filename().string());
    }
    // The iterator promises no order; sorting lets the tests compare with a written list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::optional<FileStatus> status(const std::string& name) const {
    struct stat info {};
    // lstat describes a link itself, which is how the tests can tell that a replacement left a
    // link in place.
    if (::lstat(path(name).c_str(), &info) != 0) return std::nullopt;
    FileStatus result;
    result.type = S_ISLNK(info.st_mode)   ? FileType::kSymbolicLink
                  : S_ISDIR(info.st_mode) ? FileType::kDirectory
                  : S_ISREG(info.st_mode) ? FileType::kRegular
                                          : FileType::kOther;
    // Drops the file type and keeps the permission bits with setuid, setgid and sticky, so 02640
    // comes back whole.
    result.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
    result.links = static_cast<std::uint64_t>(info.st_nlink);
    result.size = static_cast<std::uint64_t>(info.st_size);
    result.inode = static_cast<std::uint64_t>(info.st_ino);
    return result;
  }

 private:
  testing_support::ScratchDir dir_;
  PosixFileSystem seam_;
};

// Runs each test body over both systems. Some tests call the seam directly to pin down the
// kernel's answers; others go through `files_`, which works on the same seam, and then look at the
// entries through `system_`. Each test gets a fixture of its own, so nothing carries over from one
// to the next.
template <typename System>
class SeamContractTest : public ::testing::Test {
 protected:
  // The host path of an entry: the directory spelled exactly, then `rest` in host form.
  std::string host(const std::string& rest) const {
    // For the fake, "/scratch/" and "PLAYER.DAT" give "C:\scratch\PLAYER.DAT". The directory part
    // keeps its case, so only `rest` puts the search for names to the test.
    std::string result = "C:";
    for (const char byte : system_.path("")) result += byte == '/' ? '\\' : byte;
    return result + rest;
  }
  std::string read(const std::string& rest) {
    std::string text;
    EXPECT_EQ(read_through(files_, host(rest), &text), HostError::kNone) << rest;
    return text;
  }

  // Must stay above `files_`: members are built in order of declaration and destroyed in reverse,
  // so the seam exists for as long as the service that uses it.
  System system_;
  PosixFiles files_{system_.seam()};
};

// Without a name generator: ctest names each case by its type, as it can read only numbered ones.
using Systems = ::testing::Types<FakeSystem, PosixSystem>;
TYPED_TEST_SUITE(SeamContractTest, Systems);

// The errno of each refused call, as the host services rely on it.
TYPED_TEST(SeamContractTest, RefusedCallsGiveTheKernelsErrno) {
  TypeParam& system = this->system_;
  FileSystemSeam& seam = system.seam();
  system.add_file("d/f", "data");
  // The inner directory keeps d/sub from being empty, which is why renaming `empty` over it must
  // give ENOTEMPTY.
  system.add_directory("d/sub/inner");
  system.add_directory("empty");
  // Points to itself, so following it never ends and the kernel gives ELOOP.
  system.add_symbolic_link("loop", "loop");
  // Its target exists, but an exclusive create does not follow a link in the last place: the link
  // itself is the taken name.
  system.add_symbolic_link("link", "d/f");
  const auto p = [&](const std::string& name) { return system.path(name); };
  int fd = -1;
  std::string target;
  std::vector<std::string> names;
  // Each errno, and the host error class that it is at an open, once for both systems.
  struct Case {
    const char* what;
    int got;
    int error;
    HostError at_an_open;
  };
  constexpr HostError kOther = HostError::kOther;
  // The calls run while this table is built, from top to bottom, so `got` holds every result
  // before the loop starts. Each call is to be refused, so the entries set up above serve all the
  // rows.
  const Case cases[] = {
      {"a missing file", seam.open(kWorkingDirectory, p("none"), kOpenRead, 0, &fd), ENOENT,
       HostError::kFileNotFound},
      {"a missing directory",
       seam.open(kWorkingDirectory, p("none/f"), kOpenRead | kOpenCreate, 0600, &fd), ENOENT,
       HostError::kFileNotFound},
      {"a file as a directory", seam.open(kWorkingDirectory, p("d/f/x"), kOpenRead, 0, &fd),
       ENOTDIR, HostError::kPathNotFound},
      {"a directory for writing", seam.open(kWorkingDirectory, p("d"), kOpenWrite, 0, &fd), EISDIR,
       HostError::kAccessDenied},
      {"a file as a directory to sync",
       seam.open(kWorkingDirectory, p("d/f"), kOpenRead | kOpenDirectory, 0, &fd), ENOTDIR,
       HostError::kPathNotFound},
      {"a loop of links", seam.open(kWorkingDirectory, p("loop"), kOpenRead, 0, &fd), ELOOP,
       HostError::kPathNotFound},
      {"an exclusive create over a link",
       seam.open(kWorkingDirectory, p("link"), kOpenWrite | kOpenCreate | kOpenExclusive, 0600,
                 &fd),
       EEXIST, kOther},
      {"reading a file as a link", seam.read_link(kWorkingDirectory, p("d/f"), &target), EINVAL,
       kOther},
      {"listing a file", seam.list_directory(kWorkingDirectory, p("d/f"), &names), ENOTDIR,
       HostError::kPathNotFound},
      {"listing nothing", seam.list_directory(kWorkingDirectory, p("none"), &names), ENOENT,
       HostError::kFileNotFound},
      {"unlinking a directory", seam.unlink(kWorkingDirectory, p("d")), EISDIR,
       HostError::kAccessDenied},
      {"unlinking nothing", seam.unlink(kWorkingDirectory, p("none")), ENOENT,
       HostError::kFileNotFound},
      {"renaming nothing", seam.rename(kWorkingDirectory, p("none"), kWorkingDirectory, p("x")),
       ENOENT, HostError::kFileNotFound},
      {"a file over a directory",
       seam.rename(kWorkingDirectory, p("d/f"), kWorkingDirectory, p("empty")), EISDIR,
       HostError::kAccessDenied},
      {"a directory over a file",
       seam.rename(kWorkingDirectory, p("empty"), kWorkingDirectory, p("d/f")), ENOTDIR,
       HostError::kPathNotFound},
      {"a directory over a full one",
       seam.rename(kWorkingDirectory, p("empty"), kWorkingDirectory, p("d/sub")), ENOTEMPTY,
       kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.error) << c.what;
    // The context names no directory component, so even "none/f" is kFileNotFound here. Telling a
    // missing directory from a missing file is left to the caller, as the NOWHERE case in
    // FindsNamesByCaseAndBy83Form shows.
    EXPECT_EQ(host_error_from_errno(c.got, {FileStep::kOpen, false, false}), c.at_an_open)
        << c.what;
  }
  // The refused renames had d/f as source and as target; neither may have touched its bytes.
  EXPECT_EQ(system.contents("d/f"), "data");
}

TYPED_TEST(SeamContractTest, DescriptorsReadWriteCutAndStat) {
  TypeParam& system = this->system_;
  FileSystemSeam& seam = system.seam();
  int fd = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, system.path("f"),
                      kOpenWrite | kOpenCreate | kOpenExclusive, 0640, &fd),
            0);
  std::size_t count = 0;
  EXPECT_EQ(seam.write(fd, "0123456789", 10, &count), 0);
  EXPECT_EQ(count, 10u);
  // Cuts ten bytes to four. The size from fstat and the contents after the close must both show
  // the cut.
  EXPECT_EQ(seam.truncate(fd, 4), 0);
  char buffer[16];
  EXPECT_EQ(seam.read(fd, buffer, sizeof buffer, &count), EBADF);  // opened for writing only
  FileStatus status;
  EXPECT_EQ(seam.fstat(fd, &status), 0);
  EXPECT_EQ(status.type, FileType::kRegular);
  EXPECT_EQ(status.size, 4u);
  EXPECT_EQ(seam.fsync(fd), 0);
  EXPECT_EQ(seam.close(fd), 0);
  EXPECT_EQ(system.contents("f"), "0123");

  ASSERT_EQ(seam.open(kWorkingDirectory, system.path("f"), kOpenRead, 0, &fd), 0);
  EXPECT_EQ(seam.write(fd, "x", 1, &count), EBADF);
  // Linux answers EINVAL to cutting a descriptor that is open for reading only, while the write
  // just before gives EBADF.
  EXPECT_EQ(seam.truncate(fd, 0), EINVAL);
  // Reads move through the four bytes: three are asked for and given, then the one that is left,
  // though the buffer has room for 16. At the end of the file a read succeeds with a count of 0,
  // so callers must look at the count and not wait for an error.
  EXPECT_EQ(seam.read(fd, buffer, 3, &count), 0);
  EXPECT_EQ(std::string(buffer, count), "012");
  EXPECT_EQ(seam.read(fd, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(std::string(buffer, count), "3");
  EXPECT_EQ(seam.read(fd, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(seam.close(fd), 0);

  // A directory opened to be synced.
  ASSERT_EQ(seam.open(kWorkingDirectory, system.path(""), kOpenRead | kOpenDirectory, 0, &fd), 0);
  EXPECT_EQ(seam.fsync(fd), 0);
  EXPECT_EQ(seam.close(fd), 0);
  // The number is no longer open, as nothing was opened since the first close. With another open
  // in between, this could close a stranger's file.
  EXPECT_EQ(seam.close(fd), EBADF);
}

TYPED_TEST(SeamContractTest, NamesLinksAndRenames) {
  TypeParam& system = this->system_;
  FileSystemSeam& seam = system.seam();
  system.add_file("d/f", "data");
  system.add_file("d/old", "old");
  system.add_hard_link("d/f", "d/g");
  system.add_symbolic_link("l", "d/f");
  // Two names for one file, so each of them reports two links.
  EXPECT_EQ(system.status("d/f")->links, 2u);
  FileStatus status;
  ASSERT_EQ(seam.lstat(kWorkingDirectory, system.path("l"), &status), 0);
  EXPECT_EQ(status.type, FileType::kSymbolicLink);
  EXPECT_EQ(status.size, 3u);  // the target's length
  std::string target;
  EXPECT_EQ(seam.read_link(kWorkingDirectory, system.path("l"), &target), 0);
  // The text comes back as it was stored, relative and unresolved.
  EXPECT_EQ(target, "d/f");
  int fd = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, system.path("l"), kOpenRead, 0, &fd), 0);  // followed
  EXPECT_EQ(seam.fstat(fd, &status), 0);
  EXPECT_EQ(status.size, 4u);
  EXPECT_EQ(seam.close(fd), 0);

  EXPECT_EQ(
      seam.rename(kWorkingDirectory, system.path("d/g"), kWorkingDirectory, system.path("d/old")),
      0);
  // The name d/old now leads to the file that was d/g, and the bytes "old" are gone with their
  // last name.
  EXPECT_EQ(system.contents("d/old"), "data");
  // Still two: the rename moved a name and did not add or drop one.
  EXPECT_EQ(system.status("d/f")->links, 2u);
  EXPECT_EQ(
      seam.rename(kWorkingDirectory, system.path("d/f"), kWorkingDirectory, system.path("d/old")),
      0);  // the same file: no-op
  // Success does not prove that the old name is gone: where both names lead to one file, both
  // stay.
  EXPECT_EQ(system.names_in("d"), (std::vector<std::string>{"f", "old"}));
  EXPECT_EQ(seam.unlink(kWorkingDirectory, system.path("d/old")), 0);
  EXPECT_EQ(system.status("d/f")->links, 1u);
  // A rename that never replaces: refused where the name is taken, in one step where it is free.
  system.add_file("d/new", "new");
  // The plain rename above replaced a taken name; this one must report EEXIST and leave both files
  // alone.
  EXPECT_EQ(seam.rename_without_replacing(kWorkingDirectory, system.path("d/new"),
                                          kWorkingDirectory, system.path("d/f")),
            EEXIST);
  EXPECT_EQ(system.contents("d/f"), "data");
  EXPECT_EQ(seam.rename_without_replacing(kWorkingDirectory, system.path("d/new"),
                                          kWorkingDirectory, system.path("d/free")),
            0);
  EXPECT_EQ(system.contents("d/free"), "new");
  EXPECT_EQ(seam.unlink(kWorkingDirectory, system.path("d/free")), 0);
  std::vector<std::string> names;
  EXPECT_EQ(seam.list_directory(kWorkingDirectory, system.path("d"), &names), 0);
  // The listing leaves out "." and "..", and the free name made by the rename is gone again after
  // the unlink.
  EXPECT_EQ(names, std::vector<std::string>{"f"});
}

TYPED_TEST(SeamContractTest, FindsNamesByCaseAndBy83Form) {
  this->system_.add_file("Games/Player.Dat", "mixed");
  this->system_.add_file("player.dat", "lower");
  this->system_.add_file("bulletins", "long");
  EXPECT_EQ(this->read("PLAYER.DAT"), "lower");
  // Directory components are matched without regard to case as well: GAMES finds "Games".
  EXPECT_EQ(this->read("GAMES\\PLAYER.DAT"), "mixed");
  // "bulletins" has nine letters and no dot; its 8.3 form has the first eight before the dot and
  // the ninth after it.
  EXPECT_EQ(this->read("BULLETIN.S"), "long");
  Handle handle = -1;
  // A directory that is not there is kPathNotFound, while a missing file in a directory that
  // exists is kFileNotFound.
  EXPECT_EQ(this->files_.open_for_reading(this->host("NOWHERE\\X.DAT"), &handle),
            HostError::kPathNotFound);
  EXPECT_EQ(this->files_.open_for_reading(this->host("NONE.DAT"), &handle),
            HostError::kFileNotFound);
}

TYPED_TEST(SeamContractTest, CreatesInLowerCase) {
  // No entry matches in any case, so the write makes a new file and has to choose the spelling of
  // its name.
  ASSERT_EQ(write_through(this->files_, this->host("BULLETIN.ANS"), {"line\r\n"}),
            HostError::kNone);
  // The only entry, so the write also left no temporary file beside it.
  EXPECT_EQ(this->system_.names_in(""), std::vector<std::string>{"bulletin.ans"});
  EXPECT_EQ(this->system_.contents("bulletin.ans"), "line\r\n");
}

TYPED_TEST(SeamContractTest, FileWithoutWriteBitsIsRefusedEvenForRoot) {
  this->system_.add_file("scores.dat", "kept", 0444);
  Handle handle = -1;
  // The kernel lets root open a file of mode 0444 for writing, so for root the refusal has to come
  // from looking at the mode bits and not from the errno of an open.
  EXPECT_EQ(this->files_.open_for_writing(this->host("SCORES.DAT"), &handle),
            HostError::kAccessDenied);
  EXPECT_EQ(this->system_.contents("scores.dat"), "kept");
  // The file must not be made writable on the way either.
  EXPECT_EQ(this->system_.status("scores.dat")->mode, 0444u);
  EXPECT_EQ(this->system_.names_in(""), std::vector<std::string>{"scores.dat"});
}

TYPED_TEST(SeamContractTest, DirectoryIsNoFile) {
  this->system_.add_directory("sub");
  Handle handle = -1;
  // The kernel opens a directory for reading without complaint and gives EISDIR only for writing,
  // so this refusal needs a look at the type.
  EXPECT_EQ(this->files_.open_for_reading(this->host("SUB"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(this->files_.open_for_writing(this->host("SUB"), &handle), HostError::kAccessDenied);
}

TYPED_TEST(SeamContractTest, NulIsTheNullDevice) {
  Handle handle = -1;
  // Neither the directory in front nor the extension behind makes NUL an ordinary name.
  ASSERT_EQ(this->files_.open_for_writing(this->host("NUL.TXT"), &handle), HostError::kNone);
  bool device = false;
  EXPECT_EQ(this->files_.device_information(handle, &device), HostError::kNone);
  EXPECT_TRUE(device);
  EXPECT_EQ(this->files_.set_raw_mode(handle), HostError::kNone);
  const std::vector<std::uint8_t> data = testing_support::bytes_of("gone");
  std::size_t stored = 0;
  EXPECT_EQ(this->files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  // All four bytes count as stored although none is kept; a smaller count would look like a failed
  // write.
  EXPECT_EQ(stored, data.size());
  EXPECT_EQ(this->files_.close(handle), HostError::kNone);
  // No file such as "nul.txt" may appear in the directory.
  EXPECT_TRUE(this->system_.names_in("").empty());
}

TYPED_TEST(SeamContractTest, DeviceThatRefusesWritesGivesAPlainRefusal) {
  // The condition holds only for the real system, whose /dev/full depends on the machine; the fake
  // runs the test everywhere.
  if (std::is_same_v<TypeParam, PosixSystem> && ::access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "no writable /dev/full here";
  }
  Handle handle = -1;
  // Written out in full instead of through host(), as the device lies outside the working
  // directory.
  ASSERT_EQ(this->files_.open_for_writing("C:\\DEV\\FULL", &handle), HostError::kNone);
  bool device = false;
  this->files_.device_information(handle, &device);
  // The errno mapping gives kDiskFull for ENOSPC unless its context says character device.
  EXPECT_TRUE(device);
  const std::vector<std::uint8_t> data = testing_support::bytes_of("x");
  std::size_t stored = 0;
  // ENOSPC from a device: no disk is full, the channel layer sees a refused device write.
  EXPECT_EQ(this->files_.write(handle, data.data(), data.size(), &stored), HostError::kOther);
  this->files_.abandon(handle);
}

TYPED_TEST(SeamContractTest, ReplacementKeepsPermissionBitsAndLeavesNoTemporary) {
  // The setgid bit and 0640 together differ from the default mode of add_file, so a replacement
  // that falls back on a default, or copies only the nine permission bits, fails the check below.
  this->system_.add_file("player.dat", "old", 02640);
  ASSERT_EQ(write_through(this->files_, this->host("PLAYER.DAT"), {"new ", "contents"}),
            HostError::kNone);
  EXPECT_EQ(this->system_.contents("player.dat"), "new contents");
  EXPECT_EQ(this->system_.status("player.dat")->mode, 02640u);
  EXPECT_EQ(this->system_.names_in(""), std::vector<std::string>{"player.dat"});
}

TYPED_TEST(SeamContractTest, ReplacementThroughASymbolicLinkKeepsTheLink) {
  this->system_.add_file("data/real.dat", "old");
  this->system_.add_symbolic_link("player.dat", "data/real.dat");
  // Renaming a new file over "player.dat" would put a regular file in the link's place, so the
  // replacement has to work on the target and in the target's directory.
  ASSERT_EQ(write_through(this->files_, this->host("PLAYER.DAT"), {"new"}), HostError::kNone);
  EXPECT_EQ(this->system_.status("player.dat")->type, FileType::kSymbolicLink);
  EXPECT_EQ(this->system_.contents("data/real.dat"), "new");
  EXPECT_EQ(this->system_.names_in("data"), std::vector<std::string>{"real.dat"});
}

TYPED_TEST(SeamContractTest, HardLinkedFileIsWrittenInPlace) {
  this->system_.add_file("player.dat", "old contents");
  this->system_.add_hard_link("player.dat", "twin.dat");
  // A new file renamed over "player.dat" would leave "twin.dat" with the old contents. Reading
  // exactly "new" through the twin shows that the shared file was written, and that its 12 old
  // bytes were cut to 3.
  ASSERT_EQ(write_through(this->files_, this->host("PLAYER.DAT"), {"new"}), HostError::kNone);
  EXPECT_EQ(this->system_.contents("twin.dat"), "new");
}

// The calls that replacements make: unnamed files named later, locks that go with the open file
// and its copies, extended attributes, random bytes.
TYPED_TEST(SeamContractTest, UnnamedFilesLocksAndAttributes) {
  TypeParam& system = this->system_;
  FileSystemSeam& seam = system.seam();
  system.add_file("taken", "taken");
  int unnamed = -1;
  // The path is that of the directory whose file system will hold the file; the file itself gets
  // no name yet.
  ASSERT_EQ(
      seam.open(kWorkingDirectory, system.path(""), kOpenWrite | kOpenUnnamed, 0600, &unnamed), 0);
  std::size_t count = 0;
  EXPECT_EQ(seam.write(unnamed, "new", 3, &count), 0);
  // The bytes are already written, yet the directory shows nothing: a writer that stops here
  // leaves no litter.
  EXPECT_EQ(system.names_in(""), std::vector<std::string>{"taken"});
  // Giving the name never replaces an entry. After EEXIST the descriptor is still good, so the
  // caller can try another name, as the next line does.
  EXPECT_EQ(seam.link_unnamed(unnamed, kWorkingDirectory, system.path("taken")), EEXIST);
  EXPECT_EQ(seam.link_unnamed(unnamed, kWorkingDirectory, system.path("named")), 0);
  EXPECT_EQ(seam.close(unnamed), 0);
  EXPECT_EQ(system.contents("named"), "new");
  EXPECT_EQ(system.contents("taken"), "taken");

  int first = -1;
  int second = -1;
  int copy = -1;
  // Two separate opens of one file. Each has a lock state of its own, even within one process,
  // which lets the test play both writers.
  ASSERT_EQ(seam.open(kWorkingDirectory, system.path("named"), kOpenRead, 0, &first), 0);
  ASSERT_EQ(
      seam.open(kWorkingDirectory, system.path("named"), kOpenRead | kOpenNonBlocking, 0, &second),
      0);
  // Concerns reads and writes; the request for the lock below still answers at once and does not
  // wait.
  EXPECT_EQ(seam.set_blocking(second), 0);
  EXPECT_EQ(seam.lock(first), 0);
  EXPECT_EQ(seam.lock(second), EWOULDBLOCK);
  ASSERT_EQ(seam.duplicate(first, &copy), 0);
  // Closing the descriptor that took the lock does not release it while a duplicate shares the
  // same open file.
  EXPECT_EQ(seam.close(first), 0);
  EXPECT_EQ(seam.lock(second), EWOULDBLOCK) << "the copy holds the lock";
  // The last descriptor of that open file goes, and the lock with it, so `second` can take it
  // next.
  EXPECT_EQ(seam.close(copy), 0);
  EXPECT_EQ(seam.lock(second), 0);

  std::string value;
  std::vector<std::string> names;
  // A file system without user attributes refuses the first call; only these checks are then left
  // out, and the rest of the test goes on.
  if (seam.set_attribute(second, "user.origin", "game") == 0) {
    EXPECT_EQ(seam.list_attributes(second, &names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"user.origin"});
    EXPECT_EQ(seam.get_attribute(second, "user.origin", &value), 0);
    EXPECT_EQ(value, "game");
    EXPECT_EQ(seam.remove_attribute(second, "user.origin"), 0);
    // ENODATA tells a missing attribute from an unsupported one; reading and removing both give
    // it.
    EXPECT_EQ(seam.get_attribute(second, "user.origin", &value), ENODATA);
    EXPECT_EQ(seam.remove_attribute(second, "user.origin"), ENODATA);
  }
  EXPECT_EQ(seam.close(second), 0);

  // Equal at the start, so a call that reports success without filling the buffer is caught below.
  // Two random 64-bit values are equal by chance once in 2^64.
  std::uint64_t random[2] = {0, 0};
  EXPECT_EQ(seam.random_bytes(random, sizeof random), 0);
  EXPECT_NE(random[0], random[1]);
}

// A FIFO that nobody else has open: no open waits for a writer or a reader, each is refused.
TYPED_TEST(SeamContractTest, FifoIsRefusedWithoutWaiting) {
  TypeParam& system = this->system_;
  system.add_fifo("pipe.dat");
  // The services have to look at what a link leads to, as the link's own type says nothing of the
  // FIFO.
  system.add_symbolic_link("link.dat", "pipe.dat");
  int fd = -1;
  // Without kOpenNonBlocking this open would wait for a reader and the test would hang.
  EXPECT_EQ(system.seam().open(kWorkingDirectory, system.path("pipe.dat"),
                               kOpenWrite | kOpenNonBlocking, 0, &fd),
            ENXIO);
  for (const char* name : {"PIPE.DAT", "LINK.DAT"}) {
    Handle handle = -1;
    // A non-blocking open of a FIFO for reading succeeds, and ENXIO for writing would map to
    // kUnknownUnit. kAccessDenied in both directions therefore rests on the file's type.
    EXPECT_EQ(this->files_.open_for_reading(this->host(name), &handle), HostError::kAccessDenied);
    EXPECT_EQ(this->files_.open_for_writing(this->host(name), &handle), HostError::kAccessDenied);
    EXPECT_EQ(write_through(this->files_, this->host(name), {}), HostError::kAccessDenied);
  }
}

// A device is never opened for reading: it may act on the open (a terminal's master side, a tape)
// or give bytes without end (/dev/zero), so a link to one, or the device itself, is refused.
TYPED_TEST(SeamContractTest, DeviceIsRefusedForReadingBeforeItIsOpened) {
  TypeParam& system = this->system_;
  system.add_symbolic_link("player.dat", "/dev/full");
  Handle handle = -1;
  EXPECT_EQ(this->files_.open_for_reading(this->host("PLAYER.DAT"), &handle),
            HostError::kAccessDenied);
  EXPECT_EQ(this->files_.open_for_reading("C:\\DEV\\FULL", &handle), HostError::kAccessDenied);
  // Only the fake records its calls, so only there can the test see that no open took place; on
  // the real system the result has to do. The cast is valid because FakeSystem::seam() returns a
  // FakeSeam, and `if constexpr` keeps the branch out of the other instance.
  if constexpr (std::is_same_v<TypeParam, FakeSystem>) {
    for (const SeamRecord& r : static_cast<FakeSeam&>(system.seam()).records()) {
      EXPECT_FALSE(r.call == SeamCall::kOpen && r.path == "/dev/full");
    }
  }
  // NUL is still the null device, for reading too.
  ASSERT_EQ(this->files_.open_for_reading(this->host("NUL"), &handle), HostError::kNone);
  std::uint8_t byte = 0;
  // Starts at 1, so the 0 below shows that the read set it. The null device is at its end from the
  // first byte.
  std::size_t got = 1;
  EXPECT_EQ(this->files_.read(handle, &byte, 1, &got), HostError::kNone);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(this->files_.close(handle), HostError::kNone);
}

// A directory that keeps its entries whatever the permissions (chattr +a) says so, refuses to
// have them renamed over or removed, and its files are written in place with no temporary file.
TYPED_TEST(SeamContractTest, AppendOnlyDirectoryIsWrittenInPlace) {
  TypeParam& system = this->system_;
  FileSystemSeam& seam = system.seam();
  system.add_file("ao/player.dat", "old");
  system.add_file("ao/other.dat", "other");
  // Taken before the write: the same number afterwards shows that the file was written in place
  // and not replaced.
  const std::uint64_t inode = system.status("ao/player.dat")->inode;
  if (!system.set_append_only("ao", true)) {
    GTEST_SKIP() << "the file system keeps no append-only flag here, or setting it takes root";
  }
  int directory = -1;
  // The question about removal is put to an open directory, and this descriptor is kept to ask
  // again once the flag is cleared.
  ASSERT_EQ(
      seam.open(kWorkingDirectory, system.path("ao"), kOpenRead | kOpenDirectory, 0, &directory),
      0);
  bool refused = false;
  EXPECT_EQ(seam.removal_refused(directory, &refused), 0);
  EXPECT_TRUE(refused);
  // Renaming over an entry removes the old one, so it is refused like the unlink below, whatever
  // the permission bits allow.
  EXPECT_EQ(seam.rename(kWorkingDirectory, system.path("ao/other.dat"), kWorkingDirectory,
                        system.path("ao/player.dat")),
            EPERM);
  EXPECT_EQ(seam.unlink(kWorkingDirectory, system.path("ao/other.dat")), EPERM);
  // An append-only directory accepts new entries but lets none go, so a temporary file made here
  // could be neither renamed over the old file nor removed.
  const HostFailure written = write_through(this->files_, this->host("AO\\PLAYER.DAT"), {"new"});
  // Cleared before the result is checked, as the kernel refuses to remove the entries of "ao"
  // while the flag is set.
  system.set_append_only("ao", false);
  EXPECT_EQ(written, HostError::kNone);
  EXPECT_EQ(system.contents("ao/player.dat"), "new");
  EXPECT_EQ(system.status("ao/player.dat")->inode, inode);
  EXPECT_EQ(system.names_in("ao"), (std::vector<std::string>{"other.dat", "player.dat"}));
  // The descriptor was opened while the flag was set, so the answer has to come from the directory
  // as it is now.
  EXPECT_EQ(seam.removal_refused(directory, &refused), 0);
  EXPECT_FALSE(refused);
  EXPECT_EQ(seam.close(directory), 0);
}

// A POSIX access ACL giving user 1234 read and write: its header and five entries (tag,
// permissions, id), as the kernel stores it in system.posix_acl_access.
std::string access_acl() {
  std::string acl;
  // Appends the lowest `bytes` bytes of a value, least significant first, whatever the byte order
  // of the machine: 1234 is 0x04D2, so put(1234, 4) appends D2 04 00 00.
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // version
  const struct {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  } entries[] = {{0x01, 6, 0xFFFFFFFF},
                 {0x02, 6, 1234},
                 {0x04, 4, 0xFFFFFFFF},
                 {0x10, 6, 0xFFFFFFFF},
                 {0x20, 4, 0xFFFFFFFF}};
  // Each entry takes 2 + 2 + 4 = 8 bytes, so five of them after the 4-byte header make 44.
  for (const auto& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return acl;
}

TYPED_TEST(SeamContractTest, ReplacementKeepsExtendedAttributes) {
  TypeParam& system = this->system_;
  system.add_file("player.dat", "old", 0664);
  if (!system.add_attribute("player.dat", "user.origin", "game")) {
    GTEST_SKIP() << "the file system keeps no extended attributes";
  }
  // A file system may keep user attributes and still refuse ACLs; the test then goes on with the
  // first attribute alone.
  const bool acl = system.add_attribute("player.dat", "system.posix_acl_access", access_acl());
  // Read back from the file and not built from the values above, so attributes that the system
  // adds by itself are compared too.
  const std::map<std::string, std::string> before = system.attributes("player.dat");
  ASSERT_EQ(write_through(this->files_, this->host("PLAYER.DAT"), {"new"}), HostError::kNone);
  EXPECT_EQ(system.contents("player.dat"), "new");
  EXPECT_EQ(system.attributes("player.dat"), before);
  // Guards the comparison above: an ACL that was set but never listed would be missing from both
  // maps and pass unseen.
  EXPECT_EQ(before.count("system.posix_acl_access"), acl ? 1u : 0u);
  // On Linux an access ACL and the group bits of the mode are tied together, so restoring one can
  // change the other; both are checked.
  EXPECT_EQ(system.status("player.dat")->mode, 0664u);
}

// Temporary files whose writers are gone are removed by the next replacement in their directory,
// earlier versions' too; one that a live writer holds locked stays, and so does anything else
// that wears the marker: a link, a directory, a file of another name.
TYPED_TEST(SeamContractTest, DeadWritersTemporariesGo) {
  TypeParam& system = this->system_;
  FileSystemSeam& seam = system.seam();
  system.add_file("player.dat", "old");
  // Nobody holds a lock on this file or the next, and that is what marks their writers as gone.
  // The two differ in the length of the part after the marker, and both must go.
  system.add_file(".gt~5ca1ab1e0ddba115", "dead");
  system.add_file(".gt~63", "dead, of an earlier version");
  system.add_file(".gt~0123456789abcdef", "live");
  // The marker is there, but "notes" is not made of hexadecimal digits as the names of the
  // temporaries are.
  system.add_file(".gt~notes", "the operator's");
  // The name would pass for a temporary's, as would that of the directory below; it is their type
  // that must keep them.
  system.add_symbolic_link(".gt~1", "player.dat");
  system.add_directory(".gt~2");
  int live = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, system.path(".gt~0123456789abcdef"), kOpenRead, 0, &live),
            0);
  // Plays a writer that is still at work. The lock alone protects the file, so it has to be held
  // before the replacement starts.
  ASSERT_EQ(seam.lock(live), 0);
  ASSERT_EQ(write_through(this->files_, this->host("PLAYER.DAT"), {"new"}), HostError::kNone);
  // In byte order, as names_in sorts: digits come before letters, and the names with a leading dot
  // before "player.dat".
  EXPECT_EQ(system.names_in(""), (std::vector<std::string>{".gt~0123456789abcdef", ".gt~1", ".gt~2",
                                                           ".gt~notes", "player.dat"}));
  EXPECT_EQ(system.contents("player.dat"), "new");
  // Closed only after the checks, since closing drops the lock and would make the file look
  // abandoned.
  EXPECT_EQ(seam.close(live), 0);
}

}  // namespace
}  // namespace host

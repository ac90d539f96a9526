// Host file services over the real system, in scratch directories.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/replacement.h"
#include "host/seam_posix.h"
#include "support/scratch_dir.h"

namespace host {
namespace {

using testing_support::ScratchDir;

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The host path of a POSIX path, spelled exactly, with `rest` (host components) after it.
std::string host_path(const std::string& posix, const std::string& rest) {
  // The leading slash of an absolute POSIX path becomes the backslash after the drive: "/tmp/x"
  // with "A.DAT" gives "C:\tmp\x\A.DAT". Letter case is kept, so a mixed-case scratch directory is
  // still spelled as it is on disk.
  std::string path = "C:";
  for (const char byte : posix) path += byte == '/' ? '\\' : byte;
  return path + "\\" + rest;
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator yields entries in no set order, so the names are sorted to be compared
  // with a literal list. Dot files are listed too, which lets a leftover temporary show up under
  // any name.
  std::sort(names.begin(), names.end());
  return names;
}

std::uint32_t mode_of(const std::string& path) {
  struct stat info {};
  // lstat does not follow a symbolic link, so for a link this gives the mode of the link itself.
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  // The mask drops the file type but keeps the setuid, setgid and sticky bits along with the nine
  // permission bits.
  return static_cast<std::uint32_t>(info.st_mode & 07777);
}

class FilesPosixTest : public ::testing::Test {
 protected:
  std::string host(const std::string& rest) const { return host_path(dir_.path(), rest); }

  // Writes the blocks in order through one handle and returns the first error met. A failed write
  // ends in abandon, and only a run without errors reaches close.
  HostError write_file(const std::string& path, const std::vector<std::string>& blocks) {
    Handle handle = -1;
    HostError error = files_.open_for_output(path, &handle);
    if (error != HostError::kNone) return error;
    std::size_t stored = 0;
    // On DOS a write of no bytes sets the file's length to the current position, here the start.
    // The null pointer goes with the size of zero. An error here stops the loop before its first
    // block.
    error = files_.write(handle, nullptr, 0, &stored);
    for (const std::string& block : blocks) {
      if (error != HostError::kNone) break;
      const std::vector<std::uint8_t> data = bytes_of(block);
      error = files_.write(handle, data.data(), data.size(), &stored);
      // DOS reports a full disk as a successful write that stored fewer bytes than asked, so a
      // short count has to be turned into an error here.
      if (error == HostError::kNone && stored < data.size()) error = HostError::kDiskFull;
    }
    if (error != HostError::kNone) {
      files_.abandon(handle);
      return error;
    }
    // The result of close is passed on, so that a failure which appears only at closing still
    // reaches the test.
    return files_.close(handle);
  }

  std::string read_file(const std::string& path) {
    Handle handle = -1;
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed open is recorded
    // and the function runs on.
    EXPECT_EQ(files_.open_for_reading(path, &handle), HostError::kNone) << path;
    std::string text;
    std::uint8_t buffer[512];
    std::size_t got = 0;
    // A count of zero marks the end of the file. A read error also ends the loop, and the text
    // gathered so far is returned.
    while (files_.read(handle, buffer, sizeof buffer, &got) == HostError::kNone && got > 0) {
      text.append(buffer, buffer + got);
    }
    files_.close(handle);
    return text;
  }

  // The order of these members matters: files_ is built from seam_, so the seam must come first.
  // Destruction runs in reverse, so the scratch directory goes last.
  ScratchDir dir_;
  PosixSeam seam_;
  Files files_{seam_};
};

TEST_F(FilesPosixTest, FindsNamesByCaseAndBy83Form) {
  std::filesystem::create_directory(dir_.file("Games"));
  dir_.write("Games/Player.Dat", "mixed");
  dir_.write("player.dat", "lower");
  dir_.write("bulletins", "long");
  EXPECT_EQ(read_file(host("PLAYER.DAT")), "lower");
  EXPECT_EQ(read_file(host("GAMES\\PLAYER.DAT")), "mixed");
  // "bulletins" has nine letters and no dot: the first eight make the name and the ninth becomes
  // the extension, hence BULLETIN.S.
  EXPECT_EQ(read_file(host("BULLETIN.S")), "long");
  Handle handle = -1;
  // A missing directory and a missing last component give different DOS errors, and both are
  // checked.
  EXPECT_EQ(files_.open_for_reading(host("NOWHERE\\X.DAT"), &handle), HostError::kPathNotFound);
  EXPECT_EQ(files_.open_for_reading(host("NONE.DAT"), &handle), HostError::kFileNotFound);
}

TEST_F(FilesPosixTest, CreatesInLowerCase) {
  ASSERT_EQ(write_file(host("BULLETIN.ANS"), {"line\r\n"}), HostError::kNone);
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"bulletin.ans"});
  EXPECT_EQ(dir_.read("bulletin.ans"), "line\r\n");
}

// The kernel lets root open a file for writing whatever its permission bits say, so under root the
// refusal has to come from looking at the mode.
TEST_F(FilesPosixTest, ReadOnlyFileIsRefusedEvenForRoot) {
  dir_.write("scores.dat", "kept");
  ASSERT_EQ(::chmod(dir_.file("scores.dat").c_str(), 0444), 0);
  Handle handle = -1;
  EXPECT_EQ(files_.open_for_writing(host("SCORES.DAT"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(dir_.read("scores.dat"), "kept");
  EXPECT_EQ(mode_of(dir_.file("scores.dat")), 0444u);
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"scores.dat"});
}

// POSIX allows a directory to be opened read-only, so the refusal for reading does not come from
// the system's open.
TEST_F(FilesPosixTest, DirectoryIsNoFile) {
  std::filesystem::create_directory(dir_.file("sub"));
  Handle handle = -1;
  EXPECT_EQ(files_.open_for_reading(host("SUB"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(files_.open_for_writing(host("SUB"), &handle), HostError::kAccessDenied);
}

// DOS reserves NUL in every directory and with any extension. The empty listing at the end proves
// that no file of that name was created.
TEST_F(FilesPosixTest, NulIsTheNullDevice) {
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing(host("NUL.TXT"), &handle), HostError::kNone);
  bool device = false;
  EXPECT_EQ(files_.device_information(handle, &device), HostError::kNone);
  EXPECT_TRUE(device);
  EXPECT_EQ(files_.set_raw_mode(handle), HostError::kNone);
  const std::vector<std::uint8_t> data = bytes_of("gone");
  std::size_t stored = 0;
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  EXPECT_EQ(stored, data.size());
  EXPECT_EQ(files_.close(handle), HostError::kNone);
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(FilesPosixTest, DeviceThatRefusesWritesGivesAPlainRefusal) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\DEV\\FULL", &handle), HostError::kNone);
  bool device = false;
  files_.device_information(handle, &device);
  EXPECT_TRUE(device);
  const std::vector<std::uint8_t> data = bytes_of("x");
  std::size_t stored = 0;
  // ENOSPC from a device: no disk is full, the channel layer sees a refused device write.
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kOther);
  files_.abandon(handle);
}

TEST_F(FilesPosixTest, ReplacementKeepsPermissionBitsAndLeavesNoTemporary) {
  dir_.write("player.dat", "old");
  ASSERT_EQ(::chmod(dir_.file("player.dat").c_str(), 02640), 0);
  ASSERT_EQ(write_file(host("PLAYER.DAT"), {"new ", "contents"}), HostError::kNone);
  EXPECT_EQ(dir_.read("player.dat"), "new contents");
  // Mode 02640 is setgid with rw-r-----. A newly created file would not have it by itself, so it
  // must be carried over to the replacement.
  EXPECT_EQ(mode_of(dir_.file("player.dat")), 02640u);
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"player.dat"});
}

// A rename onto player.dat would put a regular file where the link was. The new contents must land
// in the link's target, so the listing looks for leftovers in data, not beside the link.
TEST_F(FilesPosixTest, ReplacementThroughASymbolicLinkKeepsTheLink) {
  std::filesystem::create_directory(dir_.file("data"));
  dir_.write("data/real.dat", "old");
  std::filesystem::create_symlink("data/real.dat", dir_.file("player.dat"));
  ASSERT_EQ(write_file(host("PLAYER.DAT"), {"new"}), HostError::kNone);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("player.dat")));
  EXPECT_EQ(dir_.read("data/real.dat"), "new");
  EXPECT_EQ(names_in(dir_.file("data")), std::vector<std::string>{"real.dat"});
}

// Replacing by rename would leave twin.dat with the old contents. The new text is also shorter
// than the old: without truncation the file would read "new contents".
TEST_F(FilesPosixTest, HardLinkedFileIsWrittenInPlace) {
  dir_.write("player.dat", "old contents");
  std::filesystem::create_hard_link(dir_.file("player.dat"), dir_.file("twin.dat"));
  ASSERT_EQ(write_file(host("PLAYER.DAT"), {"new"}), HostError::kNone);
  EXPECT_EQ(dir_.read("twin.dat"), "new");
}

// A tmpfs of a few pages mounted on a scratch directory, so that a disk really fills up.
class TinyFileSystem {
 public:
  // A failure to mount is kept as text and not thrown. The caller must check mounted() before
  // relying on the size limit.
  explicit TinyFileSystem(const std::string& where) : where_(where) {
    if (::geteuid() != 0) {
      why_not_ = "mounting a tmpfs needs root";
      return;
    }
    if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      why_not_ = std::string("mount failed: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~TinyFileSystem() {
    // MNT_DETACH takes the mount out of the tree at once, even while files on it are still open.
    // As a local of the test body, this object is gone before the fixture removes its scratch
    // directory.
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same directory a second time.
  TinyFileSystem(const TinyFileSystem&) = delete;
  TinyFileSystem& operator=(const TinyFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }

  // Writes `name` until the file system has no room left.
  void fill(const std::string& name) const {
    const int fd = ::open((where_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Blocks of 4096 bytes stop fitting while a smaller rest may still be free, so single bytes
    // use that up.
    const std::string byte(1, 'f');
    while (::write(fd, byte.data(), 1) > 0) {
    }
    ::close(fd);
  }

 private:
  std::string where_;
  std::string why_not_;
  bool mounted_ = false;
};

TEST_F(FilesPosixTest, FullDiskLeavesTheOldFileAsItWas) {
  std::filesystem::create_directory(dir_.file("disk"));
  TinyFileSystem disk(dir_.file("disk"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  // The old file must be written after the mount, which would otherwise hide it, and before the
  // filler takes the remaining room.
  dir_.write("disk/player.dat", "old roster\r\n");
  disk.fill("filler");
  // Eight blocks of 512 bytes make 4096 bytes in all.
  const std::vector<std::string> blocks(8, std::string(512, 'n'));
  EXPECT_EQ(write_file(host("DISK\\PLAYER.DAT"), blocks), HostError::kDiskFull);
  EXPECT_EQ(dir_.read("disk/player.dat"), "old roster\r\n");
  // The filler is still there, so the disk stayed full throughout. Any temporary left by the
  // failed write would appear as a third name.
  EXPECT_EQ(names_in(dir_.file("disk")), (std::vector<std::string>{"filler", "player.dat"}));
}

}  // namespace
}  // namespace host

// Host file services over the real system where only the real system shows it: a disk that
// really fills up. The cases that the fake shows alike are in seam_contract_posix_test.cc.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/posix/file_system_posix.h"
#include "host/posix/files_posix.h"
#include "support/host_file_io.h"
#include "support/scratch_dir.h"

namespace host {
namespace {

using testing_support::ScratchDir;
using testing_support::write_through;

// The host path of a POSIX path, spelled exactly, with `rest` (host components) after it.
std::string host_path(const std::string& posix, const std::string& rest) {
  std::string path = "C:";
  for (const char byte : posix) path += byte == '/' ? '\\' : byte;
  return path + "\\" + rest;
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class FullDiskTest : public ::testing::Test {
 protected:
  std::string host(const std::string& rest) const { return host_path(dir_.path(), rest); }

  ScratchDir dir_;
  PosixFileSystem seam_;
  PosixFiles files_{seam_};
};

// A tmpfs of a few pages (and with `options`, of a few inodes) mounted on a scratch directory, so
// that a disk really fills up.
class TinyFileSystem {
 public:
  explicit TinyFileSystem(const std::string& where, const std::string& options = "size=64k")
      : where_(where) {
    if (::geteuid() != 0) {
      why_not_ = "mounting a tmpfs needs root";
      return;
    }
    // Writable by root alone, as a directory must be for root to write in it.
    const std::string root_only = options + ",mode=0755";
    if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, root_only.c_str()) != 0) {
      why_not_ = std::string("mount failed: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~TinyFileSystem() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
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
    const std::string byte(1, 'f');
    while (::write(fd, byte.data(), 1) > 0) {
    }
    ::close(fd);
  }

  // Creates empty files until the file system has no inode left.
  void use_up_inodes() const {
    for (int i = 0;; ++i) {
      const int fd = ::open((where_ + "/inode" + std::to_string(i)).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0) break;
      ::close(fd);
    }
  }

 private:
  std::string where_;
  std::string why_not_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, FullDiskLeavesTheOldFileAsItWas) {
  std::filesystem::create_directory(dir_.file("disk"));
  TinyFileSystem disk(dir_.file("disk"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  dir_.write("disk/player.dat", "old roster\r\n");
  disk.fill("filler");
  const std::vector<std::string> blocks(8, std::string(512, 'n'));
  EXPECT_EQ(write_through(files_, host("DISK\\PLAYER.DAT"), blocks), HostError::kDiskFull);
  EXPECT_EQ(dir_.read("disk/player.dat"), "old roster\r\n");
  EXPECT_EQ(names_in(dir_.file("disk")), (std::vector<std::string>{"filler", "player.dat"}));
}

// No inode for the temporary file: the replacement cannot begin, and nothing is written in place.
TEST_F(FullDiskTest, NoFreeInodeLeavesTheOldFileAsItWas) {
  std::filesystem::create_directory(dir_.file("disk"));
  TinyFileSystem disk(dir_.file("disk"), "size=64k,nr_inodes=8");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  dir_.write("disk/player.dat", "old roster\r\n");
  disk.use_up_inodes();
  EXPECT_EQ(write_through(files_, host("DISK\\PLAYER.DAT"), {"new roster\r\n"}),
            HostError::kDiskFull);
  EXPECT_EQ(dir_.read("disk/player.dat"), "old roster\r\n");
}

}  // namespace
}  // namespace host

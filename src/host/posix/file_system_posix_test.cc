/*
 * Checks against the real file system that an unnamed file can be given a name through descriptors
 * of different lengths in digits.
 */
#include "host/posix/file_system_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"

namespace host {
namespace {

// The name given through /proc holds every digit of the descriptor.
TEST(PosixFileSystemTest, NamesAnUnnamedFileOfAnyDescriptorNumber) {
  const testing_support::ScratchDir dir;
  PosixFileSystem seam;
  int unnamed = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, dir.path(), kOpenWrite | kOpenUnnamed, 0600, &unnamed), 0);
  std::size_t count = 0;
  ASSERT_EQ(seam.write(unnamed, "new", 3, &count), 0);
  // Two, three and four digits, each linking the same file under one more name, so every name must
  // read "new".
  for (const int wanted : {10, 123, 1000}) {
    // F_DUPFD_CLOEXEC picks the lowest free number not below `wanted`, hence the check for at
    // least that.
    const int fd = fcntl(unnamed, F_DUPFD_CLOEXEC, wanted);
    ASSERT_GE(fd, wanted);
    const std::string name = "named" + std::to_string(wanted);
    EXPECT_EQ(seam.link_unnamed(fd, kWorkingDirectory, dir.file(name)), 0) << fd;
    EXPECT_EQ(dir.read(name), "new") << fd;
    close(fd);
  }
  close(unnamed);
}

}  // namespace
}  // namespace host

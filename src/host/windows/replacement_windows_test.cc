// What the Windows replacement makes of each refusal that it cannot meet under Wine.
#include "host/windows/replacement_windows.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace host {
namespace {

// What cannot be arranged under Wine (a full disk, no free handle) is decided here: only a
// directory that refuses new files leads to writing in place; no room or handle fails the open,
// so that the old file stays as it was.
TEST(TemporaryRefusalTest, DecidesWhatARefusedTemporaryFileLeadsTo) {
  struct Row {
    DWORD error;
    TemporaryRefusal refusal;
    HostError failure;  // with kFails
  };
  const Row rows[] = {
      {ERROR_FILE_EXISTS, TemporaryRefusal::kNameTaken, HostError::kNone},
      {ERROR_ALREADY_EXISTS, TemporaryRefusal::kNameTaken, HostError::kNone},
      {ERROR_ACCESS_DENIED, TemporaryRefusal::kWriteInPlace, HostError::kNone},
      {ERROR_DISK_FULL, TemporaryRefusal::kFails, HostError::kDiskFull},
      {ERROR_HANDLE_DISK_FULL, TemporaryRefusal::kFails, HostError::kDiskFull},
      {1295, TemporaryRefusal::kFails, HostError::kDiskFull},  // the user's quota reached
      {ERROR_TOO_MANY_OPEN_FILES, TemporaryRefusal::kFails, HostError::kNoFreeHandle},
      {ERROR_CANNOT_MAKE, TemporaryRefusal::kFails, HostError::kDirectoryFull},
      {ERROR_WRITE_PROTECT, TemporaryRefusal::kFails, HostError::kWriteProtected},
      // The directory gone meanwhile: a missing file would be created anew, cutting it.
      {ERROR_FILE_NOT_FOUND, TemporaryRefusal::kFails, HostError::kPathNotFound},
      {ERROR_PATH_NOT_FOUND, TemporaryRefusal::kFails, HostError::kPathNotFound},
      {ERROR_NOT_ENOUGH_MEMORY, TemporaryRefusal::kFails, HostError::kOutOfMemory},
      {ERROR_IO_DEVICE, TemporaryRefusal::kFails, HostError::kReadWriteFault},
  };
  for (const Row& row : rows) {
    HostError failure = HostError::kNone;
    EXPECT_EQ(temporary_refusal(row.error, &failure), row.refusal) << "Win32 error " << row.error;
    EXPECT_EQ(failure, row.failure) << "Win32 error " << row.error;
  }
}

}  // namespace
}  // namespace host

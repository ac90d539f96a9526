/*
 * Checks the mapping from Win32 codes to host error classes against a table. Each row pairs a code
 * with the context it fails in and the class expected for it, and a single test walks the rows
 * through host_error_from_win32. Some codes appear in several rows, to show where the context
 * changes the answer and where it does not.
 */
#include "host/windows/error_mapping_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace host {
namespace {

// In these contexts the first flag marks a directory component and the second a character device.
// kOpenLast has neither, so it stands for the last component of a path.
constexpr FailureContext kOpenLast{FileStep::kOpen, false, false};
// Differs from kOpenLast only in the directory flag, which turns ERROR_FILE_NOT_FOUND from
// kFileNotFound into kPathNotFound.
constexpr FailureContext kOpenDirectory{FileStep::kOpen, true, false};
constexpr FailureContext kCreate{FileStep::kCreate, false, false};
constexpr FailureContext kWrite{FileStep::kWrite, false, false};
constexpr FailureContext kClose{FileStep::kClose, false, false};
// Differs from kWrite only in the device flag, which turns ERROR_DISK_FULL from kDiskFull into
// kOther. Codes such as ERROR_OUT_OF_PAPER ignore the flag.
constexpr FailureContext kDeviceWrite{FileStep::kWrite, false, true};
constexpr FailureContext kRead{FileStep::kRead, false, false};

// One row of the table; the fields are filled by position, so their order matters to every row
// below.
struct MappingCase {
  DWORD error;
  FailureContext context;
  HostError expected;
  // Says in words what the row stands for, and is printed when the row fails.
  const char* shows;
};

// The quota code is written as 1295 because its named constant is local to the implementation
// file. The last two rows hold codes that the switch does not list, which checks the default
// branch.
const MappingCase kCases[] = {
    {ERROR_SUCCESS, kWrite, HostError::kNone, "success"},
    {ERROR_FILE_NOT_FOUND, kOpenLast, HostError::kFileNotFound, "missing last component"},
    {ERROR_FILE_NOT_FOUND, kOpenDirectory, HostError::kPathNotFound, "missing directory"},
    {ERROR_PATH_NOT_FOUND, kOpenLast, HostError::kPathNotFound, "missing directory"},
    {ERROR_INVALID_DRIVE, kOpenLast, HostError::kPathNotFound, "no such drive"},
    {ERROR_INVALID_NAME, kOpenLast, HostError::kPathNotFound, "a name Windows refuses"},
    {ERROR_DIRECTORY, kOpenLast, HostError::kPathNotFound, "a file used as a directory"},
    {ERROR_TOO_MANY_OPEN_FILES, kOpenLast, HostError::kNoFreeHandle, "out of handles"},
    {ERROR_ACCESS_DENIED, kOpenLast, HostError::kAccessDenied, "read-only or refused"},
    {ERROR_FILE_EXISTS, kCreate, HostError::kAccessDenied, "name taken"},
    {ERROR_SHARING_VIOLATION, kOpenLast, HostError::kSharingViolation, "held by the game"},
    {ERROR_LOCK_VIOLATION, kRead, HostError::kSharingViolation, "a locked range"},
    {ERROR_LOCK_VIOLATION, kWrite, HostError::kSharingViolation, "a locked range"},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, kClose, HostError::kSharingViolation, "old file held"},
    {ERROR_CANNOT_MAKE, kCreate, HostError::kDirectoryFull, "no room for a new entry"},
    {ERROR_DISK_FULL, kCreate, HostError::kDiskFull, "full at a create"},
    {ERROR_NOT_ENOUGH_MEMORY, kOpenLast, HostError::kOutOfMemory, "no memory"},
    {ERROR_DISK_FULL, kWrite, HostError::kDiskFull, "no room for the bytes"},
    {ERROR_HANDLE_DISK_FULL, kWrite, HostError::kDiskFull, "no room for the bytes"},
    {1295, kClose, HostError::kDiskFull, "quota exceeded at the close"},
    {ERROR_DISK_FULL, kDeviceWrite, HostError::kOther, "a device refusing bytes is no full disk"},
    {ERROR_IO_DEVICE, kRead, HostError::kReadWriteFault, "disk error on read"},
    {ERROR_CRC, kRead, HostError::kReadWriteFault, "bad sector"},
    {ERROR_WRITE_PROTECT, kCreate, HostError::kWriteProtected, "write-protected medium"},
    {ERROR_BAD_UNIT, kOpenLast, HostError::kUnknownUnit, "no such unit"},
    {ERROR_NOT_READY, kOpenLast, HostError::kNotReady, "no medium in the drive"},
    {ERROR_NOT_DOS_DISK, kOpenLast, HostError::kUnknownMedia, "unknown medium"},
    {ERROR_OUT_OF_PAPER, kDeviceWrite, HostError::kOutOfPaper, "printer out of paper"},
    {ERROR_WRITE_FAULT, kDeviceWrite, HostError::kWriteFault, "device write fault"},
    {ERROR_GEN_FAILURE, kDeviceWrite, HostError::kDeviceFailure, "general device failure"},
    {ERROR_INVALID_PARAMETER, kWrite, HostError::kOther, "unexplained"},
    {ERROR_BROKEN_PIPE, kDeviceWrite, HostError::kOther, "a reader gone away"},
};

TEST(Win32ErrorMappingTest, MapsEachCodeInItsContext) {
  for (const MappingCase& c : kCases) {
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong row. The message adds the numeric code, since the rows share this one line.
    EXPECT_EQ(host_error_from_win32(c.error, c.context), c.expected)
        << "Win32 error " << c.error << ": " << c.shows;
  }
}

}  // namespace
}  // namespace host

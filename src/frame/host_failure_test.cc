#include "frame/host_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace frame {
namespace {

using host::HostError;

constexpr HostStep kSteps[] = {
    HostStep::kOpenForInput, HostStep::kOpenForOutput, HostStep::kDeviceInformation,
    HostStep::kRawMode,      HostStep::kRead,          HostStep::kWrite,
    HostStep::kClose};

bool is_transfer(HostStep step) {
  return step == HostStep::kRead || step == HostStep::kWrite || step == HostStep::kClose;
}

struct DeviceFailureCase {
  HostError failure;
  ErrorNumber expected;
};

// A device failure gives the same error number in every step on a disk file; a character
// device's refused transfer, and a refused raw mode, is a device I/O error whatever the class.
TEST(HostFailure, DeviceFailuresByTheFirstMatchingRow) {
  const DeviceFailureCase cases[] = {
      {HostError::kWriteProtected, ErrorNumber::kPermissionDenied},
      {HostError::kUnknownUnit, ErrorNumber::kDeviceUnavailable},
      {HostError::kOutOfPaper, ErrorNumber::kOutOfPaper},
      {HostError::kWriteFault, ErrorNumber::kDeviceFault},
      {HostError::kNotReady, ErrorNumber::kDiskNotReady},
      {HostError::kUnknownMedia, ErrorNumber::kDiskMediaError},
      {HostError::kDeviceFailure, ErrorNumber::kDeviceIoError},
  };
  for (const DeviceFailureCase& c : cases) {
    for (const HostStep step : kSteps) {
      SCOPED_TRACE(testing::Message() << "host error " << static_cast<int>(c.failure) << ", step "
                                      << static_cast<int>(step));
      EXPECT_EQ(error_for_host_failure(step, c.failure, HandleKind::kDisk),
                step == HostStep::kRawMode ? ErrorNumber::kDeviceIoError : c.expected);
      if (is_transfer(step) || step == HostStep::kRawMode) {
        EXPECT_EQ(error_for_host_failure(step, c.failure, HandleKind::kCharacterDevice),
                  ErrorNumber::kDeviceIoError);
      }
    }
  }
}

struct RefusalCase {
  HostStep step;
  HostError failure;
  HandleKind device;
  ErrorNumber expected;
};

TEST(HostFailure, OtherRefusalsByStepAndDevice) {
  constexpr HandleKind kDisk = HandleKind::kDisk;
  constexpr HandleKind kDevice = HandleKind::kCharacterDevice;
  const RefusalCase cases[] = {
      {HostStep::kOpenForInput, HostError::kFileNotFound, kDisk, ErrorNumber::kFileNotFound},
      {HostStep::kOpenForInput, HostError::kPathNotFound, kDisk, ErrorNumber::kPathNotFound},
      {HostStep::kOpenForInput, HostError::kNoFreeHandle, kDisk, ErrorNumber::kTooManyFiles},
      {HostStep::kOpenForInput, HostError::kAccessDenied, kDisk, ErrorNumber::kPathFileAccessError},
      {HostStep::kOpenForInput, HostError::kSharingViolation, kDisk,
       ErrorNumber::kPermissionDenied},
      // A refusal that the host cannot explain is no missing file.
      {HostStep::kOpenForInput, HostError::kOther, kDisk, ErrorNumber::kPathFileAccessError},
      {HostStep::kOpenForInput, HostError::kReadWriteFault, kDisk, ErrorNumber::kDeviceIoError},
      {HostStep::kOpenForInput, HostError::kOutOfMemory, kDisk, ErrorNumber::kOutOfMemory},
      // Output: a file that went between its create and its open is missing; only a directory
      // that takes no entry and the lack of handles are "Too many files".
      {HostStep::kOpenForOutput, HostError::kFileNotFound, kDisk, ErrorNumber::kFileNotFound},
      {HostStep::kOpenForOutput, HostError::kPathNotFound, kDisk, ErrorNumber::kPathNotFound},
      {HostStep::kOpenForOutput, HostError::kNoFreeHandle, kDisk, ErrorNumber::kTooManyFiles},
      {HostStep::kOpenForOutput, HostError::kDirectoryFull, kDisk, ErrorNumber::kTooManyFiles},
      {HostStep::kOpenForOutput, HostError::kOther, kDisk, ErrorNumber::kPathFileAccessError},
      // No room or no inode for the file or for the temporary file that would replace it.
      {HostStep::kOpenForOutput, HostError::kDiskFull, kDisk, ErrorNumber::kDiskFull},
      {HostStep::kOpenForOutput, HostError::kAccessDenied, kDisk,
       ErrorNumber::kPathFileAccessError},
      {HostStep::kOpenForOutput, HostError::kSharingViolation, kDisk,
       ErrorNumber::kPermissionDenied},
      {HostStep::kDeviceInformation, HostError::kOther, kDisk, ErrorNumber::kDeviceIoError},
      {HostStep::kDeviceInformation, HostError::kSharingViolation, kDisk,
       ErrorNumber::kDeviceIoError},
      {HostStep::kDeviceInformation, HostError::kAccessDenied, kDisk, ErrorNumber::kDeviceIoError},
      {HostStep::kRawMode, HostError::kOther, kDevice, ErrorNumber::kDeviceIoError},
      {HostStep::kRead, HostError::kReadWriteFault, kDisk, ErrorNumber::kDeviceIoError},
      {HostStep::kRead, HostError::kDiskFull, kDisk, ErrorNumber::kDiskFull},
      {HostStep::kRead, HostError::kSharingViolation, kDisk, ErrorNumber::kPermissionDenied},
      {HostStep::kRead, HostError::kSharingViolation, kDevice, ErrorNumber::kDeviceIoError},
      {HostStep::kRead, HostError::kReadWriteFault, kDevice, ErrorNumber::kDeviceIoError},
      // A short write on a disk counts as a full disk; on a character device it is a device
      // error like any refusal there.
      {HostStep::kWrite, HostError::kDiskFull, kDisk, ErrorNumber::kDiskFull},
      {HostStep::kWrite, HostError::kDiskFull, kDevice, ErrorNumber::kDeviceIoError},
      {HostStep::kWrite, HostError::kReadWriteFault, kDisk, ErrorNumber::kDeviceIoError},
      {HostStep::kWrite, HostError::kAccessDenied, kDisk, ErrorNumber::kPathFileAccessError},
      {HostStep::kWrite, HostError::kSharingViolation, kDisk, ErrorNumber::kPermissionDenied},
      {HostStep::kWrite, HostError::kOther, kDevice, ErrorNumber::kDeviceIoError},
      {HostStep::kClose, HostError::kDiskFull, kDisk, ErrorNumber::kDiskFull},
      {HostStep::kClose, HostError::kReadWriteFault, kDisk, ErrorNumber::kDeviceIoError},
      {HostStep::kClose, HostError::kNoFreeHandle, kDisk, ErrorNumber::kTooManyFiles},
      {HostStep::kClose, HostError::kOther, kDisk, ErrorNumber::kPathFileAccessError},
      {HostStep::kClose, HostError::kSharingViolation, kDisk, ErrorNumber::kPermissionDenied},
      {HostStep::kClose, HostError::kReadWriteFault, kDevice, ErrorNumber::kDeviceIoError},
  };
  for (const RefusalCase& c : cases) {
    EXPECT_EQ(error_for_host_failure(c.step, c.failure, c.device), c.expected)
        << "step " << static_cast<int>(c.step) << ", host error " << static_cast<int>(c.failure)
        << ", character device " << (c.device == kDevice);
  }
}

}  // namespace
}  // namespace frame

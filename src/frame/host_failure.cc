#include "frame/host_failure.h"

#include <cstdint>

#include "host/host_error.h"

namespace frame {

namespace {

using host::HostError;

using Steps = std::uint8_t;

constexpr Steps step_bit(HostStep step) { return static_cast<Steps>(1u << static_cast<int>(step)); }

constexpr Steps kOpens = step_bit(HostStep::kOpenForInput) | step_bit(HostStep::kOpenForOutput);
constexpr Steps kTransfers = step_bit(HostStep::kRead) | step_bit(HostStep::kWrite) |
                             step_bit(HostStep::kClose) | step_bit(HostStep::kRemove);
constexpr Steps kWithDeviceFailures = kOpens | kTransfers | step_bit(HostStep::kDeviceInformation);

// Which refusals a row takes.
enum class Refusals { kThisClass, kDeviceFailures, kAll };
enum class OnDevice { kAny, kCharacterDevice };

struct Row {
  Steps steps;
  Refusals refusals;
  HostError failure;  // for kThisClass
  OnDevice device;
  ErrorNumber number;
};

constexpr Row one(Steps steps, HostError failure, ErrorNumber number) {
  return {steps, Refusals::kThisClass, failure, OnDevice::kAny, number};
}
constexpr Row any_device_failure(Steps steps, ErrorNumber number) {
  return {steps, Refusals::kDeviceFailures, HostError::kNone, OnDevice::kAny, number};
}
constexpr Row any(Steps steps, ErrorNumber number) {
  return {steps, Refusals::kAll, HostError::kNone, OnDevice::kAny, number};
}
constexpr Row any_on_character_device(Steps steps, ErrorNumber number) {
  return {steps, Refusals::kAll, HostError::kNone, OnDevice::kCharacterDevice, number};
}

// The first row that matches gives the error number.
constexpr Row kRows[] = {
    any(step_bit(HostStep::kRawMode), ErrorNumber::kDeviceIoError),
    // A character device that refuses a transfer, however the host explains it.
    any_on_character_device(kTransfers, ErrorNumber::kDeviceIoError),
    // The faults of the disk itself, at whichever step they come: no room (for the bytes, for a
    // new file's inode, for the temporary file that would replace a file), and a read or write
    // error, which reaches the critical-error handler as a device failure would.
    one(kOpens | kTransfers, HostError::kDiskFull, ErrorNumber::kDiskFull),
    one(kWithDeviceFailures, HostError::kReadWriteFault, ErrorNumber::kDeviceIoError),
    one(kOpens | kTransfers, HostError::kNoFreeHandle, ErrorNumber::kTooManyFiles),
    one(kOpens | kTransfers, HostError::kOutOfMemory, ErrorNumber::kOutOfMemory),
    one(kOpens, HostError::kPathNotFound, ErrorNumber::kPathNotFound),
    one(kOpens, HostError::kFileNotFound, ErrorNumber::kFileNotFound),
    one(step_bit(HostStep::kOpenForOutput), HostError::kDirectoryFull, ErrorNumber::kTooManyFiles),
    one(kOpens | kTransfers, HostError::kSharingViolation, ErrorNumber::kPermissionDenied),
    // Root that will not read or write where another user could steer it.
    one(kOpens | step_bit(HostStep::kRemove), HostError::kUntrusted,
        ErrorNumber::kPermissionDenied),
    // A guarded file that another program changed meanwhile: it holds the file, in effect.
    one(kTransfers, HostError::kFileChanged, ErrorNumber::kPermissionDenied),
    one(kOpens, HostError::kAccessDenied, ErrorNumber::kPathFileAccessError),
    // The device failures, as the frame's critical-error handler reports them. Only a disk gets
    // this far: a character device's transfer has met its row above, and an open or the device
    // information counts as a disk's.
    one(kWithDeviceFailures, HostError::kWriteProtected, ErrorNumber::kPermissionDenied),
    one(kWithDeviceFailures, HostError::kUnknownUnit, ErrorNumber::kDeviceUnavailable),
    one(kWithDeviceFailures, HostError::kOutOfPaper, ErrorNumber::kOutOfPaper),
    one(kWithDeviceFailures, HostError::kWriteFault, ErrorNumber::kDeviceFault),
    one(kWithDeviceFailures, HostError::kNotReady, ErrorNumber::kDiskNotReady),
    one(kWithDeviceFailures, HostError::kUnknownMedia, ErrorNumber::kDiskMediaError),
    any_device_failure(kWithDeviceFailures, ErrorNumber::kDeviceIoError),
    // Any other refusal: one that the host cannot explain is no proof that the file is missing
    // or that handles ran out.
    any(kOpens, ErrorNumber::kPathFileAccessError),
    any(step_bit(HostStep::kDeviceInformation), ErrorNumber::kDeviceIoError),
    any(kTransfers, ErrorNumber::kPathFileAccessError),
};

constexpr bool matches(const Row& row, HostStep step, HostError failure, HandleKind device) {
  if ((row.steps & step_bit(step)) == 0) return false;
  if (row.device == OnDevice::kCharacterDevice && device != HandleKind::kCharacterDevice) {
    return false;
  }
  switch (row.refusals) {
    case Refusals::kThisClass:
      return failure == row.failure;
    case Refusals::kDeviceFailures:
      return host::is_device_failure(failure);
    case Refusals::kAll:
      return true;
  }
  return false;
}

}  // namespace

ErrorNumber error_for_host_failure(HostStep step, HostError failure, HandleKind device) {
  for (const Row& r : kRows) {
    if (matches(r, step, failure, device)) return r.number;
  }
  return ErrorNumber::kDeviceIoError;  // not reached: each step has a row that takes any refusal
}

std::string host_failure_explanation(HostStep step, const host::HostFailure& failure,
                                     HandleKind device, const FailedFile& file) {
  std::string_view doing;
  if (failure == host::HostError::kUntrusted) {
    doing = "refusing";
  } else if (step == HostStep::kOpenForInput || step == HostStep::kRead) {
    doing = "cannot read";
  } else if (step == HostStep::kDeviceInformation || step == HostStep::kRawMode) {
    doing = "cannot use";
  } else if (step == HostStep::kRemove) {
    doing = "cannot remove";
  } else if (device == HandleKind::kCharacterDevice) {
    doing = "cannot write";
  } else {
    // A file that is not there, or whose directory is not, was to be made.
    const bool missing =
        failure == host::HostError::kFileNotFound || failure == host::HostError::kPathNotFound;
    doing = failure.creating || missing ? "cannot create" : "cannot replace";
  }
  const std::string_view host_file = failure.host_file.empty() ? file.host_path : failure.host_file;
  std::string explanation(doing);
  explanation += " '";
  explanation += file.given;
  explanation += '\'';
  if (!host_file.empty() && host_file != file.given) {
    explanation += " (";
    explanation += host_file;
    explanation += ')';
  }
  if (failure == host::HostError::kUntrusted && failure.as_root) explanation += " as root";
  explanation += ": ";
  explanation += failure.told();
  return explanation;
}

}  // namespace frame

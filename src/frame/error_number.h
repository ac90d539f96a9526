// The error numbers that the programs' fatal errors carry, and their fixed messages.
#ifndef FRAME_ERROR_NUMBER_H_
#define FRAME_ERROR_NUMBER_H_

#include <cstdint>
#include <string_view>

namespace frame {

enum class ErrorNumber : std::uint16_t {
  kNone = 0,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message of an error number, without line end; "Unprintable error" for a number that has
// no message.
std::string_view error_message(ErrorNumber number);

}  // namespace frame

#endif  // FRAME_ERROR_NUMBER_H_

/*
 * Turns an error number into the fixed text that the fatal report shows, through one switch over
 * the enumerators and a shared fallback behind it. The function keeps no state and returns views
 * of string literals, so a result stays valid for the whole run. Frame::write_fatal_report puts
 * the text in the report and, when an error carries no explanation, on the standard error line as
 * well.
 */
#include "frame/error_number.h"

namespace frame {

namespace {

// Shown for a number that has no row in the error table.
constexpr std::string_view kUnprintableError = "Unprintable error";

}  // namespace

std::string_view error_message(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::kIllegalFunctionCall:
      return "Illegal function call";
    case ErrorNumber::kOverflow:
      return "Overflow";
    case ErrorNumber::kOutOfMemory:
      return "Out of memory";
    case ErrorNumber::kSubscriptOutOfRange:
      return "Subscript out of range";
    case ErrorNumber::kTypeMismatch:
      return "Type mismatch";
    case ErrorNumber::kOutOfStringSpace:
      return "Out of string space";
    case ErrorNumber::kDeviceTimeout:
      return "Device timeout";
    case ErrorNumber::kDeviceFault:
      return "Device fault";
    case ErrorNumber::kOutOfPaper:
      return "Out of paper";
    case ErrorNumber::kBadFileNameOrNumber:
      return "Bad file name or number";
    case ErrorNumber::kFileNotFound:
      return "File not found";
    case ErrorNumber::kBadFileMode:
      return "Bad file mode";
    case ErrorNumber::kFileAlreadyOpen:
      return "File already open";
    case ErrorNumber::kDeviceIoError:
      return "Device I/O error";
    case ErrorNumber::kDiskFull:
      return "Disk full";
    case ErrorNumber::kInputPastEndOfFile:
      return "Input past end of file";
    case ErrorNumber::kBadFileName:
      return "Bad file name";
    case ErrorNumber::kTooManyFiles:
      return "Too many files";
    case ErrorNumber::kDeviceUnavailable:
      return "Device unavailable";
    case ErrorNumber::kPermissionDenied:
      return "Permission denied";
    case ErrorNumber::kDiskNotReady:
      return "Disk not ready";
    case ErrorNumber::kDiskMediaError:
      return "Disk-media error";
    case ErrorNumber::kPathFileAccessError:
      return "Path/File access error";
    case ErrorNumber::kPathNotFound:
      return "Path not found";
    // There is no default label, so a compiler that warns of unhandled enumerators can point to a
    // number added without its message.
    case ErrorNumber::kNone:
      break;
  }
  // Values outside the enumerators, such as a cast 200, land here too.
  return kUnprintableError;
}

}  // namespace frame

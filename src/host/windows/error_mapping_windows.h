// The one place where a Win32 error code becomes a host error class, in the same contexts as the
// errno mapping of the POSIX host.
#ifndef HOST_WINDOWS_ERROR_MAPPING_WINDOWS_H_
#define HOST_WINDOWS_ERROR_MAPPING_WINDOWS_H_

#include <cstdint>
#include <string>

#include "host/host_error.h"

namespace host {

// kNone for 0 (ERROR_SUCCESS); kOther for a code that the host cannot explain.
HostError host_error_from_win32(std::uint32_t error, FailureContext context);

// The system's message for the Win32 error `error` in the console's code page (the OEM code
// page where there is no console), without the full stop and line end that end it.
std::string win32_message(std::uint32_t error);

}  // namespace host

#endif  // HOST_WINDOWS_ERROR_MAPPING_WINDOWS_H_

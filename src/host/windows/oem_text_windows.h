// Text between the bytes of a program of the DOS family, which are in the console's OEM code
// page, and the wide strings of Win32.
#ifndef HOST_WINDOWS_OEM_TEXT_WINDOWS_H_
#define HOST_WINDOWS_OEM_TEXT_WINDOWS_H_

#include <string>
#include <string_view>

namespace host {

std::wstring wide_from_oem(std::string_view bytes);
// A character without an OEM form becomes the code page's default character.
std::string oem_from_wide(std::wstring_view wide);

}  // namespace host

#endif  // HOST_WINDOWS_OEM_TEXT_WINDOWS_H_

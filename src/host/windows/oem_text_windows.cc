/*
 * Converts text between the console's OEM code page and wide strings, calling each Win32
 * conversion twice: once without a buffer to learn the length, then again to fill a string of that
 * length.
 */
#include "host/windows/oem_text_windows.h"

#include <windows.h>

namespace host {

std::wstring wide_from_oem(std::string_view bytes) {
  // Win32 treats a source length of zero as an error.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

std::string oem_from_wide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace host

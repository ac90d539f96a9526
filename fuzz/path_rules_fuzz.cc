// Any byte string either becomes a host path that obeys the path rules or is refused with one
// of their errors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/short_name.h"
#include "textio/path_rules.h"

namespace {

using frame::ErrorNumber;

void require(bool condition) {
  if (!condition) std::abort();
}

// Each component between separators is in 8.3 form: a name of at most 8 bytes, at most one
// ".", an extension of at most 3 bytes, no lower-case letter and no forbidden byte.
void check_component(std::string_view component, bool last) {
  const std::size_t dot = component.find('.');
  const std::string_view name = component.substr(0, dot);
  require(name.size() <= 8);
  if (dot != std::string_view::npos) {
    const std::string_view extension = component.substr(dot + 1);
    require(!name.empty());
    require(extension.size() <= 3);
    require(extension.find('.') == std::string_view::npos);
  }
  for (const char byte : component) {
    require(!(byte >= 'a' && byte <= 'z'));
    require(!host::is_forbidden_name_byte(static_cast<unsigned char>(byte)));
    if (last) require(byte != '*' && byte != '?');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const textio::StartingPoint start{'C', [](char drive) -> std::optional<std::string> {
                                      if (drive == 'C') return std::string("GAME");
                                      return std::nullopt;
                                    }};
  const textio::HostPath result = textio::make_host_path(path, start);
  if (result.error != ErrorNumber::kNone) {
    require(result.error == ErrorNumber::kBadFileName ||
            result.error == ErrorNumber::kDeviceUnavailable);
    return 0;
  }
  const std::string& host_path = result.path;
  require(host_path.size() >= 3 && host_path.size() <= textio::kMaxHostPathBytes);
  require(host_path[1] == ':');
  require(host_path[2] == '\\' || host_path[2] == '/');
  std::size_t begin = 3;
  while (true) {
    std::size_t end = host_path.find_first_of("\\/", begin);
    const bool last = end == std::string::npos;
    if (last) end = host_path.size();
    check_component(std::string_view(host_path).substr(begin, end - begin), last);
    if (last) break;
    begin = end + 1;
  }
  return 0;
}

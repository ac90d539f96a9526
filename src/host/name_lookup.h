// Finding the POSIX entry that a component of a host path names: host names are upper-case 8.3
// names, the POSIX names beside them are any case and any length. The walk of a whole path on held
// directories is path_walk.h.
#ifndef HOST_NAME_LOOKUP_H_
#define HOST_NAME_LOOKUP_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The entry of `names` that `component` names, by the first rule that finds something: the exact
// name, its lower-case spelling, the one entry equal to it without regard to ASCII case, the one
// entry whose 8.3 form equals it. A rule that finds several entries decides that there is none.
// Temporary files of a replacement are never found.
std::optional<std::string> find_entry(const std::vector<std::string>& names,
                                      std::string_view component);

// The devices that a DOS name means wherever it stands: NUL, which takes every write and reads
// nothing, and CON, the console.
enum class DosDevice { kNone, kNull, kConsole };

// The device that a last component names whatever directory holds it: NUL or CON as its name
// part (before any "."), in any case.
DosDevice device_named(std::string_view component);

}  // namespace host

#endif  // HOST_NAME_LOOKUP_H_

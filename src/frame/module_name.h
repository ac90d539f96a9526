// The 8-byte module names of the three programs, padded on the right with blanks, as their
// fatal reports show them.
#ifndef FRAME_MODULE_NAME_H_
#define FRAME_MODULE_NAME_H_

#include <string_view>

namespace frame {

inline constexpr std::string_view kGtbullModuleName = "GTBULL  ";
inline constexpr std::string_view kMaintModuleName = "MAINT   ";
inline constexpr std::string_view kGtinitModuleName = "GTINIT  ";

}  // namespace frame

#endif  // FRAME_MODULE_NAME_H_

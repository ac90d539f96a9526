// Player names as the bulletins show them. Names come from outside, and both bulletins are
// read on terminals: a name must neither drive the viewer's terminal (ESC) nor break the
// bulletin's lines (CR, LF).
#ifndef BULLETIN_SHOWN_NAME_H_
#define BULLETIN_SHOWN_NAME_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace bulletin {

// The width of the name column; longer names lose their last bytes.
inline constexpr std::size_t kNameColumns = 22;

// The name's first kNameColumns bytes, with every byte below 20h and the byte 7Fh written as
// "?", one byte for one so that the columns stay. Bytes 80h to FFh pass unchanged.
std::string shown_name(std::string_view name);

}  // namespace bulletin

#endif  // BULLETIN_SHOWN_NAME_H_

// The command tail as the programs see it, shaped from the text that the host passes after the
// program name.
#ifndef FRAME_COMMAND_TAIL_H_
#define FRAME_COMMAND_TAIL_H_

#include <string>
#include <string_view>

namespace frame {

// Skips leading blanks (20h only; a tab is an ordinary byte), cuts at the first CR or NUL and
// upper-cases a to z; every other byte, 80h to FFh included, and trailing blanks stay.
std::string shape_command_tail(std::string_view raw);

// The same without the upper-casing: the tail as it was typed, for the operator's eyes.
std::string typed_command_tail(std::string_view raw);

}  // namespace frame

#endif  // FRAME_COMMAND_TAIL_H_

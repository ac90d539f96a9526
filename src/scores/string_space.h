// The store for the strings that a run holds. It is bounded, so that no roster file, however
// large, can exhaust the machine: past the bound the run ends with "Out of string space".
#ifndef SCORES_STRING_SPACE_H_
#define SCORES_STRING_SPACE_H_

#include <cstddef>

namespace frame {
class Frame;
}

namespace scores {

// 64 MiB of field bytes.
inline constexpr std::size_t kStringSpaceBytes = std::size_t{64} << 20;

// What holding one string costs beside its bytes: its place in the roster (the string object and
// its score). Without it a roster of millions of empty names would be free, and unbounded.
inline constexpr std::size_t kHeldStringCost = 32;

class StringSpace {
 public:
  StringSpace(frame::Frame& frame, std::size_t capacity = kStringSpaceBytes)
      : frame_(frame), free_(capacity) {}

  // Takes room for one more string of `bytes` bytes, or ends the run with 14 "Out of string
  // space" when too little is left.
  void hold(std::size_t bytes);

 private:
  frame::Frame& frame_;
  std::size_t free_;
};

}  // namespace scores

#endif  // SCORES_STRING_SPACE_H_

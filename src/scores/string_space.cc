/*
 * Charges each held string to a fixed budget, testing before subtracting so that the unsigned
 * remainder cannot wrap.
 */
#include "scores/string_space.h"

#include "frame/frame.h"

namespace scores {

void StringSpace::hold(std::size_t bytes) {
  const std::size_t cost = bytes + kHeldStringCost;
  if (cost > free_) frame_.fatal(frame::ErrorNumber::kOutOfStringSpace);
  free_ -= cost;
}

}  // namespace scores

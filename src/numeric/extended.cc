#include "numeric/extended.h"

namespace numeric {

Extended extended_from_double(double magnitude) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude) & ~(std::uint64_t{1} << 63);
  const auto biased = static_cast<std::int32_t>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) {
    Extended value = extended_from_integer(fraction);
    if (value.significand != 0) value.exponent -= 1074;
    return value;
  }
  return {(fraction | (std::uint64_t{1} << 52)) << 11, biased - 1075 - 11};
}

}  // namespace numeric

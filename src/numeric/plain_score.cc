#include "numeric/plain_score.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace numeric {

void CeilingDigits::set(double bound) {
  constexpr std::uint64_t kNone = 0;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  constexpr double kLargest = 9999999;  // of seven digits
  // `value`, below 10^7, as seven digits in order (digits_in_order); the last d bytes are its
  // d-digit form, leading zeros too, when it has at most d digits.
  const auto text = [](std::uint64_t value) {
    std::uint64_t bytes = 0;
    for (std::size_t place = 0; place < kPlainScoreDigits; ++place) {
      bytes |= ('0' + value % 10) << (8 * place);
      value /= 10;
    }
    return bytes;
  };
  bound_ = bound;
  for (const bool fraction : {false, true}) {
    // The ceiling of a whole part w is w, w + 2 with a point; of a negative one -w, 1 - w with a
    // point. So the largest whole part of a positive score that passes is floor(bound), less 2
    // with a point, and the least of a negative one ceil(-bound), 1 more with a point: integers
    // all, computed without rounding.
    const double largest_whole = std::floor(bound) - (fraction ? 2 : 0);
    const double least_negated = std::ceil(-bound) + (fraction ? 1 : 0);
    const bool none_positive = std::isnan(bound) || !(largest_whole >= 0);
    const bool none_negative = std::isnan(bound) || least_negated > kLargest;
    const std::uint64_t largest_text =
        none_positive ? 0 : text(static_cast<std::uint64_t>(std::min(largest_whole, kLargest)));
    const std::uint64_t least_text =
        none_negative || !(least_negated > 0) ? 0 : text(static_cast<std::uint64_t>(least_negated));
    double largest = 0;  // of the digits counted
    for (std::size_t digits = 1; digits <= kPlainScoreDigits; ++digits) {
      largest = largest * 10 + 9;
      const std::uint64_t last_digits = (std::uint64_t{1} << (8 * digits)) - 1;
      std::uint64_t& positive = highest_[index(false, fraction, digits)];
      std::uint64_t& negative = highest_[index(true, fraction, digits)];
      if (none_positive) {
        positive = kNone;
      } else if (largest_whole >= largest) {
        positive = kAll;
      } else {
        positive = largest_text & last_digits;
      }
      if (none_negative || least_negated > largest) {
        negative = kNone;
      } else if (!(least_negated > 0)) {
        negative = kAll;
      } else {
        negative = ~(least_text & last_digits);
      }
    }
  }
}

}  // namespace numeric

#include "host/extended.h"

namespace host {
namespace {

// An IEEE binary interchange format, as the rounding needs to know it.
struct BinaryFormat {
  int significand_bits;    // the hidden bit included: 53 or 24
  int lowest_exponent;     // the exponent of the lowest bit of the smallest subnormal
  std::uint64_t infinity;  // the bits of +infinity
};

constexpr BinaryFormat kDouble{53, -1074, 0x7FF0000000000000};
constexpr BinaryFormat kSingle{24, -149, 0x7F800000};

// The bits of the value rounded once, to nearest, ties to even, into the format; nullopt when
// that rounding reaches the format's infinity.
std::optional<std::uint64_t> round_to_format(Extended value, const BinaryFormat& format) {
  if (value.significand == 0) return 0;
  const std::int64_t top = std::int64_t{value.exponent} + 63;
  std::int64_t lowest = top - (format.significand_bits - 1);
  if (lowest < format.lowest_exponent) lowest = format.lowest_exponent;  // subnormal
  const std::int64_t shift = lowest - value.exponent;  // at least 11 (double), 40 (single)
  std::uint64_t kept;
  if (shift > 64) {
    return 0;  // below half the smallest subnormal
  } else if (shift == 64) {
    // Only the round bit can reach the smallest subnormal; a tie goes to the even 0.
    kept = value.significand > (std::uint64_t{1} << 63) ? 1 : 0;
  } else {
    kept = value.significand >> shift;
    const std::uint64_t rest = value.significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  }
  // A carry into the next binade (or from the subnormals into the normals) moves into the
  // exponent field by itself: the field sits right above the stored significand.
  const std::uint64_t bits = (static_cast<std::uint64_t>(lowest - format.lowest_exponent)
                              << (format.significand_bits - 1)) +
                             kept;
  if (bits >= format.infinity) return std::nullopt;
  return bits;
}

}  // namespace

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

std::optional<double> round_to_double(Extended value) {
  const std::optional<std::uint64_t> bits = round_to_format(value, kDouble);
  if (!bits) return std::nullopt;
  return std::bit_cast<double>(*bits);
}

std::optional<float> round_to_single(Extended value) {
  const std::optional<std::uint64_t> bits = round_to_format(value, kSingle);
  if (!bits) return std::nullopt;
  return std::bit_cast<float>(static_cast<std::uint32_t>(*bits));
}

}  // namespace host

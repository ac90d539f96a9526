// The platform's 80-bit extended floating point (64-bit significand, round to nearest, ties to
// even), carried out in integers so that every processor gives the same bits: the number reader
// and the number text forms depend on each rounding of it.
#ifndef NUMERIC_EXTENDED_H_
#define NUMERIC_EXTENDED_H_

#include <bit>
#include <cstdint>
#include <optional>

#include "numeric/ieee_bits.h"

namespace numeric {

__extension__ typedef unsigned __int128 Uint128;

// A nonnegative value significand × 2^exponent. Every value made by the functions below is
// normalized: the significand has its top bit set, or it is 0 (the value zero). The exponent is
// wide enough for every product the number code forms, far beyond the extended format's range.
struct Extended {
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;

  friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

// The integer `value`, exactly.
constexpr Extended extended_from_integer(std::uint64_t value) {
  if (value == 0) return {};
  const int shift = std::countl_zero(value);
  return {value << shift, -shift};
}

// The product a × b rounded to a 64-bit significand, to nearest, ties to even.
constexpr Extended multiply(Extended a, Extended b) {
  if (a.significand == 0 || b.significand == 0) return {};
  Uint128 product = Uint128{a.significand} * b.significand;
  // Both significands are at least 2^63, so the product has 127 or 128 bits; shifted to 128, its
  // upper half is the kept significand and its lower half what rounding decides on. Computed
  // rather than branched on: which way a product goes is as good as random.
  const auto top = static_cast<int>(product >> 127);
  product <<= 1 - top;
  std::uint64_t kept = static_cast<std::uint64_t>(product >> 64);
  const auto rest = static_cast<std::uint64_t>(product);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  std::int32_t exponent = a.exponent + b.exponent + 63 + top;
  const bool round_up = (rest > kHalf) | ((rest == kHalf) & ((kept & 1) != 0));
  kept += round_up ? 1 : 0;
  if (kept == 0) {  // carried out of the top bit: 2^64
    kept = kHalf;
    ++exponent;
  }
  return {kept, exponent};
}

// The magnitude of a finite double, exactly (a subnormal double is normalized here).
Extended extended_from_double(double magnitude);

// The value rounded to nearest, ties to even, to a double with gradual underflow (values too
// small become subnormal or 0); empty when the magnitude is at least 2^1024 - 2^970, the
// midpoint between the largest double and 2^1024.
inline std::optional<double> round_to_double(Extended value);

// The same for a single: empty when the magnitude is at least 2^128 - 2^103.
inline std::optional<float> round_to_single(Extended value);

// Defined here so that the number reader, which rounds once per number, can inline it.
namespace extended_detail {

// The bits of the value rounded once, to nearest, ties to even, into the format of Float; nullopt
// when that rounding reaches the format's infinity.
template <typename Float>
inline std::optional<std::uint64_t> round_to_format(Extended value) {
  using Format = IeeeBits<Float>;
  if (value.significand == 0) return 0;
  const std::int64_t top = std::int64_t{value.exponent} + 63;
  std::int64_t lowest = top - (Format::kSignificandBits - 1);
  if (lowest < Format::kLowestExponent) lowest = Format::kLowestExponent;  // subnormal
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
    kept += (rest > half) | ((rest == half) & ((kept & 1) != 0)) ? 1 : 0;
  }
  // A carry into the next binade (or from the subnormals into the normals) moves into the
  // exponent field by itself: the field sits right above the stored significand.
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(lowest - Format::kLowestExponent) << Format::kFractionBits) +
      kept;
  if (bits >= Format::kInfinity) return std::nullopt;
  return bits;
}

}  // namespace extended_detail

inline std::optional<double> round_to_double(Extended value) {
  const std::optional<std::uint64_t> bits = extended_detail::round_to_format<double>(value);
  if (!bits) return std::nullopt;
  return std::bit_cast<double>(*bits);
}

inline std::optional<float> round_to_single(Extended value) {
  const std::optional<std::uint64_t> bits = extended_detail::round_to_format<float>(value);
  if (!bits) return std::nullopt;
  return std::bit_cast<float>(static_cast<std::uint32_t>(*bits));
}

}  // namespace numeric

#endif  // NUMERIC_EXTENDED_H_

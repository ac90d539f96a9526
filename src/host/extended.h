// The platform's 80-bit extended floating point (64-bit significand, round to nearest, ties to
// even), carried out in integers so that every processor gives the same bits: the number reader
// and the number text forms depend on each rounding of it.
#ifndef HOST_EXTENDED_H_
#define HOST_EXTENDED_H_

#include <bit>
#include <cstdint>
#include <optional>

namespace host {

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
  const Uint128 product = Uint128{a.significand} * b.significand;
  // Both significands are at least 2^63, so the product has 127 or 128 bits.
  const int shift = (product >> 127) != 0 ? 64 : 63;
  std::uint64_t kept = static_cast<std::uint64_t>(product >> shift);
  const Uint128 rest = product & ((Uint128{1} << shift) - 1);
  const Uint128 half = Uint128{1} << (shift - 1);
  std::int32_t exponent = a.exponent + b.exponent + shift;
  if (rest > half || (rest == half && (kept & 1) != 0)) {
    ++kept;
    if (kept == 0) {  // carried out of the top bit: 2^64
      kept = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {kept, exponent};
}

// The magnitude of a finite double, exactly (a subnormal double is normalized here).
Extended extended_from_double(double magnitude);

// The value rounded to nearest, ties to even, to a double with gradual underflow (values too
// small become subnormal or 0); empty when the magnitude is at least 2^1024 - 2^970, the
// midpoint between the largest double and 2^1024.
std::optional<double> round_to_double(Extended value);

// The same for a single: empty when the magnitude is at least 2^128 - 2^103.
std::optional<float> round_to_single(Extended value);

}  // namespace host

#endif  // HOST_EXTENDED_H_

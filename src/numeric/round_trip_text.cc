#include "numeric/round_trip_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "numeric/ieee_bits.h"
#include "numeric/powers_of_ten.h"

namespace numeric {
namespace {

// A natural number in 32-bit limbs, least significant first, for exact arithmetic on a single's
// bits. The largest it holds is below 2^240: the digits of a text times 2^203 (half a double's
// last place at the smallest subnormal's bound is 2^-203), or a bound times 10^53.
class Natural {
 public:
  explicit Natural(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = limbs_[1] != 0 ? 2 : limbs_[0] != 0 ? 1 : 0;
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[index(i)]} * factor + carry;
      limbs_[index(i)] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[index(size_++)] = static_cast<std::uint32_t>(carry);
  }

  void multiply_by_power_of_two(int exponent) {
    if (size_ == 0) return;
    const int whole = exponent / 32;
    const int bits = exponent % 32;
    if (bits != 0) {
      std::uint32_t carry = 0;
      for (int i = 0; i < size_; ++i) {
        const std::uint32_t limb = limbs_[index(i)];
        limbs_[index(i)] = (limb << bits) | carry;
        carry = limb >> (32 - bits);
      }
      if (carry != 0) limbs_[index(size_++)] = carry;
    }
    if (whole != 0) {
      for (int i = size_ - 1; i >= 0; --i) limbs_[index(i + whole)] = limbs_[index(i)];
      for (int i = 0; i < whole; ++i) limbs_[index(i)] = 0;
      size_ += whole;
    }
  }

  void multiply_by_power_of_ten(int exponent) {
    constexpr int kStep = 9;  // 10^9 is the largest power of ten in a limb
    for (; exponent >= kStep; exponent -= kStep) {
      multiply(static_cast<std::uint32_t>(exact_power_of_ten(kStep)));
    }
    if (exponent > 0) multiply(static_cast<std::uint32_t>(exact_power_of_ten(exponent)));
  }

  void add(const Natural& other) {
    std::uint64_t carry = 0;
    const int size = std::max(size_, other.size_);
    for (int i = 0; i < size; ++i) {
      const std::uint64_t sum = std::uint64_t{limb(i)} + std::uint64_t{other.limb(i)} + carry;
      limbs_[index(i)] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    size_ = size;
    if (carry != 0) limbs_[index(size_++)] = static_cast<std::uint32_t>(carry);
  }

  // For `other` at most this number.
  void subtract(const Natural& other) {
    std::uint32_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t taken = std::uint64_t{other.limb(i)} + borrow;
      borrow = taken > limbs_[index(i)] ? 1 : 0;
      limbs_[index(i)] = static_cast<std::uint32_t>(limbs_[index(i)] - taken);
    }
    while (size_ > 0 && limbs_[index(size_ - 1)] == 0) --size_;
  }

  // Negative, zero or positive as `a` is below, equal to or above `b`.
  friend int compare(const Natural& a, const Natural& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limb(i) != b.limb(i)) return a.limb(i) < b.limb(i) ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr int kLimbs = 8;

  static std::size_t index(int i) { return static_cast<std::size_t>(i); }
  std::uint32_t limb(int i) const { return i < size_ ? limbs_[index(i)] : 0; }

  std::array<std::uint32_t, kLimbs> limbs_{};
  int size_ = 0;
};

// The single's value and the bounds of the values that a reader rounds to it, each an integer
// times 2^exponent.
struct Interval {
  std::uint64_t low;
  std::uint64_t value;
  std::uint64_t high;
  int exponent;
  bool bounds_included;  // a bound, halfway to a neighbour, rounds to the even significand
};

Interval interval_of(const IeeeBits<float>& bits) {
  const std::uint64_t significand = bits.significand();
  // Below a power of two the neighbour is half as far, except above the subnormals.
  const bool nearer_below = bits.fraction() == 0 && bits.biased_exponent() > 1;
  return Interval{4 * significand - (nearer_below ? 1 : 2), 4 * significand, 4 * significand + 2,
                  bits.exponent() - 2, significand % 2 == 0};
}

// The decimal d1.d2…dn × 10^exponent; `digits` is d1…dn as one integer, d1 not 0.
struct Decimal {
  std::uint64_t digits;
  int count;
  int exponent;
};

// Negative, zero or positive as the decimal is below, equal to or above
// `scaled` × 2^binary_exponent.
int compare(const Decimal& decimal, std::uint64_t scaled, int binary_exponent) {
  Natural left(decimal.digits);
  Natural right(scaled);
  const int decimal_exponent = decimal.exponent - (decimal.count - 1);
  if (decimal_exponent >= 0) {
    left.multiply_by_power_of_ten(decimal_exponent);
  } else {
    right.multiply_by_power_of_ten(-decimal_exponent);
  }
  if (binary_exponent >= 0) {
    right.multiply_by_power_of_two(binary_exponent);
  } else {
    left.multiply_by_power_of_two(-binary_exponent);
  }
  return compare(left, right);
}

bool reads_back_as_single(const Interval& interval, const Decimal& decimal) {
  const int from_low = compare(decimal, interval.low, interval.exponent);
  const int to_high = compare(decimal, interval.high, interval.exponent);
  return interval.bounds_included ? from_low >= 0 && to_high <= 0 : from_low > 0 && to_high < 0;
}

// Whether a decimal within the interval, read as a double, lands on one of its bounds, which then
// rounds to the neighbour. A bound has at most 27 significant bits, so it is a double, and the
// doubles beside it have odd significands: a decimal up to half a double's last place from the
// bound, that half included, reads as the bound.
bool reads_as_neighbours_bound(const Interval& interval, const Decimal& decimal) {
  if (interval.bounds_included) return false;
  for (const std::uint64_t bound : {interval.low, interval.high}) {
    // The bound as a 54-bit integer, in units of half a double's last place there.
    const int shift = 54 - static_cast<int>(std::bit_width(bound));
    const std::uint64_t scaled = bound << shift;
    const int unit = interval.exponent - shift;
    if (compare(decimal, scaled - 1, unit) >= 0 && compare(decimal, scaled + 1, unit) <= 0) {
      return true;
    }
  }
  return false;
}

// The value and the interval's half-widths over a common denominator as digits are drawn from
// them, most significant first: each step multiplies the remainder by ten and takes the next
// digit out of it.
class DigitSource {
 public:
  explicit DigitSource(const Interval& interval)
      : remainder_(interval.value),
        denominator_(1),
        below_(interval.value - interval.low),
        above_(interval.high - interval.value) {
    if (interval.exponent >= 0) {
      for (Natural* n : {&remainder_, &below_, &above_}) {
        n->multiply_by_power_of_two(interval.exponent);
      }
    } else {
      denominator_.multiply_by_power_of_two(-interval.exponent);
    }
    // 10^(exponent_ - 1) <= value < 10^exponent_ once an estimate from the binary magnitude,
    // never above that exponent and at most three below it, is raised.
    const int binary_magnitude =
        interval.exponent + static_cast<int>(std::bit_width(interval.value)) - 1;
    constexpr int kLog10Of2Times2To18 = 78913;
    exponent_ = (binary_magnitude * kLog10Of2Times2To18) >> 18;
    if (exponent_ >= 0) {
      denominator_.multiply_by_power_of_ten(exponent_);
    } else {
      for (Natural* n : {&remainder_, &below_, &above_}) {
        n->multiply_by_power_of_ten(-exponent_);
      }
    }
    while (compare(remainder_, denominator_) >= 0) {
      denominator_.multiply(10);
      ++exponent_;
    }
  }

  // The exponent of ten of the first digit.
  int first_exponent() const { return exponent_ - 1; }

  int next_digit() {
    for (Natural* n : {&remainder_, &below_, &above_}) n->multiply(10);
    int digit = 0;
    while (compare(remainder_, denominator_) >= 0) {
      remainder_.subtract(denominator_);
      ++digit;
    }
    return digit;
  }

  // Negative, zero or positive as what is left of the value is below, at or above half a unit
  // of the last digit.
  int compare_rest_with_half() const {
    Natural twice = remainder_;
    twice.multiply(2);
    return compare(twice, denominator_);
  }

  // Whether the digits so far, as they stand, and raised by one in the last, lie within the
  // interval.
  bool low_within(bool bounds_included) const {
    const int c = compare(remainder_, below_);
    return bounds_included ? c <= 0 : c < 0;
  }
  bool high_within(bool bounds_included) const {
    Natural sum = remainder_;
    sum.add(above_);
    const int c = compare(sum, denominator_);
    return bounds_included ? c >= 0 : c > 0;
  }

 private:
  Natural remainder_;
  Natural denominator_;
  Natural below_;
  Natural above_;
  int exponent_ = 0;
};

// Raises the last digit by one, a carry out of d1 moving the exponent, then drops trailing zeros.
Decimal raised(Decimal decimal) {
  ++decimal.digits;
  if (decimal.digits == exact_power_of_ten(decimal.count)) {
    decimal.digits /= 10;
    ++decimal.exponent;
  }
  return decimal;
}

Decimal without_trailing_zeros(Decimal decimal) {
  while (decimal.count > 1 && decimal.digits % 10 == 0) {
    decimal.digits /= 10;
    --decimal.count;
  }
  return decimal;
}

// The fewest digits within the interval, the nearer candidate where two are (the even one on a
// tie), by Steele and White's free-format digit generation.
Decimal shortest_digits(const Interval& interval) {
  DigitSource source(interval);
  Decimal decimal{0, 0, source.first_exponent()};
  for (;;) {
    decimal.digits = decimal.digits * 10 + static_cast<std::uint64_t>(source.next_digit());
    ++decimal.count;
    const bool low = source.low_within(interval.bounds_included);
    const bool high = source.high_within(interval.bounds_included);
    if (!low && !high) continue;
    bool raise = high;
    if (low && high) {
      const int c = source.compare_rest_with_half();
      raise = c > 0 || (c == 0 && decimal.digits % 2 != 0);
    }
    return without_trailing_zeros(raise ? raised(decimal) : decimal);
  }
}

// The value rounded to `count` significant digits, ties to even.
Decimal rounded_digits(const Interval& interval, int count) {
  DigitSource source(interval);
  Decimal decimal{0, count, source.first_exponent()};
  for (int i = 0; i < count; ++i) {
    decimal.digits = decimal.digits * 10 + static_cast<std::uint64_t>(source.next_digit());
  }
  const int c = source.compare_rest_with_half();
  const bool raise = c > 0 || (c == 0 && decimal.digits % 2 != 0);
  return without_trailing_zeros(raise ? raised(decimal) : decimal);
}

char* put_digits(char* out, std::uint64_t digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  return out + count;
}

char* put_zeros(char* out, int count) { return std::fill_n(out, std::max(count, 0), '0'); }

char* put_scientific(char* out, const Decimal& decimal) {
  const std::uint64_t rest = decimal.digits % exact_power_of_ten(decimal.count - 1);
  out = put_digits(out, decimal.digits / exact_power_of_ten(decimal.count - 1), 1);
  if (decimal.count > 1) {
    *out++ = '.';
    out = put_digits(out, rest, decimal.count - 1);
  }
  *out++ = 'e';
  *out++ = decimal.exponent < 0 ? '-' : '+';
  return put_digits(
      out, static_cast<std::uint64_t>(decimal.exponent < 0 ? -decimal.exponent : decimal.exponent),
      2);
}

// The decimal without an exponent: whole digits padded with zeros, or a point among or before
// them.
char* put_fixed(char* out, const Decimal& decimal) {
  const int whole_digits = decimal.exponent + 1;
  if (whole_digits <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = put_zeros(out, -whole_digits);
    return put_digits(out, decimal.digits, decimal.count);
  }
  if (decimal.count <= whole_digits) {
    out = put_digits(out, decimal.digits, decimal.count);
    return put_zeros(out, whole_digits - decimal.count);
  }
  const std::uint64_t fraction_scale = exact_power_of_ten(decimal.count - whole_digits);
  out = put_digits(out, decimal.digits / fraction_scale, whole_digits);
  *out++ = '.';
  return put_digits(out, decimal.digits % fraction_scale, decimal.count - whole_digits);
}

int digit_count(std::uint64_t value) {
  int count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

// The shortest digits laid out in the shorter notation; a whole number in full.
char* put_shortest(char* out, const IeeeBits<float>& bits, const Decimal& decimal) {
  const int exponent_digits = 2;  // a single's exponents of ten are from -45 to 38
  const int scientific_length = decimal.count + (decimal.count > 1 ? 1 : 0) + 2 + exponent_digits;
  const bool whole = decimal.count <= decimal.exponent + 1;
  const int fixed_length = decimal.exponent < 0 ? decimal.count + 1 - decimal.exponent
                           : whole              ? decimal.exponent + 1
                                                : decimal.count + 1;
  if (fixed_length > scientific_length) return put_scientific(out, decimal);
  if (!whole) return put_fixed(out, decimal);
  // Digits that end left of the point lie within a half-width of at most a quarter below 2^23,
  // so they name a whole value only where the single is that whole number; above 2^23 every
  // single is whole. It has at most 14 digits here.
  const int exponent = bits.exponent();
  const std::uint64_t significand = bits.significand();
  const std::uint64_t value = exponent >= 0 ? significand << exponent : significand >> -exponent;
  return put_digits(out, value, digit_count(value));
}

// As "%.<precision>g" lays out the rounded digits.
char* put_general(char* out, int precision, const Decimal& decimal) {
  if (decimal.exponent < precision && decimal.exponent >= -4) return put_fixed(out, decimal);
  return put_scientific(out, decimal);
}

}  // namespace

std::string_view format_round_trip_text(float value, RoundTripTextBuffer& buffer) {
  const IeeeBits<float> bits(value);
  char* const start = buffer.data();
  char* out = start;
  if (bits.sign()) *out++ = '-';
  if (bits.biased_exponent() == 0xFF) {
    constexpr std::string_view kInfinity = "inf";
    constexpr std::string_view kNan = "nan";
    const std::string_view word = bits.fraction() == 0 ? kInfinity : kNan;
    out = std::copy(word.begin(), word.end(), out);
  } else if (bits.magnitude_bits() == 0) {
    *out++ = '0';
  } else {
    const Interval interval = interval_of(bits);
    const Decimal shortest = shortest_digits(interval);
    if (!reads_as_neighbours_bound(interval, shortest)) {
      out = put_shortest(out, bits, shortest);
    } else {
      constexpr int kEnoughDigits = 9;  // nine digits tell every single apart
      int precision = 8;
      Decimal decimal = rounded_digits(interval, precision);
      while (precision < kEnoughDigits && (!reads_back_as_single(interval, decimal) ||
                                           reads_as_neighbours_bound(interval, decimal))) {
        decimal = rounded_digits(interval, ++precision);
      }
      out = put_general(out, precision, decimal);
    }
  }
  return std::string_view(start, static_cast<std::size_t>(out - start));
}

}  // namespace numeric

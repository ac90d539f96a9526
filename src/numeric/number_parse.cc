#include "numeric/number_parse.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "numeric/digit_words.h"
#include "numeric/extended.h"
#include "numeric/powers_of_ten.h"

namespace numeric {
namespace {

// How many bytes of a number are examined, counted from its first byte (its sign, digit or
// point; in the radix form the first byte after the ampersand and its letter). Ignored bytes
// count too; a type mark beyond the limit is not seen.
constexpr std::size_t kExaminedBytes = 255;

// The significant digits a decimal mantissa keeps; later digits are dropped without rounding
// but still move the point.
constexpr int kKeptDigits = 18;

// The decimal exponent of the kept digits is held within these bounds: beyond them every value
// is 0 or an overflow alike, and they keep the stored factors to three octal positions.
constexpr int kLowestDecimalExponent = -346;
constexpr int kHighestDecimalExponent = 314;

// Exponent digits beyond this add nothing: the decimal exponent is clamped anyway.
constexpr int kExponentSaturation = 100'000;

// The bytes the decimal form passes over wherever they stand.
bool is_ignored(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

// The examined part of a number, read one byte at a time.
class Cursor {
 public:
  Cursor(std::string_view text, std::size_t start) : text_(text.substr(start, kExaminedBytes)) {}

  // The next byte, or 0 (never a byte of the syntax) at the end of the examined part.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void take() { ++at_; }

  // When the next eight bytes are all decimal digits: takes them and returns their value. A run
  // of digits is read eight at a time, as one 64-bit word.
  std::optional<std::uint32_t> take_eight_digits() {
    if (text_.size() - at_ < 8) return std::nullopt;
    const std::uint64_t word = text_word(text_.data() + at_);
    if (leading_digits(word) != 8) return std::nullopt;
    at_ += 8;
    return digits_value(word, 8);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// What the mark after a number allows.
enum class Mark { kNone, kAny, kInteger, kLong };

Mark read_mark(char byte) {
  switch (byte) {
    case '!':
    case '#':
      return Mark::kAny;
    case '%':
      return Mark::kInteger;
    case '&':
      return Mark::kLong;
    default:
      return Mark::kNone;
  }
}

// Whether a number that is whole, with neither point nor exponent, fits its mark's range.
bool fits_mark(Mark mark, double value) {
  switch (mark) {
    case Mark::kInteger:
      return value >= -32768.0 && value <= 32767.0;
    case Mark::kLong:
      return value >= -2147483648.0 && value <= 2147483647.0;
    default:
      return true;
  }
}

ParsedDouble fault(NumberFault why) { return {0.0, why}; }

// The double read, as a single.
ParsedSingle single_of(const ParsedDouble& parsed) {
  if (parsed.fault != NumberFault::kNone) return {0.0F, parsed.fault};
  // Converting a double to a single is the same rounding on every IEEE 754 machine: to nearest,
  // ties to even, with gradual underflow, and an infinity from 2^128 - 2^103 up.
  const float rounded = static_cast<float>(parsed.value);
  if (std::isinf(rounded)) return {0.0F, NumberFault::kOverflow};
  return {rounded, NumberFault::kNone};
}

constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
constexpr int kLargestShift = 18;

// The whole numbers below 2^53 with `shift` zeros after their digits, as limits on the digits.
constexpr std::array<std::uint64_t, kLargestShift + 1> kWholeLimits = [] {
  std::array<std::uint64_t, kLargestShift + 1> limits{};
  for (int shift = 0; shift <= kLargestShift; ++shift) {
    limits[static_cast<std::size_t>(shift)] = kExactLimit / exact_power_of_ten(shift);
  }
  return limits;
}();

// The value of `kept` x 10^`shift` when it is a whole number below 2^53, which a double holds
// exactly. The extended products come within 2^-61 of such a value, far closer than half the
// spacing of doubles around it, so their rounding gives exactly this value: it needs no products.
// Most numbers in the data files are such scores.
bool exact_whole_value(std::uint64_t kept, int shift, double& value) {
  if (shift >= 0) {
    if (shift > kLargestShift || kept >= kWholeLimits[static_cast<std::size_t>(shift)]) {
      return false;
    }
    value = static_cast<double>(kept * exact_power_of_ten(shift));
    return true;
  }
  if (shift < -kLargestShift) return false;
  for (int zero = shift; zero < 0; ++zero) {  // a digit after the point must be 0
    if (kept % 10 != 0) return false;
    kept /= 10;
  }
  if (kept >= kExactLimit) return false;
  value = static_cast<double>(kept);
  return true;
}

// The divisors of the scores with one to three decimals, 10^1 to 10^3, exact in a double.
constexpr double kDecimalDivisors[] = {10.0, 100.0, 1000.0};

// The value of `kept` x 10^`shift` when it is a score with one to three decimals: x = W / 10^k,
// W = `kept` below 2^53 and k = -`shift` from 1 to 3. Its double is the one that IEEE division
// rounded to nearest gives, W and 10^k being exact, and the extended products round to it too:
// - x is no midpoint between two doubles (were x = (W / 5^k) / 2^k dyadic, it would have at most
//   53 significant bits) and lies more than 2^-61 x away from each. With 2^e <= x < 2^(e+1) the
//   midpoints there are odd multiples M of 2^(e-53); W - M 10^k is a nonzero multiple of
//   2^(e-53+k), as e - 53 + k <= 0 for x < 2^53 / 10^k, so |x - M| >= 2^(e-53) / 5^k. The
//   midpoints beyond 2^e and 2^(e+1) lie further still.
// - The products come within 2^-61.9 x: N, the digits padded to 18, is exact, and the decimal
//   exponent, -3 to -20, has two octal digits, so at most two stored reciprocals and two
//   products, each within 2^-64 relative (a zero digit multiplies by exactly 1).
// So the products lie on the side of every midpoint that x is on and round to the double nearest
// x. Where doubles are computed wider (the x87 without rounding to 53 bits) the division would
// round twice: the lane is left to processors that round each operation on doubles once.
bool few_decimals_value(std::uint64_t kept, int shift, double& value) {
  if constexpr (FLT_EVAL_METHOD != 0) return false;
  if (shift < -3 || shift >= 0 || kept >= kExactLimit) return false;
  value = static_cast<double>(kept) / kDecimalDivisors[-shift - 1];
  return true;
}

// The magnitude of the `digits` significant digits `kept` (at most kKeptDigits, the first not 0)
// whose point stands `point` places after the first, when it is no score with a few decimals
// (few_decimals_value); false on an overflow.
bool decimal_magnitude(std::uint64_t kept, int digits, int point, double& magnitude) {
  if (exact_whole_value(kept, point - digits, magnitude)) return true;
  const std::uint64_t mantissa = kept * exact_power_of_ten(kKeptDigits - digits);
  int decimal_exponent = point - kKeptDigits;
  if (decimal_exponent < kLowestDecimalExponent) decimal_exponent = kLowestDecimalExponent;
  if (decimal_exponent > kHighestDecimalExponent) decimal_exponent = kHighestDecimalExponent;
  const std::optional<double> rounded =
      round_to_double(scale_by_power_of_ten(extended_from_integer(mantissa), decimal_exponent));
  if (!rounded) return false;
  magnitude = *rounded;
  return true;
}

// The bytes after which the plain forms end but the decimal form may read on: a point, an
// ignored byte, an exponent letter or a type mark.
constexpr std::array<bool, 256> kReadsOn = [] {
  std::array<bool, 256> set{};
  for (const char byte : std::string_view(". \t\n\rEeDd!#%&")) {
    set[static_cast<unsigned char>(byte)] = true;
  }
  return set;
}();

// The number of decimal digits of a value above 0.
int decimal_digits(std::uint64_t value) {
  const int estimate = ((64 - std::countl_zero(value)) * 1233) >> 12;  // 1233 / 4096: log10(2)
  return estimate + (value >= exact_power_of_ten(estimate) ? 1 : 0);
}

// Reads a run of decimal digits onto `value`; returns where it ends. With eight bytes at hand
// they are looked at as one 64-bit word: the run's length within them is found at once, and its
// digits are converted together.
inline const char* read_digits(const char* at, const char* end, std::uint64_t& value) {
  while (end - at >= 8) {
    const std::uint64_t word = text_word(at);
    const std::size_t run = leading_digits(word);
    if (run == 0) return at;
    value = value * exact_power_of_ten(static_cast<int>(run)) + digits_value(word, run);
    at += run;
    if (run < 8) return at;
  }
  for (; at < end; ++at) {
    const auto digit = static_cast<unsigned>(*at - '0');
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  return at;
}

// The most digits of the short whole numbers that leave the plain forms as soon as their digits
// end: below 10^15, a double holds them exactly.
constexpr std::size_t kShortWholeDigits = 15;

// Whether `byte` after a run of digits carries the number on: a digit, a point, an exponent letter.
bool continues_whole(char byte) {
  return static_cast<unsigned>(byte - '0') <= 9 || byte == '.' || byte == 'E' || byte == 'e' ||
         byte == 'D' || byte == 'd';
}

// parse_plain_double, inline in the reader of field texts: the plain forms are nearly every number
// there, short whole scores and scores with decimals alike, and one pass over their digits reads
// them.
[[gnu::always_inline]] inline std::size_t read_plain(std::string_view text, ParsedDouble& parsed) {
  constexpr std::size_t kMostMantissaDigits = 19;  // below 2^64 whatever they are
  constexpr std::size_t kMostExponentDigits = 4;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* at = begin;
  bool negative = false;
  if (at < end && (*at == '-' || *at == '+')) negative = *at++ == '-';

  std::uint64_t digits = 0;  // every mantissa digit, leading zeros included
  const char* const whole_start = at;
  at = read_digits(at, end, digits);
  const auto whole_digits = static_cast<std::size_t>(at - whole_start);
  if (whole_digits - 1 < kShortWholeDigits && (at == end || !continues_whole(*at))) {
    // The game's form of nearly every score: a short whole number (-0 reads as +0).
    const auto value = static_cast<double>(digits);
    parsed = {negative && digits != 0 ? -value : value, NumberFault::kNone};
    return static_cast<std::size_t>(at - begin);
  }
  std::size_t fraction_digits = 0;
  if (at < end && *at == '.') {
    const char* const fraction_start = ++at;
    at = read_digits(at, end, digits);
    fraction_digits = static_cast<std::size_t>(at - fraction_start);
  }
  const std::size_t mantissa_digits = whole_digits + fraction_digits;
  if (mantissa_digits == 0 || mantissa_digits > kMostMantissaDigits) return 0;

  int exponent = 0;
  if (at < end && (*at == 'E' || *at == 'e' || *at == 'D' || *at == 'd')) {
    ++at;
    bool exponent_negative = false;
    if (at < end && (*at == '-' || *at == '+')) exponent_negative = *at++ == '-';
    std::uint64_t exponent_digits = 0;
    const char* const exponent_start = at;
    at = read_digits(at, end, exponent_digits);
    if (static_cast<std::size_t>(at - exponent_start) > kMostExponentDigits) return 0;
    exponent =
        exponent_negative ? -static_cast<int>(exponent_digits) : static_cast<int>(exponent_digits);
  }
  const auto taken = static_cast<std::size_t>(at - begin);

  parsed = {0.0, NumberFault::kNone};
  if (digits == 0) return taken;  // no significant digit: +0, whatever the sign
  if (fraction_digits == 0 && exponent == 0 && digits < kExactLimit) {
    // A whole number below 2^53: the double holds it exactly (see exact_whole_value).
    const auto whole = static_cast<double>(digits);
    parsed.value = negative ? -whole : whole;
    return taken;
  }
  // Leading zeros fall out of `digits`; the point stands after the whole digits that remain.
  double magnitude = 0.0;
  if (few_decimals_value(digits, exponent - static_cast<int>(fraction_digits), magnitude)) {
    parsed.value = negative ? -magnitude : magnitude;
    return taken;
  }
  const int significant = decimal_digits(digits);
  if (significant > kKeptDigits) return 0;
  const int point =
      static_cast<int>(whole_digits) - (static_cast<int>(mantissa_digits) - significant);
  if (!decimal_magnitude(digits, significant, point + exponent, magnitude)) {
    parsed = fault(NumberFault::kOverflow);
  } else {
    parsed.value = negative ? -magnitude : magnitude;
  }
  return taken;
}

// The decimal form. Its syntax is read with the ignored bytes skipped before every byte:
// sign, mantissa (digits with at most one point), exponent (E or D, sign, digits), mark.
ParsedDouble parse_decimal(Cursor cursor) {
  bool negative = false;
  for (;; cursor.take()) {
    const char byte = cursor.peek();
    if (byte == '+' || byte == '-') {
      negative = byte == '-';
      cursor.take();
      break;
    }
    if (!is_ignored(byte)) break;
  }

  bool any_digit = false;  // a mantissa digit of any value: the text is a number
  bool has_point = false;
  int significant = 0;     // significant digits seen, the first one not 0
  std::uint64_t kept = 0;  // the first kKeptDigits of them
  int point = 0;           // P: where the point stands, counted from the first significant digit
  for (;; cursor.take()) {
    while (significant > 0 && significant + 8 <= kKeptDigits) {
      const std::optional<std::uint32_t> eight = cursor.take_eight_digits();
      if (!eight) break;
      kept = kept * exact_power_of_ten(8) + *eight;
      significant += 8;
      if (!has_point) point += 8;
    }
    const char byte = cursor.peek();
    const auto digit = static_cast<unsigned>(byte - '0');
    if (digit <= 9) {
      any_digit = true;
      if (significant == 0 && digit == 0) {
        if (has_point) --point;  // a zero between the point and the first significant digit
        continue;
      }
      if (significant < kKeptDigits) kept = kept * 10 + digit;
      ++significant;
      if (!has_point) ++point;

    } else if (byte == '.' && !has_point) {
      has_point = true;
    } else if (!is_ignored(byte)) {
      break;  // a second point ends the number like any other byte
    }
  }

  bool has_exponent = false;
  int exponent = 0;
  if (const char letter = cursor.peek();
      letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    has_exponent = true;
    cursor.take();
    bool exponent_negative = false;
    for (bool sign_allowed = true;; cursor.take()) {
      const char byte = cursor.peek();
      const auto digit = static_cast<unsigned>(byte - '0');
      if (digit <= 9) {
        exponent = exponent * 10 + static_cast<int>(digit);
        if (exponent > kExponentSaturation) exponent = kExponentSaturation;
        sign_allowed = false;
      } else if (sign_allowed && (byte == '+' || byte == '-')) {
        exponent_negative = byte == '-';
        sign_allowed = false;
      } else if (!is_ignored(byte)) {
        break;
      }
    }
    if (exponent_negative) exponent = -exponent;
  }

  double value = 0.0;  // a mantissa without a significant digit is +0, whatever its sign
  if (significant > 0) {
    const int digits = significant < kKeptDigits ? significant : kKeptDigits;
    double magnitude;
    if (!few_decimals_value(kept, point + exponent - digits, magnitude) &&
        !decimal_magnitude(kept, digits, point + exponent, magnitude)) {
      return fault(NumberFault::kOverflow);
    }
    value = negative ? -magnitude : magnitude;
  }

  const Mark mark = read_mark(cursor.peek());
  if (mark == Mark::kInteger || mark == Mark::kLong) {
    // Digits alone, without point or exponent, are whole. A % after no digit at all (a lone sign,
    // or nothing) has no number to fit; an & there marks the value 0, which is whole and fits.
    const bool no_number = mark == Mark::kInteger && !any_digit;
    if (no_number || has_point || has_exponent || !fits_mark(mark, value)) {
      return fault(NumberFault::kTypeMismatch);
    }
  }
  return {value, NumberFault::kNone};
}

// The radix form, from the byte after the ampersand. Nothing is ignored in it.
ParsedDouble parse_radix(std::string_view text, std::size_t after_ampersand) {
  unsigned base = 8;
  std::size_t start = after_ampersand;
  if (start < text.size()) {
    const char letter = text[start];
    if (letter == 'H' || letter == 'h') {
      base = 16;
      ++start;
    } else if (letter == 'O' || letter == 'o') {
      ++start;
    }
  }
  Cursor cursor(text, start);
  bool negative = false;
  if (cursor.peek() == '+' || cursor.peek() == '-') {
    negative = cursor.peek() == '-';
    cursor.take();
  }
  // The digits accumulate modulo 2^32: a number of more than 32 bits keeps its lowest 32.
  std::uint32_t bits = 0;
  for (;;) {
    const char byte = cursor.peek();
    unsigned digit;
    if (byte >= '0' && byte <= '9') {
      digit = static_cast<unsigned>(byte - '0');
    } else if (byte >= 'A' && byte <= 'F') {
      digit = static_cast<unsigned>(byte - 'A' + 10);
    } else if (byte >= 'a' && byte <= 'f') {
      digit = static_cast<unsigned>(byte - 'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    bits = bits * base + digit;
    cursor.take();
  }
  if (negative) bits = 0 - bits;
  const char next = cursor.peek();
  // A value with its upper 16 bits clear is a 16-bit integer, unless an & asks for 32 bits.
  const double value = (bits >> 16) == 0 && next != '&'
                           ? static_cast<double>(static_cast<std::int16_t>(bits))
                           : static_cast<double>(static_cast<std::int32_t>(bits));
  const Mark mark = read_mark(next);
  if (!fits_mark(mark, value)) return fault(NumberFault::kTypeMismatch);
  return {value, NumberFault::kNone};
}

// Where the number starts: after the blanks, TAB and LF bytes that lead the field text.
std::size_t number_start(std::string_view field_text) {
  std::size_t start = 0;
  while (start < field_text.size() &&
         (field_text[start] == ' ' || field_text[start] == '\t' || field_text[start] == '\n')) {
    ++start;
  }
  return start;
}

// Whether the plain form of `taken` bytes from `start` is the whole number of the field text.
bool ends_the_number(std::string_view field_text, std::size_t start, std::size_t taken) {
  return taken != 0 && (start + taken == field_text.size() ||
                        !kReadsOn[static_cast<unsigned char>(field_text[start + taken])]);
}

// The number of a field text: the plain forms in one pass, else the radix form or the decimal
// form byte by byte.
inline ParsedDouble parse_number(std::string_view field_text) {
  const std::size_t start = number_start(field_text);
  if (start < field_text.size() && field_text[start] == '&') {
    return parse_radix(field_text, start + 1);
  }
  ParsedDouble plain;
  const std::size_t taken = read_plain(field_text.substr(start), plain);
  if (ends_the_number(field_text, start, taken)) return plain;
  return parse_decimal(Cursor(field_text, start));
}

}  // namespace

std::size_t parse_plain_double(std::string_view text, ParsedDouble& parsed) {
  return read_plain(text, parsed);
}

std::size_t parse_plain_single(std::string_view text, ParsedSingle& parsed) {
  ParsedDouble wide;
  const std::size_t taken = parse_plain_double(text, wide);
  if (taken != 0) parsed = single_of(wide);
  return taken;
}

ParsedDouble parse_double_text(std::string_view field_text) { return parse_number(field_text); }

ParsedDouble parse_double_text_byte_by_byte(std::string_view field_text) {
  const std::size_t start = number_start(field_text);
  if (start < field_text.size() && field_text[start] == '&') {
    return parse_radix(field_text, start + 1);
  }
  return parse_decimal(Cursor(field_text, start));
}

ParsedSingle parse_single_text(std::string_view field_text) {
  return single_of(parse_number(field_text));
}

}  // namespace numeric

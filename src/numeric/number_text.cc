#include "numeric/number_text.h"

#include <cstdint>
#include <optional>
#include <type_traits>

#include "numeric/ieee_bits.h"
#include "numeric/powers_of_ten.h"
#include "numeric/sixteen_digits.h"

namespace numeric {
namespace {

// How many significant digits each kind shows, and the letter that starts its exponent.
struct Kind {
  int precision;
  char exponent_letter;
};

constexpr Kind kSingle{7, 'E'};
constexpr Kind kDouble{16, 'D'};

// Significant digits d1 … dn and the point position k: the magnitude 0.d1…dn × 10^k.
struct DigitString {
  std::array<char, 16> digits;
  int count;
  int point;
};

// `value` holds `width` digits, d1 not 0; trailing zeros are dropped.
DigitString make_digit_string(std::uint64_t value, int width, int point) {
  while (value % 10 == 0) {
    value /= 10;
    --width;
  }
  DigitString result{{}, width, point};
  for (int i = width - 1; i >= 0; --i) {
    result.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return result;
}

// A single keeps seven of the sixteen digits: an eighth digit of 5 or more raises the seventh,
// never rounding to even, and a carry out of d1 leaves the digit 1 one place further left.
DigitString single_digits(float magnitude) {
  const SixteenDigits sixteen = sixteen_digits(static_cast<double>(magnitude));
  std::uint64_t seven = (sixteen.digits + 5 * exact_power_of_ten(8)) / exact_power_of_ten(9);
  int point = sixteen.point;
  if (seven == exact_power_of_ten(7)) {
    seven = exact_power_of_ten(6);
    ++point;
  }
  return make_digit_string(seven, 7, point);
}

DigitString double_digits(double magnitude) {
  const SixteenDigits sixteen = sixteen_digits(magnitude);
  return make_digit_string(sixteen.digits, 16, sixteen.point);
}

char* put(char* out, const char* from, int count) {
  for (int i = 0; i < count; ++i) *out++ = from[i];
  return out;
}

char* put_zeros(char* out, int count) {
  for (int i = 0; i < count; ++i) *out++ = '0';
  return out;
}

// Writes the digits after the sign position in the kind's notation; returns the end.
char* lay_out(const DigitString& s, const Kind& kind, char* out) {
  const int n = s.count;
  const int k = s.point;
  const char* d = s.digits.data();
  if (k > kind.precision || n - k > kind.precision) {
    *out++ = d[0];
    if (n > 1) {
      *out++ = '.';
      out = put(out, d + 1, n - 1);
    }
    *out++ = kind.exponent_letter;
    const int exponent = k - 1;
    *out++ = exponent >= 0 ? '+' : '-';
    const int magnitude = exponent >= 0 ? exponent : -exponent;
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
  } else if (k <= 0) {
    *out++ = '.';
    out = put_zeros(out, -k);
    out = put(out, d, n);
  } else if (k < n) {
    out = put(out, d, k);
    *out++ = '.';
    out = put(out, d + k, n - k);
  } else {
    out = put(out, d, n);
    out = put_zeros(out, k - n);
  }
  return out;
}

// A whole magnitude with no more digits than the kind shows: its text form is its digits. The
// extended products that find the digits come within a few 2^-64 of them, far inside the
// 922 x 2^-64 that they are rounded by, so they give exactly these digits, and with them
// the notation without exponent.
template <typename Float>
std::optional<std::uint64_t> shown_whole(Float magnitude, const Kind& kind) {
  const auto limit = static_cast<Float>(exact_power_of_ten(kind.precision));
  if (!(magnitude < limit)) return std::nullopt;
  const auto whole = static_cast<std::uint64_t>(magnitude);
  if (static_cast<Float>(whole) != magnitude) return std::nullopt;
  return whole;
}

// The decimal digits of `value`, most significant first.
char* put_whole(char* out, std::uint64_t value) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

template <typename Float>
std::string_view format_float(Float value, const Kind& kind, NumberTextBuffer& buffer) {
  using View = IeeeBits<Float>;
  const View bits(value);
  const typename View::Bits magnitude_bits = bits.magnitude_bits();
  char* const start = buffer.data();
  char* out = start;
  *out++ = bits.sign() && magnitude_bits != 0 ? '-' : ' ';
  if (magnitude_bits == 0) {
    *out++ = '0';
  } else if (magnitude_bits >= View::kInfinity) {
    const char* word = magnitude_bits == View::kInfinity ? "INF" : "NAN";
    if (magnitude_bits != View::kInfinity) start[0] = ' ';
    out = put(out, word, 3);
  } else if (const std::optional<std::uint64_t> whole = shown_whole(bits.magnitude(), kind)) {
    out = put_whole(out, *whole);
  } else if constexpr (std::is_same_v<Float, double>) {
    out = lay_out(double_digits(bits.magnitude()), kind, out);
  } else {
    out = lay_out(single_digits(bits.magnitude()), kind, out);
  }
  return {start, static_cast<std::size_t>(out - start)};
}

template <typename Value>
std::string make_text_form(Value value) {
  NumberTextBuffer buffer;
  return std::string(format_text_form(value, buffer));
}

template <typename Value>
std::string_view make_line_form(Value value, NumberTextBuffer& buffer) {
  const std::string_view text = format_text_form(value, buffer);
  buffer[text.size()] = ' ';
  return {buffer.data(), text.size() + 1};
}

}  // namespace

std::string_view format_text_form(std::int16_t value, NumberTextBuffer& buffer) {
  char* const start = buffer.data();
  char* out = start;
  *out++ = value < 0 ? '-' : ' ';
  out = put_whole(out, static_cast<std::uint64_t>(value < 0 ? -int{value} : int{value}));
  return {start, static_cast<std::size_t>(out - start)};
}

std::string_view format_text_form(float value, NumberTextBuffer& buffer) {
  return format_float(value, kSingle, buffer);
}

std::string_view format_text_form(double value, NumberTextBuffer& buffer) {
  return format_float(value, kDouble, buffer);
}

std::string text_form(std::int16_t value) { return make_text_form(value); }
std::string text_form(float value) { return make_text_form(value); }
std::string text_form(double value) { return make_text_form(value); }

std::string_view format_line_form(std::int16_t value, NumberTextBuffer& buffer) {
  return make_line_form(value, buffer);
}
std::string_view format_line_form(float value, NumberTextBuffer& buffer) {
  return make_line_form(value, buffer);
}
std::string_view format_line_form(double value, NumberTextBuffer& buffer) {
  return make_line_form(value, buffer);
}

}  // namespace numeric

// The number parser and the text forms against a second implementation of the same steps in
// long double, which on x86-64 is the x87 extended format itself: the hardware's own products
// and roundings are the oracle for the integer arithmetic. Exact integers settle k.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/extended.h"
#include "numeric/number_parse.h"
#include "numeric/number_text.h"
#include "numeric/powers_of_ten.h"
#include "support/big_integer.h"
#include "support/x87_extended.h"

namespace numeric {
namespace {

using testing_support::BigInteger;
using testing_support::compare_binary_with_decimal;
using testing_support::to_x87;

const int kCases =
    std::getenv("GT_CROSSCHECK_CASES") ? std::atoi(std::getenv("GT_CROSSCHECK_CASES")) : 1'000'000;

// The products with the stored factors, each rounded by the x87 (powers_of_ten_test.cc proves
// the factors themselves).
long double x87_scale(long double value, int exponent) {
  const int magnitude = std::abs(exponent);
  for (int position = 0; position < 3; ++position) {
    const int digit = (magnitude >> (3 * position)) & 7;
    if (digit != 0) {
      value *= to_x87(exponent < 0 ? stored_reciprocal_power_of_ten(position, digit)
                                   : stored_power_of_ten(position, digit));
    }
  }
  return value;
}

// ---- Parse --------------------------------------------------------------------------------

// A decimal number as the generator builds it, before it becomes text.
struct DecimalInput {
  bool negative = false;
  std::string digits;  // the mantissa digits, the point not included
  int point = -1;      // how many digits stand before the point; -1: no point
  bool has_exponent = false;
  int exponent = 0;
};

struct X87Parse {
  long double value;  // before rounding to a double
  bool zero;
};

X87Parse x87_parse(const DecimalInput& in) {
  const std::size_t first = in.digits.find_first_not_of('0');
  if (first == std::string::npos) return {0.0L, true};
  std::uint64_t n = 0;
  for (std::size_t i = first; i < first + 18; ++i) {
    n = n * 10 + (i < in.digits.size() ? static_cast<std::uint64_t>(in.digits[i] - '0') : 0);
  }
  const int before_point = in.point < 0 ? static_cast<int>(in.digits.size()) : in.point;
  const int p = before_point - static_cast<int>(first);  // negative: zeros after the point
  const int e = std::clamp(p + (in.has_exponent ? in.exponent : 0) - 18, -346, 314);
  return {x87_scale(static_cast<long double>(n), e), false};
}

std::string render(const DecimalInput& in, std::mt19937_64& random) {
  std::string text = in.negative ? "-" : (random() % 4 == 0 ? "+" : "");
  for (std::size_t i = 0; i <= in.digits.size(); ++i) {
    if (static_cast<int>(i) == in.point) text += '.';
    if (i < in.digits.size()) text += in.digits[i];
    if (random() % 16 == 0) text += " \t\n\r"[random() % 4];  // ignored anywhere
  }
  if (in.has_exponent) {
    text += "EeDd"[random() % 4];
    text += in.exponent < 0 ? "-" : (random() % 2 == 0 ? "+" : "");
    text += std::to_string(std::abs(in.exponent));
  }
  return text;
}

std::string random_digits(std::mt19937_64& random, std::size_t count) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
  return digits;
}

// Mantissa digits in significant-digit form, from a printed value "d.ddd…e±x".
DecimalInput from_scientific(const char* printed, bool negative) {
  DecimalInput in;
  in.negative = negative;
  const char* e = std::strchr(printed, 'e');
  for (const char* c = printed; c < e; ++c) {
    if (*c != '.') in.digits += *c;
  }
  in.point = 1;
  in.has_exponent = true;
  in.exponent = std::atoi(e + 1);
  return in;
}

// Inputs of several shapes: random mantissas over the whole exponent range (with underflow,
// clamping and overflow), long mantissas, whole numbers, scores with a few decimals, and texts
// within a unit of the 18th digit of a midpoint between two neighbouring doubles or singles.
DecimalInput random_decimal(std::mt19937_64& random) {
  DecimalInput in;
  in.negative = random() % 2 == 0;
  char printed[64];
  switch (random() % 7) {
    case 6: {  // a score with a few decimals, the form most numbers with a point take
      in.digits = random_digits(random, 1 + random() % 7);
      in.point = static_cast<int>(in.digits.size());
      in.digits += random_digits(random, 1 + random() % 3);
      return in;
    }
    case 0: {  // a random mantissa, anywhere
      in.digits = std::string(random() % 4, '0') + random_digits(random, 1 + random() % 25);
      if (random() % 2 == 0) in.point = static_cast<int>(random() % (in.digits.size() + 1));
      in.has_exponent = true;
      in.exponent = static_cast<int>(random() % 720) - 370;
      return in;
    }
    case 1: {  // many digits, some beyond the 18 kept
      in.digits = random_digits(random, 19 + random() % 40);
      in.point = static_cast<int>(random() % in.digits.size());
      in.has_exponent = random() % 2 == 0;
      in.exponent = static_cast<int>(random() % 80) - 40;
      return in;
    }
    case 2: {  // a whole number, at times with a point and zeros after it, or an exponent
      in.digits = random_digits(random, 1 + random() % 17);
      if (random() % 2 == 0) {
        in.point = static_cast<int>(in.digits.size());
        in.digits += std::string(random() % 6, '0');
      }
      if (random() % 3 == 0) {
        in.has_exponent = true;
        in.exponent = static_cast<int>(random() % 8) - 3;
      }
      return in;
    }
    case 3:
    case 4: {  // near the midpoint between a double (often subnormal or huge) and the next
      const auto bits = random() % 8 == 0 ? random() % 0x0010000000000000 : random() >> 1;
      const double low = std::bit_cast<double>(bits & 0x7FEFFFFFFFFFFFFF);
      const long double midpoint =
          (static_cast<long double>(low) +
           static_cast<long double>(std::nextafter(low, std::numeric_limits<double>::infinity()))) /
          2;
      std::snprintf(printed, sizeof printed, "%.17Le", midpoint);  // 18 significant digits
      break;
    }
    default: {  // near the midpoint between two singles, the double that a single read rounds
      const auto bits = static_cast<std::uint32_t>(random() % 0x7F7FFFFF);
      const float low = std::bit_cast<float>(bits);
      const double midpoint =
          (static_cast<double>(low) +
           static_cast<double>(std::nextafter(low, std::numeric_limits<float>::infinity()))) /
          2;
      std::snprintf(printed, sizeof printed, "%.17e", midpoint);
      break;
    }
  }
  in = from_scientific(printed, in.negative);
  // Move the last kept digit by up to one unit either way, or leave it.
  const int nudge = static_cast<int>(random() % 3) - 1;
  std::size_t last = in.digits.size() - 1;
  if (nudge > 0) {
    while (in.digits[last] == '9' && last > 0) in.digits[last--] = '0';
    if (in.digits[last] != '9') ++in.digits[last];
  } else if (nudge < 0) {
    while (in.digits[last] == '0' && last > 0) in.digits[last--] = '9';
    if (in.digits[last] != '0') --in.digits[last];
  }
  if (random() % 3 == 0) in.digits += random_digits(random, 1 + random() % 4);  // dropped
  return in;
}

const long double kDoubleOverflow = std::ldexp(static_cast<long double>((1ULL << 54) - 1), 970);

TEST(NumberCrossCheck, ParseMatchesTheX87) {
  const std::string unavailable = testing_support::x87_extended_unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  constexpr std::uint64_t kSeed = 0x5EED0002;
  std::mt19937_64 random(kSeed);
  int failures = 0;
  for (int i = 0; i < kCases && failures < 10; ++i) {
    const DecimalInput in = random_decimal(random);
    const std::string text = render(in, random);
    const X87Parse x87 = x87_parse(in);
    // The oracle's double and single, with their overflows.
    bool double_overflow = false;
    double expected_double = 0.0;
    if (!x87.zero) {
      double_overflow = std::fabs(x87.value) >= kDoubleOverflow;
      if (!double_overflow) expected_double = static_cast<double>(x87.value);
      if (in.negative) expected_double = -expected_double;
    }
    const float expected_single = static_cast<float>(expected_double);
    const bool single_overflow = double_overflow || std::isinf(expected_single);

    const ParsedDouble d = parse_double_text(text);
    const ParsedSingle s = parse_single_text(text);
    const bool double_ok = double_overflow ? d.fault == NumberFault::kOverflow
                                           : d.fault == NumberFault::kNone &&
                                                 std::bit_cast<std::uint64_t>(d.value) ==
                                                     std::bit_cast<std::uint64_t>(expected_double);
    const bool single_ok = single_overflow ? s.fault == NumberFault::kOverflow
                                           : s.fault == NumberFault::kNone &&
                                                 std::bit_cast<std::uint32_t>(s.value) ==
                                                     std::bit_cast<std::uint32_t>(expected_single);
    if (!double_ok || !single_ok) {
      ++failures;
      ADD_FAILURE() << "seed " << kSeed << " case " << i << ": ‹" << text << "› gives " << d.value
                    << " (fault " << static_cast<int>(d.fault) << ") and single " << s.value
                    << " (fault " << static_cast<int>(s.fault) << "), the x87 " << expected_double
                    << (double_overflow ? " overflow" : "") << " and " << expected_single;
    }
  }
}

// The double of a score with `decimals` decimals, W / 10^decimals, as the products form it:
// N = W padded to 18 digits, E = P - 18 (a score of four digits and two decimals has P = 2).
double products_of_score(std::uint64_t w, int decimals) {
  if (w == 0) return 0.0;
  const int digits = static_cast<int>(std::to_string(w).size());
  const std::uint64_t n = w * exact_power_of_ten(18 - digits);
  return *round_to_double(scale_by_power_of_ten(extended_from_integer(n), digits - decimals - 18));
}

// The text of W / 10^decimals: leading zeros before the point, none or one, and the trailing zeros
// of W kept after it.
std::string score_text(std::uint64_t w, int decimals, bool negative, bool lone_point) {
  std::string digits = std::to_string(w);
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  if (lone_point && digits[0] == '0') digits.erase(0, 1);
  return (negative ? "-" : "") + digits;
}

// Scores with one to three decimals, which take a lane of their own: every W below 10^6 (the
// trailing zeros of 1.500 and the leading ones of 0.005 and .05 included), random W up to 2^53,
// and the W around 2^53, from which the products take over again.
TEST(NumberCrossCheck, ScoresWithDecimalsMatchTheProducts) {
  constexpr std::uint64_t kSeed = 0x5EED0007;
  constexpr std::uint64_t kTwoToThe53 = std::uint64_t{1} << 53;
  std::mt19937_64 random(kSeed);
  std::vector<std::uint64_t> scores;
  for (std::uint64_t w = 0; w < 1'000'000; ++w) scores.push_back(w);
  for (int i = 0; i < 3000; ++i) scores.push_back(random() % kTwoToThe53);
  for (std::uint64_t w = kTwoToThe53 - 3; w <= kTwoToThe53 + 3; ++w) scores.push_back(w);
  scores.push_back(9'999'999'999'999'999);
  int failures = 0;
  for (int decimals = 1; decimals <= 3; ++decimals) {
    for (std::size_t i = 0; i < scores.size() && failures < 10; ++i) {
      const std::uint64_t w = scores[i];
      const bool negative = i % 3 == 1;
      const std::string text = score_text(w, decimals, negative, i % 7 == 3);
      const double magnitude = products_of_score(w, decimals);
      const double expected = negative ? -magnitude : magnitude;
      const ParsedDouble d = parse_double_text(text);
      const ParsedSingle s = parse_single_text(text);
      if (d.fault == NumberFault::kNone && s.fault == NumberFault::kNone &&
          std::bit_cast<std::uint64_t>(d.value) == std::bit_cast<std::uint64_t>(expected) &&
          std::bit_cast<std::uint32_t>(s.value) ==
              std::bit_cast<std::uint32_t>(static_cast<float>(expected))) {
        continue;
      }
      ++failures;
      ADD_FAILURE() << "seed " << kSeed << ": ‹" << text << "› gives " << d.value << " and single "
                    << s.value << ", the products " << expected;
    }
  }
}

// ---- Text forms ---------------------------------------------------------------------------

const long double kDigitLimit = 1.0L - 922 * 0x1p-64L;

// Whether a × 10^-k < 1 - 922 × 2^-64, exactly. The x87 product is within 2^-60 of the exact
// ratio, which settles all but the closest cases; exact integers settle those.
bool below_digit_limit(long double a, int k) {
  const long double ratio = x87_scale(a, -k);
  if (ratio < kDigitLimit - 0x1p-58L) return true;
  if (ratio > kDigitLimit + 0x1p-58L) return false;
  int exponent = 0;
  const long double fraction = std::frexp(a, &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  return compare_binary_with_decimal(BigInteger(significand), exponent - 64 + 64,
                                     BigInteger(0 - std::uint64_t{922}), k) < 0;
}

std::string x87_text_form(long double value, int precision, char letter) {
  std::string text = value < 0 ? "-" : " ";
  const long double a = std::fabs(value);
  if (a == 0) return text + "0";
  int k = static_cast<int>(std::floor(std::log10(a))) + 1;
  while (!below_digit_limit(a, k)) ++k;
  while (below_digit_limit(a, k - 1)) --k;
  long double f = x87_scale(a, -k);
  if (f >= kDigitLimit) {
    f *= to_x87(stored_reciprocal_power_of_ten(0, 1));
    ++k;
  }
  const long double sum = f + 922 * 0x1p-64L;
  int exponent = 0;
  const long double fraction = std::frexp(sum, &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  // The sum as a fraction in units of 2^-124, one digit taken off the top at a time.
  __extension__ typedef unsigned __int128 Wide;
  Wide rest = Wide{significand} << (exponent + 60);
  std::string digits;
  for (int i = 0; i < 16; ++i) {
    rest *= 10;
    digits += static_cast<char>('0' + static_cast<int>(rest >> 124));
    rest &= (Wide{1} << 124) - 1;
  }
  if (precision == 7) {
    const bool up = digits[7] >= '5';
    digits.resize(7);
    for (int i = 6; up && i >= 0; --i) {
      if (digits[static_cast<std::size_t>(i)] != '9') {
        ++digits[static_cast<std::size_t>(i)];
        break;
      }
      digits[static_cast<std::size_t>(i)] = '0';
      if (i == 0) {
        digits = "1";
        ++k;
      }
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(digits.size());
  if (k > precision || n - k > precision) {
    text += digits.substr(0, 1);
    if (n > 1) text += "." + digits.substr(1);
    char power[16];
    std::snprintf(power, sizeof power, "%c%c%02d", letter, k - 1 >= 0 ? '+' : '-', std::abs(k - 1));
    return text + power;
  }
  if (k <= 0) return text + "." + std::string(static_cast<std::size_t>(-k), '0') + digits;
  if (k < n) {
    return text + digits.substr(0, static_cast<std::size_t>(k)) + "." +
           digits.substr(static_cast<std::size_t>(k));
  }
  return text + digits + std::string(static_cast<std::size_t>(k - n), '0');
}

// Doubles of several shapes: any bit pattern (subnormals and the largest values included),
// whole numbers, short decimals (whose remainders often lie near one half of the 16th digit, like
// 512.07), 16 digits and a half with a little either way, and neighbours of powers of ten.
double random_double(std::mt19937_64& random) {
  char text[64];
  switch (random() % 6) {
    case 5: {  // a whole score, up to 17 digits: below and beyond the 16 shown
      std::uint64_t limit = 1;
      for (auto digits = 1 + random() % 17; digits > 0; --digits) limit *= 10;
      return static_cast<double>(random() % limit);
    }
    case 0:
    case 1:
      return std::bit_cast<double>(random() & 0xFFEFFFFFFFFFFFFF);
    case 2:
      std::snprintf(
          text, sizeof text, "%llu.%02llue%d", static_cast<unsigned long long>(random() % 100000),
          static_cast<unsigned long long>(random() % 100), static_cast<int>(random() % 40) - 20);
      return std::strtod(text, nullptr);
    case 3:
      std::snprintf(text, sizeof text, "0.%016llu%se%d",
                    static_cast<unsigned long long>(random() % 10'000'000'000'000'000),
                    random() % 2 == 0 ? "5" : (random() % 2 == 0 ? "49999" : "50001"),
                    static_cast<int>(random() % 619) - 310);  // up to 0.99…e308
      return std::strtod(text, nullptr);
    default: {
      std::snprintf(text, sizeof text, "1e%d", static_cast<int>(random() % 630) - 323);
      double d = std::strtod(text, nullptr);
      for (auto steps = random() % 3; steps > 0; --steps) {
        d = std::nextafter(d, random() % 2 == 0 ? 0.0 : std::numeric_limits<double>::max());
      }
      return d;
    }
  }
}

float random_single(std::mt19937_64& random) {
  char text[64];
  switch (random() % 6) {
    case 5: {  // a whole score, up to 9 digits: below and beyond the 7 shown
      std::uint64_t limit = 1;
      for (auto digits = 1 + random() % 9; digits > 0; --digits) limit *= 10;
      const auto value = static_cast<float>(random() % limit);
      return random() % 2 == 0 ? -value : value;
    }
    case 0:
    case 1:
      return std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7F800000) |
                                  (random() % 2 == 0 ? 0x80000000U : 0U));
    case 2:
      std::snprintf(
          text, sizeof text, "%llu.%02llue%d", static_cast<unsigned long long>(random() % 100000),
          static_cast<unsigned long long>(random() % 100), static_cast<int>(random() % 40) - 20);
      return std::strtof(text, nullptr);
    case 3:  // seven digits and a half: the eighth digit decides
      std::snprintf(text, sizeof text, "0.%07llu5e%d",
                    static_cast<unsigned long long>(random() % 10'000'000),
                    static_cast<int>(random() % 80) - 44);
      return std::strtof(text, nullptr);
    default: {
      std::snprintf(text, sizeof text, "1e%d", static_cast<int>(random() % 84) - 45);
      float f = std::strtof(text, nullptr);
      for (auto steps = random() % 3; steps > 0; --steps) {
        f = std::nextafter(f, random() % 2 == 0 ? 0.0F : std::numeric_limits<float>::max());
      }
      return f;
    }
  }
}

TEST(NumberCrossCheck, DoubleTextFormsMatchTheX87) {
  const std::string unavailable = testing_support::x87_extended_unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  constexpr std::uint64_t kSeed = 0x5EED0003;
  std::mt19937_64 random(kSeed);
  int failures = 0;
  for (int i = 0; i < kCases && failures < 10; ++i) {
    double value = random_double(random);
    if (random() % 2 == 0) value = -value;
    const std::string ours = text_form(value);
    const std::string x87 = x87_text_form(value, 16, 'D');
    if (ours != x87) {
      ++failures;
      char bits[32];
      std::snprintf(bits, sizeof bits, "%a", value);
      ADD_FAILURE() << "seed " << kSeed << " case " << i << ": " << bits << " gives ‹" << ours
                    << "›, the x87 ‹" << x87 << "›";
    }
  }
}

TEST(NumberCrossCheck, SingleTextFormsMatchTheX87) {
  const std::string unavailable = testing_support::x87_extended_unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  constexpr std::uint64_t kSeed = 0x5EED0004;
  std::mt19937_64 random(kSeed);
  int failures = 0;
  for (int i = 0; i < kCases && failures < 10; ++i) {
    const float value = random_single(random);
    const std::string ours = text_form(value);
    const std::string x87 = x87_text_form(value, 7, 'E');
    if (ours != x87) {
      ++failures;
      char bits[32];
      std::snprintf(bits, sizeof bits, "%a", static_cast<double>(value));
      ADD_FAILURE() << "seed " << kSeed << " case " << i << ": " << bits << " gives ‹" << ours
                    << "›, the x87 ‹" << x87 << "›";
    }
  }
}

// Whether a text form shows a power of ten: one digit 1 and zeros before the exponent.
bool shows_a_power_of_ten(const std::string& text) {
  int ones = 0;
  for (const char c : text) {
    if (c == 'D' || c == 'E') break;
    if (c >= '2' && c <= '9') return false;
    if (c == '1') ++ones;
  }
  return ones == 1;
}

// The x87's read of 10^power, for the double and its single.
double x87_power_of_ten(int power, bool negative) {
  char printed[16];
  std::snprintf(printed, sizeof printed, "1e%d", power);
  const long double value = x87_parse(from_scientific(printed, false)).value;
  return negative ? -static_cast<double>(value) : static_cast<double>(value);
}

// A number written as its text form and read back must write the same text again: the high
// score goes through a read and a write at every close-out. The one exception is a power of ten
// whose read lands below the number that writes as it, as the x87's products do: it writes the
// next lower text once (1D-29 becomes 9.999999999999999D-30), which then stays as it is.
template <typename Number, typename Parse>
void expect_text_form_reads_back(const char* kind, std::uint64_t seed,
                                 Number (*random_number)(std::mt19937_64&), Parse parse,
                                 const std::vector<Number>& edges) {
  const bool x87 = testing_support::x87_extended_unavailable().empty();
  std::mt19937_64 random(seed);
  int failures = 0;
  const int cases = kCases / 4;
  for (int i = -static_cast<int>(edges.size()); i < cases && failures < 10; ++i) {
    Number value = i < 0 ? edges[static_cast<std::size_t>(-i - 1)] : random_number(random);
    if (i >= 0 && random() % 2 == 0) value = -value;
    const std::string text = text_form(value);
    const auto parsed = parse(text);
    const std::string again = text_form(parsed.value);
    if (parsed.fault == NumberFault::kNone && again == text) continue;
    if (parsed.fault == NumberFault::kNone && shows_a_power_of_ten(text)) {
      const auto stays = parse(again);
      const int power = static_cast<int>(std::lround(std::log10(std::fabs(parsed.value))));
      const auto x87_value = static_cast<Number>(x87_power_of_ten(power, parsed.value < 0));
      if (stays.fault == NumberFault::kNone && text_form(stays.value) == again &&
          (!x87 || parsed.value == x87_value)) {
        continue;
      }
    }
    ++failures;
    char bits[32];
    std::snprintf(bits, sizeof bits, "%a", static_cast<double>(value));
    ADD_FAILURE() << kind << " seed 0x" << std::hex << seed << std::dec << " case " << i << ": "
                  << bits << " writes ‹" << text << "›, read back it writes ‹" << again << "›"
                  << (parsed.fault != NumberFault::kNone ? " after a fault" : "");
  }
}

TEST(NumberRoundTrip, TextFormsReadBackToThemselves) {
  expect_text_form_reads_back<double>(
      "double", 0x5EED0005, random_double, parse_double_text,
      {0.0, -0.0, 1.0, 0.1, std::numeric_limits<double>::denorm_min(),
       std::numeric_limits<double>::min(), 1e15, 1e16, 9999999999999999.0, 1.797693134862315e308});
  expect_text_form_reads_back<float>(
      "single", 0x5EED0006, random_single, parse_single_text,
      {0.0F, 1.0F, 0.1F, std::numeric_limits<float>::denorm_min(),
       std::numeric_limits<float>::min(), std::numeric_limits<float>::max(), 9999999.0F, 1e7F});
}

// The largest doubles write a text above the largest double, which overflows when read: a high
// score that large ends the next close-out with an overflow.
TEST(NumberRoundTrip, TheLargestDoublesDoNotReadBack) {
  const double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(text_form(largest), " 1.797693134862316D+308");
  EXPECT_EQ(parse_double_text(text_form(largest)).fault, NumberFault::kOverflow);
}

TEST(NumberCrossCheck, StoredFactorsAreTheX87Literals) {
  const std::string unavailable = testing_support::x87_extended_unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  // 10^-10 from the stored factors, both ways.
  EXPECT_EQ(parse_double_text("1E-10").value, static_cast<double>(x87_scale(1.0L, -10)));
}

}  // namespace
}  // namespace numeric

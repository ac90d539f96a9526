/*
 * Checks the text of singles against a table of written-out layouts and against a reference built
 * from the standard library's conversions. The sweeps gather bit patterns, turn each into a
 * single, and compare both texts character by character. Binade edges, subnormals and seeded
 * random patterns run by default; the sweep over all patterns is disabled and shares its work
 * among threads.
 */
#include "numeric/round_trip_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace numeric {
namespace {

// Copies the text out, since the returned view points into a buffer that ends with this call.
std::string round_trip_text(float value) {
  RoundTripTextBuffer buffer;
  return std::string(format_round_trip_text(value, buffer));
}

// Parses the text both directly as a single and through a double, because the second path rounds
// twice and can end on a neighbour. A failed parse leaves zero, which equals no nonzero value; a
// NaN never compares equal.
bool reads_back(const std::string& text, float value) {
  float single = 0;
  double wide = 0;
  std::from_chars(text.data(), text.data() + text.size(), single);
  std::from_chars(text.data(), text.data() + text.size(), wide);
  return single == value && static_cast<float>(wide) == value;
}

// The same text by the standard library's conversions: its shortest text, or where that does
// not read back both ways, eight significant digits, then nine.
std::string reference_text(float value) {
  char digits[32];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  if (std::isfinite(value)) {
    // The condition tests the text of the pass before: precision 8 is tried only if the shortest
    // text fails, 9 only if eight digits fail. Infinities and NaNs stay out, as a NaN would fail
    // every test and run through both precisions.
    for (int precision = 8; !reads_back(std::string(digits, end.ptr), value) && precision <= 9;
         ++precision) {
      end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general,
                          precision);
    }
  }
  return std::string(digits, end.ptr);
}

float single_of(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(RoundTripText, Layouts) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {7735.0F, "7735"},
      {-1.5F, "-1.5"},
      {0.1F, "0.1"},
      {0.001F, "0.001"},  // as long as 1e-03: the fraction wins the tie
      {0.0001F, "1e-04"},
      {1e7F, "1e+07"},
      {12300000.0F, "12300000"},
      {123456789.0F, "123456792"},  // a whole number in full, not 123456790
      {16777216.0F, "16777216"},
      {3.4028235e38F, "3.4028235e+38"},
      {1.4e-45F, "1e-45"},
      {1.17549435e-38F, "1.1754944e-38"},
      {0.0F, "0"},
      {-0.0F, "-0"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      // The shortest text, 7.038531e-26, read as a double lands on the bound halfway to the
      // single above, and rounds to it; eight digits read back both ways.
      {single_of(0x15AE43FD), "7.0385307e-26"},
      {single_of(0x95AE43FD), "-7.0385307e-26"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip_text(c.value), c.text) << c.text;
  // Shows that the shortest text really fails for this single, so its table rows do reach the
  // longer form.
  EXPECT_FALSE(reads_back("7.038531e-26", single_of(0x15AE43FD)));
}

// Every mismatch with the standard library's text among the bit patterns, at most a few shown.
void expect_as_reference(const std::vector<std::uint32_t>& patterns, const char* what) {
  int shown = 0;
  for (const std::uint32_t bits : patterns) {
    const float value = single_of(bits);
    const std::string text = round_trip_text(value);
    const std::string expected = reference_text(value);
    // The count moves only on a mismatch, so matching patterns don't use up the ten reports.
    if (text != expected && shown++ < 10) {
      ADD_FAILURE() << what << ": bits 0x" << std::hex << bits << " gave " << text << ", expected "
                    << expected;
    }
  }
}

TEST(RoundTripText, EveryBinadesEdgesAsTheStandardLibrary) {
  std::vector<std::uint32_t> patterns;
  for (std::uint32_t biased = 0; biased <= 0xFF; ++biased) {
    for (std::uint32_t fraction = 0; fraction < 8; ++fraction) {
      for (const std::uint32_t sign : {0U, 0x80000000U}) {
        // With biased exponent 1 and fraction 0 the three positive patterns are 0x00800000,
        // 0x00FFFFFF and 0x00C00000: the binade's start, end and middle. Exponent 0 gives zeros
        // and subnormals, 0xFF infinities and NaNs.
        patterns.push_back(sign | biased << 23 | fraction);
        patterns.push_back(sign | biased << 23 | (0x7FFFFF - fraction));
        patterns.push_back(sign | biased << 23 | (0x400000 + fraction));
      }
    }
  }
  expect_as_reference(patterns, "binade edge");
}

TEST(RoundTripText, SubnormalsAsTheStandardLibrary) {
  std::vector<std::uint32_t> patterns;
  for (std::uint32_t bits = 1; bits < 0x10000; ++bits) patterns.push_back(bits);
  std::mt19937 random(20260101);
  // The mask clears the eight exponent bits and keeps sign and fraction, so every draw is a
  // subnormal or a zero.
  for (int i = 0; i < 100000; ++i) patterns.push_back(random() & 0x807FFFFF);
  expect_as_reference(patterns, "subnormal");
}

TEST(RoundTripText, RandomSinglesAsTheStandardLibrary) {
  // The label passed below repeats this number; change both together.
  const std::uint32_t seed = 20260102;
  std::mt19937 random(seed);
  std::vector<std::uint32_t> patterns;
  for (int i = 0; i < 300000; ++i) patterns.push_back(static_cast<std::uint32_t>(random()));
  expect_as_reference(patterns, "random single (seed 20260102)");
}

// All 2^32 bit patterns, on every processor the machine has; not run by default:
//   build/release/bin/numeric_test --gtest_also_run_disabled_tests
//     --gtest_filter='RoundTripText.DISABLED_EverySingle'
TEST(RoundTripText, DISABLED_EverySingle) {
  // hardware_concurrency() may return 0 when the count is unknown; one worker must still run.
  const unsigned workers = std::max(1U, std::thread::hardware_concurrency());
  constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      constexpr std::uint64_t kBlock = 1 << 20;
      // Each fetch_add claims a block no other worker gets. The block size divides 2^32, so the
      // last block ends exactly there, and the 64-bit counter can pass the limit without wrapping
      // back to 0.
      for (std::uint64_t start; (start = next.fetch_add(kBlock)) < kPatterns;) {
        for (std::uint64_t bits = start; bits < start + kBlock; ++bits) {
          const float value = single_of(static_cast<std::uint32_t>(bits));
          const std::string text = round_trip_text(value);
          const std::string expected = reference_text(value);
          // fetch_add returns the earlier count: the first ten mismatches are printed, and all are
          // counted for the final check.
          if (text != expected && mismatches.fetch_add(1) < 10) {
            std::printf("bits 0x%08x gave %s, expected %s\n", static_cast<unsigned>(bits),
                        text.c_str(), expected.c_str());
          }
        }
      }
    });
  }
  // The workers use this function's locals by reference, so they must finish before the total is
  // read and the locals go away.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0U);
}

}  // namespace
}  // namespace numeric

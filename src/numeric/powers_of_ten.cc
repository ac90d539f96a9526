#include "numeric/powers_of_ten.h"

#include <array>

namespace numeric {
namespace {

struct StoredFactor {
  Extended power;
  Extended reciprocal;
};

// Generated with exact rational arithmetic: each power 10^n and each reciprocal 10^-n rounded to
// nearest to a 64-bit significand (no power of ten lies halfway). powers_of_ten_test.cc proves
// every entry again with exact integers. Rows: 10^1 … 10^7, 10^8 … 10^56, 10^64 … 10^320.
constexpr std::array<StoredFactor, 19> kStoredFactors{{
    {{0xA000000000000000, -60}, {0xCCCCCCCCCCCCCCCD, -67}},     // 10^1
    {{0xC800000000000000, -57}, {0xA3D70A3D70A3D70A, -70}},     // 10^2
    {{0xFA00000000000000, -54}, {0x83126E978D4FDF3B, -73}},     // 10^3
    {{0x9C40000000000000, -50}, {0xD1B71758E219652C, -77}},     // 10^4
    {{0xC350000000000000, -47}, {0xA7C5AC471B478423, -80}},     // 10^5
    {{0xF424000000000000, -44}, {0x8637BD05AF6C69B6, -83}},     // 10^6
    {{0x9896800000000000, -40}, {0xD6BF94D5E57A42BC, -87}},     // 10^7
    {{0xBEBC200000000000, -37}, {0xABCC77118461CEFD, -90}},     // 10^8
    {{0x8E1BC9BF04000000, -10}, {0xE69594BEC44DE15B, -117}},    // 10^16
    {{0xD3C21BCECCEDA100, 16}, {0x9ABE14CD44753B53, -143}},     // 10^24
    {{0x9DC5ADA82B70B59E, 43}, {0xCFB11EAD453994BA, -170}},     // 10^32
    {{0xEB194F8E1AE525FD, 69}, {0x8B61313BBABCE2C6, -196}},     // 10^40
    {{0xAF298D050E4395D7, 96}, {0xBB127C53B17EC159, -223}},     // 10^48
    {{0x82818F1281ED44A0, 123}, {0xFB158592BE068D2F, -250}},    // 10^56
    {{0xC2781F49FFCFA6D5, 149}, {0xA87FEA27A539E9A5, -276}},    // 10^64
    {{0x93BA47C980E98CE0, 362}, {0xDDD0467C64BCE4A1, -489}},    // 10^128
    {{0xE070F78D3927556B, 574}, {0x91FF83775423CC06, -701}},    // 10^192
    {{0xAA7EEBFB9DF9DE8E, 787}, {0xC0314325637A193A, -914}},    // 10^256
    {{0x81842F29F2CCE376, 1000}, {0xFD00B897478238D1, -1127}},  // 10^320
}};

constexpr int kFirstRowOfPosition[3] = {0, 7, 14};

// The factors by octal position and digit; a zero digit (and a digit no exponent reaches) has
// the factor 1, which multiplies exactly.
using FactorGrid = std::array<std::array<StoredFactor, 8>, 3>;

constexpr FactorGrid make_factor_grid() {
  constexpr Extended kOne{std::uint64_t{1} << 63, -63};
  FactorGrid grid{};
  for (std::size_t position = 0; position < 3; ++position) {
    for (std::size_t digit = 0; digit < 8; ++digit) {
      grid[position][digit] =
          digit == 0 || static_cast<int>(digit) > kStoredDigitsOfPosition[position]
              ? StoredFactor{kOne, kOne}
              : kStoredFactors[static_cast<std::size_t>(kFirstRowOfPosition[position]) + digit - 1];
    }
  }
  return grid;
}

constexpr FactorGrid kFactorGrid = make_factor_grid();

}  // namespace

Extended stored_power_of_ten(int position, int digit) {
  return kFactorGrid[static_cast<std::size_t>(position)][static_cast<std::size_t>(digit)].power;
}

Extended stored_reciprocal_power_of_ten(int position, int digit) {
  return kFactorGrid[static_cast<std::size_t>(position)][static_cast<std::size_t>(digit)]
      .reciprocal;
}

Extended scale_by_power_of_ten(Extended value, int exponent) {
  // The factor 1 for a zero digit, which multiplies exactly: no branch on the two lower digits,
  // whichever way a number goes. The highest is 0 for every exponent below 64, nearly every
  // number read, and its product is left out then.
  const bool reciprocal = exponent < 0;
  const auto magnitude = static_cast<unsigned>(reciprocal ? -exponent : exponent);
  const std::size_t positions = magnitude >> 6 != 0 ? 3 : 2;
  for (std::size_t position = 0; position < positions; ++position) {
    const StoredFactor& factor = kFactorGrid[position][(magnitude >> (3 * position)) & 7];
    value = multiply(value, reciprocal ? factor.reciprocal : factor.power);
  }
  return value;
}

}  // namespace numeric

// A view of the bits of an IEEE binary double or single: the sign, the biased exponent and the
// stored fraction, and the finite value as an integer significand times a power of two.
#ifndef NUMERIC_IEEE_BITS_H_
#define NUMERIC_IEEE_BITS_H_

#include <bit>
#include <cstdint>
#include <type_traits>

namespace numeric {

template <typename Float>
class IeeeBits {
  static_assert(std::is_same_v<Float, double> || std::is_same_v<Float, float>);

 public:
  using Bits = std::conditional_t<std::is_same_v<Float, double>, std::uint64_t, std::uint32_t>;

  static constexpr int kBits = static_cast<int>(sizeof(Bits)) * 8;
  static constexpr int kFractionBits = std::is_same_v<Float, double> ? 52 : 23;
  static constexpr int kSignificandBits = kFractionBits + 1;  // with the hidden bit
  static constexpr int kExponentBias = std::is_same_v<Float, double> ? 1023 : 127;
  // The exponent of the lowest significand bit of a subnormal: -1074 or -149.
  static constexpr int kLowestExponent = 1 - kExponentBias - kFractionBits;
  static constexpr Bits kSignBit = Bits{1} << (kBits - 1);
  static constexpr Bits kFractionMask = (Bits{1} << kFractionBits) - 1;
  static constexpr Bits kInfinity = kSignBit - (Bits{1} << kFractionBits);  // +infinity

  constexpr explicit IeeeBits(Float value) : bits_(std::bit_cast<Bits>(value)) {}

  constexpr Bits bits() const { return bits_; }
  // Set for every negative value, -0 and the negative NaNs included.
  constexpr bool sign() const { return (bits_ & kSignBit) != 0; }
  // The bits without the sign: 0 for either zero, kInfinity for an infinity, above for a NaN.
  constexpr Bits magnitude_bits() const { return bits_ & ~kSignBit; }
  constexpr Float magnitude() const { return std::bit_cast<Float>(magnitude_bits()); }
  // 0 for zeros and subnormals, all ones for infinities and NaNs.
  constexpr int biased_exponent() const {
    return static_cast<int>(magnitude_bits() >> kFractionBits);
  }
  constexpr Bits fraction() const { return bits_ & kFractionMask; }

  // A finite magnitude is significand() × 2^exponent(), exactly; the hidden bit is set for a
  // normal value, so a subnormal's significand is shorter.
  constexpr Bits significand() const {
    return biased_exponent() == 0 ? fraction() : fraction() | (Bits{1} << kFractionBits);
  }
  constexpr int exponent() const {
    return biased_exponent() == 0 ? kLowestExponent : kLowestExponent - 1 + biased_exponent();
  }

 private:
  Bits bits_;
};

}  // namespace numeric

#endif  // NUMERIC_IEEE_BITS_H_

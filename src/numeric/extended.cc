/*
 * Splits a double into significand and exponent and normalizes them without rounding.
 */
#include "numeric/extended.h"

#include "numeric/ieee_bits.h"

namespace numeric {

Extended extended_from_double(double magnitude) {
  const IeeeBits<double> bits(magnitude);
  Extended value = extended_from_integer(bits.significand());
  // Zero keeps exponent 0, the form multiply returns.
  if (value.significand != 0) value.exponent += bits.exponent();
  return value;
}

}  // namespace numeric

// Where the point of a number's sixteen digits falls: a positive magnitude a has point position
// k, the smallest integer for which a × 10^-k is below 1 - 922 × 2^-64, exactly. These limits
// let the text forms find k by comparing a with stored doubles, with no rounding involved.
#ifndef NUMERIC_POINT_LIMITS_H_
#define NUMERIC_POINT_LIMITS_H_

namespace numeric {

// The point positions of the positive finite doubles (the smallest subnormal has k = -323, the
// largest double k = 309).
inline constexpr int kLowestPoint = -323;
inline constexpr int kHighestPoint = 309;

// For kLowestPoint - 1 <= point <= kHighestPoint: the smallest double not below
// (1 - 922 × 2^-64) × 10^point, or +infinity. A magnitude has point position k exactly when
// point_limit(k - 1) <= a < point_limit(k).
double point_limit(int point);

}  // namespace numeric

#endif  // NUMERIC_POINT_LIMITS_H_

#pragma once
// Raw bounds: one bound (c, <) or (c, <=) of a difference constraint in one signed 32-bit word,
// 2c for < c and 2c + 1 for <= c. Plain integer order is the tightness order, so the zone
// operations compare bounds with < and take minima without decoding them.

#include <cstdint>

using RawBound = int32_t;

// The absence of a bound; the only encoding of infinity. Its value is DBM_MAX_VALUE, strict.
inline constexpr RawBound DBM_INFINITY = 0x7ffffffe;
// The value of DBM_INFINITY: larger than every finite bound value.
inline constexpr int32_t DBM_MAX_VALUE = 0x3fffffff;
// (0, <=): the diagonal of a non-empty matrix and the lower bound x >= 0 of every clock.
inline constexpr RawBound DBM_LE_ZERO = 1;
// (0, <).
inline constexpr RawBound DBM_LT_ZERO = 0;

// The largest absolute value of a clock constant that the library accepts. The entries of a
// canonical matrix are sums along shortest paths of at most 254 constraints, so with 255 clocks
// they stay below 255 * 2^20 < 2^28 in value and 2^29 as raw bounds, and the sum of any two of
// them stays far from the 32-bit limit. Bound arithmetic therefore never checks for overflow;
// the compiler and the state reader reject larger constants before they reach a zone.
inline constexpr int32_t DBM_MAX_CONSTANT = 1048575;

// What the builders return for a constant below -DBM_MAX_CONSTANT: (-DBM_MAX_CONSTANT - 1, <).
// It is inconsistent with every opposite bound up to (DBM_MAX_CONSTANT + 1, <=), so that, for
// instance, a guard x >= c with c beyond the range empties every zone in which x has an upper
// bound within the range.
inline constexpr RawBound DBM_EMPTY_BOUND = -2 * (DBM_MAX_CONSTANT + 1);

inline constexpr bool dbmIsFinite(RawBound b) { return b < DBM_INFINITY; }
inline constexpr int32_t dbmBoundValue(RawBound b) { return b >> 1; }
inline constexpr bool dbmIsWeak(RawBound b) { return (b & 1) != 0; }
inline constexpr bool dbmIsStrict(RawBound b) { return (b & 1) == 0; }

// The raw bound of (c, < or <=), clamped: a constant above DBM_MAX_CONSTANT gives no bound
// (DBM_INFINITY) and one below -DBM_MAX_CONSTANT gives DBM_EMPTY_BOUND, so that no input can
// overflow 2c + 1.
inline constexpr RawBound dbmBound(int32_t c, bool strict) {
  if (c > DBM_MAX_CONSTANT) return DBM_INFINITY;
  if (c < -DBM_MAX_CONSTANT) return DBM_EMPTY_BOUND;
  return 2 * c + (strict ? 0 : 1);
}
inline constexpr RawBound dbmWeakBound(int32_t c) { return dbmBound(c, false); }
inline constexpr RawBound dbmStrictBound(int32_t c) { return dbmBound(c, true); }

// Sum of two finite bounds: the values add, and the result is weak only when both are weak.
// Neither operand may be DBM_INFINITY (asserted by the callers' loops, not here).
inline constexpr RawBound dbmBoundSum(RawBound a, RawBound b) { return a + b - ((a | b) & 1); }

// The bound of the negated constraint: not (x_i - x_j < c) is x_j - x_i <= -c, and so on.
inline constexpr RawBound dbmComplement(RawBound b) { return 1 - b; }

// True when x_i - x_j bounded by dij and x_j - x_i bounded by dji admit no valuation, that is
// dij + dji < (0, <=).
inline constexpr bool dbmIsInconsistent(RawBound dij, RawBound dji) { return 1 - dij >= dji; }

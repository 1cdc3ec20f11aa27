#pragma once
// Abstractions of a zone with respect to the constants its clocks are compared with; they make
// the set of zones met by a search finite. Each works in place on a canonical non-empty
// matrix, only loosens entries (the result contains the input) and leaves it canonical.
//
// Constant tables have dim entries indexed by clock; entry 0 is 0. A clock compared with no
// constant has DBM_NO_CONSTANT, which makes every operator release it (only x >= 0 is kept).
// Each operator costs O(dim^2), plus one full closure when it changed an entry.

#include <cstdint>

#include "dbm/raw_bound.h"

// The constant of a clock that no guard, invariant or property compares with.
inline constexpr int32_t DBM_NO_CONSTANT = -DBM_MAX_VALUE;

// Classical extrapolation with one maximal constant per clock: bounds above M[i] are removed,
// lower bounds beyond M[j] become x_j > M[j].
void dbmExtrapolateMax(int32_t* d, uint32_t dim, const int32_t* m);

// Diagonal variant: every difference involving a clock whose lower bound exceeds its constant
// is removed as well. Coarser than dbmExtrapolateMax.
void dbmExtrapolateMaxDiagonal(int32_t* d, uint32_t dim, const int32_t* m);

// Diagonal variant with separate constants per clock for lower-bound comparisons (l) and
// upper-bound comparisons (u). With l = u = m it equals dbmExtrapolateMaxDiagonal.
void dbmExtrapolateLUDiagonal(int32_t* d, uint32_t dim, const int32_t* l, const int32_t* u);

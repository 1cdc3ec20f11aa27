#pragma once
// The minimal constraint graph of a zone: the fewest constraints of its canonical matrix from
// which closure gives back the whole matrix. The compact zone encoding stores only these, the
// state printer shows them, and the clock difference diagrams are built from them. A graph is a
// bit matrix over the dim x dim entries: bit (i * dim + j) stands for the constraint on
// x_i - x_j.

#include <cstdint>

#include "base/bit_set.h"

// Number of words of the bit matrix of a dim x dim matrix.
inline constexpr uint32_t dbmBitMatrixWords(uint32_t dim) {
  return base::bitSetWords(uint64_t{dim} * dim);
}

// The minimal constraint graph of a canonical non-empty matrix: the constraints between the
// representatives of the zero-cycle classes that no third representative implies, plus a
// cycle through each class. Fills bitMatrix (dbmBitMatrixWords(dim) words) and returns the
// number of set bits. The trivial lower bounds x >= 0 are kept when they belong to the graph.
// O(p^2 dim) for the p clocks bounded from above (alone or against another clock); clocks
// bounded only from below cost O(dim). Allocates only for more than 256 clocks.
uint32_t minimalConstraints(const int32_t* d, uint32_t dim, uint32_t* bitMatrix);

// The constraints that the minimal-graph encoding stores: minimalConstraints without the
// trivial lower bounds x >= 0, which every decoded zone satisfies anyway. Returns the count.
uint32_t minimalStoredConstraints(const int32_t* d, uint32_t dim, uint32_t* bitMatrix);

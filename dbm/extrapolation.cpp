#include "dbm/extrapolation.h"

#include "base/bit_set.h"
#include "dbm/dbm.h"
#include "dbm/scratch_words.h"

namespace {

// The lower bound x_j > k that replaces a lower bound beyond the clock's constant k; a clock
// without a constant keeps only x_j >= 0.
inline RawBound beyondConstant(int32_t k) { return k >= 0 ? -2 * k : DBM_LE_ZERO; }

// Shared by both diagonal operators: l is the constant of a clock's own row (lower-bound
// comparisons), u the constant of its column and of its lower bound. An entry (i, j), i > 0,
// is released when x_i's lower bound is beyond l[i], when the entry itself is beyond l[i], or
// when x_j's lower bound is beyond u[j]. The row loops have no branch, so that the compiler
// vectorises them. Entries are only loosened, so only the rows that changed need closing again.
//
// Two kinds of change need no closing, which keeps the closure to the rows of the active clocks
// whose bounds lie beyond their constants:
// - A column j whose lower bound is beyond u[j] goes in every row. The closure would give back
//   each entry (i, j) as (i, 0) plus the new (0, j), the only path left into x_j, so it is
//   written as that sum directly; a row keeps its other triangles, since its entries only grow.
// - A row that goes whole is all infinity, which is closed.
void extrapolateDiagonal(int32_t* d, uint32_t dim, const int32_t* l, const int32_t* u) {
  // -1 where the column goes whole, else 0 (column 0 never goes), and the column's new lower
  // bound (0, j) there. Dense, so that the row loops below stay branch-free.
  ScratchWords<256> scratch(2 * dim);
  int32_t* beyond = reinterpret_cast<int32_t*>(scratch.get());
  RawBound* newLower = reinterpret_cast<RawBound*>(scratch.get() + dim);
  bool anyBeyond = false;
  for (uint32_t j = 1; j < dim; ++j) {
    if (dbmBoundValue(d[j]) < -u[j]) {
      beyond[j] = -1;
      newLower[j] = beyondConstant(u[j]);
      anyBeyond = true;
    }
  }
  ScratchWords<8> changedRows(dbmClockSetWords(dim));
  bool changed = false;
  for (uint32_t i = 1; i < dim; ++i) {
    int32_t* rowI = d + i * dim;
    if (dbmBoundValue(d[i]) < -l[i]) {
      for (uint32_t j = 0; j < dim; ++j) rowI[j] = DBM_INFINITY;
      rowI[i] = DBM_LE_ZERO;
      continue;
    }
    // A negative constant sent the whole row above, so rowBound >= 0 and the diagonal (0, <=)
    // stays. Every entry of the row is at most its bound to 0 (the lower bounds are at most 0):
    // when that one stays, so do all. Entries of the columns that go whole are rewritten below,
    // so their release is no change.
    const int32_t rowBound = l[i];
    uint32_t released = 0;
    if (dbmBoundValue(rowI[0]) > rowBound) {
      for (uint32_t j = 0; j < dim; ++j) {
        const int32_t dij = rowI[j];
        const int32_t goes = -int32_t{dbmBoundValue(dij) > rowBound} & ~beyond[j];
        const int32_t result = (goes & DBM_INFINITY) | (~goes & dij);
        released += static_cast<uint32_t>(result != dij);
        rowI[j] = result;
      }
    }
    if (anyBeyond) {
      const int32_t toZero = rowI[0];
      if (toZero < DBM_INFINITY) {
        for (uint32_t j = 0; j < dim; ++j) {
          const int32_t through = dbmBoundSum(toZero, newLower[j]);
          rowI[j] = (beyond[j] & through) | (~beyond[j] & rowI[j]);
        }
      } else {
        for (uint32_t j = 0; j < dim; ++j)
          rowI[j] = (beyond[j] & DBM_INFINITY) | (~beyond[j] & rowI[j]);
      }
      rowI[i] = DBM_LE_ZERO;
    }
    if (released != 0) {
      base::setBit(changedRows.get(), i);
      changed = true;
    }
  }
  // Row 0 last: the rows above read the lower bounds as they were. Its new entries are closed:
  // (0, j) is the tightest path into x_j.
  if (anyBeyond) {
    for (uint32_t j = 1; j < dim; ++j) d[j] = (beyond[j] & newLower[j]) | (~beyond[j] & d[j]);
  }
  if (changed) dbmCloseLoosenedRows(d, dim, changedRows.get());
}

}  // namespace

void dbmExtrapolateMax(int32_t* d, uint32_t dim, const int32_t* m) {
  bool changed = false;
  for (uint32_t i = 1; i < dim; ++i) {
    if (dbmBoundValue(d[i]) < -m[i]) {
      d[i] = beyondConstant(m[i]);
      changed |= m[i] > DBM_NO_CONSTANT;
    }
  }
  for (uint32_t i = 1; i < dim; ++i) {
    int32_t* rowI = d + i * dim;
    for (uint32_t j = 0; j < dim; ++j) {
      if (j == i) continue;
      const int32_t dij = rowI[j];
      if (m[j] == DBM_NO_CONSTANT) {
        // The column of a clock without constant becomes that of a released clock; this alone
        // keeps the matrix canonical.
        rowI[j] = rowI[0];
      } else if (dbmBoundValue(dij) > m[i] && dij < DBM_INFINITY) {
        rowI[j] = DBM_INFINITY;
        changed |= m[i] > DBM_NO_CONSTANT;
      } else if (dbmBoundValue(dij) < -m[j]) {
        rowI[j] = -2 * m[j];
        changed = true;
      }
    }
  }
  if (changed) dbmCanonicalise(d, dim);
}

void dbmExtrapolateMaxDiagonal(int32_t* d, uint32_t dim, const int32_t* m) {
  extrapolateDiagonal(d, dim, m, m);
}

void dbmExtrapolateLUDiagonal(int32_t* d, uint32_t dim, const int32_t* l, const int32_t* u) {
  extrapolateDiagonal(d, dim, l, u);
}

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
// when x_j's lower bound is beyond u[j]. The row loop has no branch, so that the compiler
// vectorises it: the diagonal is released with the rest and put back afterwards. Entries are
// only loosened, so only the rows that changed need closing again.
void extrapolateDiagonal(int32_t* d, uint32_t dim, const int32_t* l, const int32_t* u) {
  // -1 where the column goes, else 0; column 0 (x_0 = 0) never goes and stays at the zero the
  // scratch starts with.
  ScratchWords<256> scratch(dim);
  int32_t* columnBeyond = reinterpret_cast<int32_t*>(scratch.get());
  for (uint32_t j = 1; j < dim; ++j) columnBeyond[j] = -int32_t{dbmBoundValue(d[j]) < -u[j]};
  ScratchWords<8> changedRows(dbmClockSetWords(dim));
  bool changed = false;
  for (uint32_t i = 1; i < dim; ++i) {
    int32_t* rowI = d + i * dim;
    // Every finite value exceeds this bound when the whole row goes.
    const int32_t rowBound = dbmBoundValue(d[i]) < -l[i] ? DBM_NO_CONSTANT - 1 : l[i];
    const bool diagonalGoes = 0 > rowBound || columnBeyond[i] != 0;
    uint32_t released = 0;
    for (uint32_t j = 0; j < dim; ++j) {
      const int32_t dij = rowI[j];
      const int32_t goes = -int32_t{dbmBoundValue(dij) > rowBound} | columnBeyond[j];
      const int32_t result = (goes & DBM_INFINITY) | (~goes & dij);
      released += static_cast<uint32_t>(result != dij);
      rowI[j] = result;
    }
    rowI[i] = DBM_LE_ZERO;
    if (released != static_cast<uint32_t>(diagonalGoes)) {
      base::setBit(changedRows.get(), i);
      changed = true;
    }
  }
  // Row 0 last: the rows above read the lower bounds as they were.
  for (uint32_t j = 1; j < dim; ++j) {
    if (columnBeyond[j] != 0) {
      const RawBound b = beyondConstant(u[j]);
      if (b != d[j]) {
        d[j] = b;
        base::setBit(changedRows.get(), 0);
        changed = true;
      }
    }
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

#include "dbm/extrapolation.h"

#include "dbm/dbm.h"

namespace {

// The lower bound x_j > k that replaces a lower bound beyond the clock's constant k; a clock
// without a constant keeps only x_j >= 0.
inline RawBound beyondConstant(int32_t k) { return k >= 0 ? -2 * k : DBM_LE_ZERO; }

// Shared by both diagonal operators: l is the constant of a clock's own row (lower-bound
// comparisons), u the constant of its column and of its lower bound.
void extrapolateDiagonal(int32_t* d, uint32_t dim, const int32_t* l, const int32_t* u) {
  bool changed = false;
  for (uint32_t i = 1; i < dim; ++i) {
    int32_t* rowI = d + i * dim;
    const bool rowBeyond = dbmBoundValue(d[i]) < -l[i];
    for (uint32_t j = 0; j < dim; ++j) {
      if (j == i || rowI[j] == DBM_INFINITY) continue;
      if (rowBeyond || dbmBoundValue(rowI[j]) > l[i] || dbmBoundValue(d[j]) < -u[j]) {
        rowI[j] = DBM_INFINITY;
        changed = true;
      }
    }
  }
  for (uint32_t j = 1; j < dim; ++j) {
    if (dbmBoundValue(d[j]) < -u[j]) {
      const RawBound b = beyondConstant(u[j]);
      if (b != d[j]) {
        d[j] = b;
        changed = true;
      }
    }
  }
  if (changed) dbmCanonicalise(d, dim);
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

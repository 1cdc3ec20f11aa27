/*
 * Works on zones of clocks stored as dim by dim matrices in row order, where entry (i, j) bounds
 * x_i - x_j and clock 0 stands for the constant 0. A raw bound is twice its value, plus 1 when
 * weak, so the smaller integer is the tighter bound. The zone operations build on canonical form,
 * in which no path through other clocks beats a direct entry. Tightening closes the matrix again
 * through one edge, through marked clocks or through every clock, and reports an emptied zone as
 * false.
 */
#include "dbm/dbm.h"

#include <cassert>
#include <cmath>

#include "dbm/scratch_words.h"

namespace {

// Clock sets of up to 256 clocks stay on the stack.
using ScratchClockSet = ScratchWords<8>;

// The raw value -1 lies below (0, <=), which is 1 and is what a canonical matrix holds here. Only
// this entry is written, so the rest of an emptied matrix may be half updated and must not be read
// as a zone.
inline void markEmpty(int32_t* d) { d[0] = -1; }

enum EntryChange { ENTRY_KEPT, ENTRY_TIGHTENED, ENTRY_EMPTIED };

// Stores b at (i, j) when it is tighter than the entry, without closing. ENTRY_EMPTIED: the pair
// (i, j), (j, i) became inconsistent and the matrix is marked empty.
inline EntryChange tightenEntry(int32_t* d, uint32_t dim, uint32_t i, uint32_t j, RawBound b) {
  int32_t& dij = d[i * dim + j];
  if (b >= dij) return ENTRY_KEPT;
  // The store comes before the test, so on the diagonal the opposite entry read below is b itself.
  dij = b;
  if (!dbmIsInconsistent(b, d[j * dim + i])) return ENTRY_TIGHTENED;
  markEmpty(d);
  return ENTRY_EMPTIED;
}

// rowI[j] := min(rowI[j], dik + rowK[j]) over the finite rowK[j], for a finite dik. The loop
// has no branch so that the compiler vectorises it: the sum is formed in unsigned arithmetic
// (an infinite rowK[j] wraps harmlessly) and discarded by the select when rowK[j] is infinite.
inline void relaxRow(int32_t* rowI, const int32_t* rowK, int32_t dik, uint32_t dim) {
  const uint32_t a = static_cast<uint32_t>(dik);
  for (uint32_t j = 0; j < dim; ++j) {
    const int32_t dkj = rowK[j], dij = rowI[j];
    const uint32_t b = static_cast<uint32_t>(dkj);
    // Two weak bounds each carry a 1, and a weak plus a strict one must lose it, so one is taken
    // off whenever either is weak. For <= 3 and < -2, 7 + (-4) - 1 = 2, which is < 1; for <= 3 and
    // <= 2, 7 + 5 - 1 = 11, which is <= 5.
    const int32_t sum = static_cast<int32_t>(a + b - ((a | b) & 1));
    rowI[j] = dkj < DBM_INFINITY && sum < dij ? sum : dij;
  }
}

// One pivot of the closure: every row i != k whose entry (i, k) is finite is relaxed through
// k. Returns false (after marking the matrix empty) as soon as a diagonal entry drops below
// (0, <=).
bool closeThrough(int32_t* d, uint32_t dim, uint32_t k) {
  const int32_t* rowK = d + k * dim;
  for (uint32_t i = 0; i < dim; ++i) {
    // Relaxing row k through itself would only add its diagonal (0, <=) and change nothing.
    if (i == k) continue;
    int32_t* rowI = d + i * dim;
    const int32_t dik = rowI[k];
    if (dik < DBM_INFINITY) relaxRow(rowI, rowK, dik, dim);
    if (rowI[i] < DBM_LE_ZERO) {
      markEmpty(d);
      return false;
    }
  }
  return true;
}

// Stores b at (i, j) when it is tighter, for the batch operations. Returns false on
// inconsistency (the matrix is then marked empty); counts and remembers a changed entry.
struct BatchTightener {
  int32_t* d;
  uint32_t dim;
  uint32_t* clockSet;
  // Counts stored changes, so tightening the same entry twice gives 2 and takes the general path
  // in finish.
  uint32_t changed = 0;
  uint32_t lastI = 0, lastJ = 0;

  bool add(uint32_t i, uint32_t j, RawBound b) {
    const EntryChange change = tightenEntry(d, dim, i, j, b);
    if (change != ENTRY_TIGHTENED) return change == ENTRY_KEPT;
    base::setBit(clockSet, i);
    base::setBit(clockSet, j);
    ++changed;
    lastI = i;
    lastJ = j;
    return true;
  }

  bool finish() {
    if (changed == 0) return true;
    if (changed == 1) {
      // One consistent edge cannot empty a canonical zone: any cycle through it is at least as
      // heavy as the edge plus its opposite entry, and that pair was checked in add. Hence no
      // result to test.
      dbmPropagateEdge(d, dim, lastI, lastJ);
      return true;
    }
    // With several edges, each pair can be consistent while a longer cycle is not, such as three
    // differences of <= -1 around three clocks, so this step can still fail.
    return dbmCanonicaliseMarked(d, dim, clockSet);
  }
};

#ifdef ZK_EXPENSIVE_CHECKS
#define ZK_ASSERT_CANONICAL(d, dim) assert(dbmIsCanonical(d, dim) && "matrix is canonical")
#else
#define ZK_ASSERT_CANONICAL(d, dim) ((void)0)
#endif

}  // namespace

bool dbmIsCanonical(const int32_t* d, uint32_t dim) {
  for (uint32_t i = 0; i < dim; ++i) {
    // An exact match is required, so a matrix marked empty is not canonical either.
    if (d[i * dim + i] != DBM_LE_ZERO) return false;
    for (uint32_t k = 0; k < dim; ++k) {
      const int32_t dik = d[i * dim + k];
      if (dik >= DBM_INFINITY) continue;
      for (uint32_t j = 0; j < dim; ++j) {
        const int32_t dkj = d[k * dim + j];
        if (dkj < DBM_INFINITY && dbmBoundSum(dik, dkj) < d[i * dim + j]) return false;
      }
    }
  }
  return true;
}

const char* dbmRelationName(Relation relation) {
  switch (relation) {
  case RELATION_DIFFERENT: return "Different";
  case RELATION_SUPERSET: return "Superset";
  case RELATION_SUBSET: return "Subset";
  case RELATION_EQUAL: return "Equal";
  }
  return "Error";
}

// Leaves each clock at zero or above and otherwise free. The result is already closed, since no
// finite entry leads from one clock to another or to clock 0.
void dbmMakeUnconstrained(int32_t* d, uint32_t dim) {
  for (uint32_t j = 0; j < dim; ++j) d[j] = DBM_LE_ZERO;
  for (uint32_t i = 1; i < dim; ++i) {
    int32_t* row = d + i * dim;
    for (uint32_t j = 0; j < dim; ++j) row[j] = DBM_INFINITY;
    row[i] = DBM_LE_ZERO;
  }
}

void dbmMakeOrigin(int32_t* d, uint32_t dim) {
  const uint32_t n = dim * dim;
  for (uint32_t e = 0; e < n; ++e) d[e] = DBM_LE_ZERO;
}

bool dbmCanonicalise(int32_t* d, uint32_t dim) {
  for (uint32_t k = 0; k < dim; ++k)
    if (!closeThrough(d, dim, k)) return false;
  return true;
}

void dbmPropagateEdge(int32_t* d, uint32_t dim, uint32_t i, uint32_t j) {
  assert(i != j && i < dim && j < dim && "entry off the diagonal and inside the matrix");
  // With two clocks there is no third one to route a path through.
  if (dim <= 2) return;
  const int32_t dij = d[i * dim + j];
  assert(!dbmIsInconsistent(dij, d[j * dim + i]) && "tightened entry is consistent");
  const int32_t* rowJ = d + j * dim;
  int32_t* rowI = d + i * dim;
  // Row i needs its own step: in the loop below, r == i gives s equal to the entry just tightened,
  // so it would be skipped.
  relaxRow(rowI, rowJ, dij, dim);
  for (uint32_t r = 0; r < dim; ++r) {
    int32_t* rowR = d + r * dim;
    const int32_t dri = rowR[i];
    if (dri >= DBM_INFINITY) continue;
    const int32_t s = dbmBoundSum(dri, dij);
    // If going through the new edge does not improve (r, j), it improves nothing else in row r
    // either, because the old row already accounts for going on from j. This also skips row j, so
    // rowJ stays unchanged while it is being read.
    if (s >= rowR[j]) continue;
    rowR[j] = s;
    relaxRow(rowR, rowJ, s, dim);
  }
  ZK_ASSERT_CANONICAL(d, dim);
}

// Marked clocks are enough as pivots when the matrix was canonical before its entries were
// tightened and both ends of each changed entry are marked. On a shortest path, neighbouring old
// edges merge into one, so the inner stops that remain are ends of changed entries.
bool dbmCanonicaliseMarked(int32_t* d, uint32_t dim, const uint32_t* clockSet) {
  if (dim <= 1) return true;
  const uint32_t words = dbmClockSetWords(dim);
  for (uint32_t w = 0; w < words; ++w) {
    for (uint32_t bits = clockSet[w]; bits != 0; bits &= bits - 1) {
      const uint32_t k = w * 32 + static_cast<uint32_t>(__builtin_ctz(bits));
      assert(k < dim && "marked clock inside the matrix");
      if (!closeThrough(d, dim, k)) return false;
    }
  }
  return true;
}

// For a non-empty zone in which only entries of the marked rows were raised. Every clock serves as
// pivot, since a raised entry may be implied through any of them, but unmarked rows are still
// closed and stay as they are. Raising bounds cannot empty a zone, so there is no result.
void dbmCloseLoosenedRows(int32_t* d, uint32_t dim, const uint32_t* rowSet) {
  const uint32_t words = dbmClockSetWords(dim);
  for (uint32_t k = 0; k < dim; ++k) {
    const int32_t* rowK = d + k * dim;
    for (uint32_t w = 0; w < words; ++w) {
      for (uint32_t bits = rowSet[w]; bits != 0; bits &= bits - 1) {
        const uint32_t i = w * 32 + static_cast<uint32_t>(__builtin_ctz(bits));
        assert(i < dim && "marked row inside the matrix");
        int32_t* rowI = d + i * dim;
        const int32_t dik = rowI[k];
        if (i != k && dik < DBM_INFINITY) relaxRow(rowI, rowK, dik, dim);
      }
    }
  }
  ZK_ASSERT_CANONICAL(d, dim);
}

bool dbmTighten(int32_t* d, uint32_t dim, uint32_t i, uint32_t j, RawBound b) {
  assert(i < dim && j < dim && "entry inside the matrix");
  ZK_ASSERT_CANONICAL(d, dim);
  const EntryChange change = tightenEntry(d, dim, i, j, b);
  if (change == ENTRY_TIGHTENED) dbmPropagateEdge(d, dim, i, j);
  return change != ENTRY_EMPTIED;
}

// Leaves the matrix unclosed. The caller collects the marks of several calls in one clockSet,
// which is only added to here, and then passes it to dbmCanonicaliseMarked.
bool dbmTightenUnclosed(int32_t* d, uint32_t dim, uint32_t i, uint32_t j, RawBound b,
                        uint32_t* clockSet) {
  assert(i < dim && j < dim && "entry inside the matrix");
  const EntryChange change = tightenEntry(d, dim, i, j, b);
  if (change == ENTRY_TIGHTENED) {
    base::setBit(clockSet, i);
    base::setBit(clockSet, j);
  }
  return change != ENTRY_EMPTIED;
}

bool dbmTightenList(int32_t* d, uint32_t dim, const ClockConstraint* constraints, uint32_t count) {
  if (count == 0) return true;
  ScratchClockSet set(dbmClockSetWords(dim));
  BatchTightener batch{d, dim, set.get()};
  for (uint32_t c = 0; c < count; ++c) {
    const ClockConstraint& k = constraints[c];
    assert(k.i >= 0 && k.j >= 0 && static_cast<uint32_t>(k.i) < dim &&
           static_cast<uint32_t>(k.j) < dim && "constraint inside the matrix");
    if (!batch.add(static_cast<uint32_t>(k.i), static_cast<uint32_t>(k.j), k.b)) return false;
  }
  return batch.finish();
}

bool dbmPinClock(int32_t* d, uint32_t dim, uint32_t clock, int32_t value) {
  assert(clock >= 1 && clock < dim && "a model clock");
  assert(value >= 0 && value <= DBM_MAX_CONSTANT && "an accepted clock value");
  EntryChange change = tightenEntry(d, dim, clock, 0, dbmWeakBound(value));
  if (change != ENTRY_EMPTIED) {
    const EntryChange lowerChange = tightenEntry(d, dim, 0, clock, dbmWeakBound(-value));
    // An unchanged lower bound must not hide that the upper one was tightened, or the closing
    // below would be skipped.
    if (lowerChange != ENTRY_KEPT) change = lowerChange;
  }
  // Both new entries join clock 0 and the pinned clock, so these two pivots close the matrix.
  // Pinning a clock in [2, 5] to 7 keeps the upper bound, but the lower one, <= -7, contradicts <=
  // 5 and empties the zone. On failure the clock's own diagonal is marked too.
  if (change == ENTRY_EMPTIED ||
      (change == ENTRY_TIGHTENED && (!closeThrough(d, dim, 0) || !closeThrough(d, dim, clock)))) {
    d[clock * dim + clock] = -1;
    return false;
  }
  return true;
}

bool dbmIntersectWith(int32_t* d, const int32_t* s, uint32_t dim) {
  if (dim <= 1) return true;
  ZK_ASSERT_CANONICAL(d, dim);
  ZK_ASSERT_CANONICAL(s, dim);
  ScratchClockSet set(dbmClockSetWords(dim));
  BatchTightener batch{d, dim, set.get()};
  for (uint32_t i = 0; i < dim; ++i) {
    const int32_t* rowS = s + i * dim;
    const int32_t* rowD = d + i * dim;
    for (uint32_t j = 0; j < dim; ++j)
      if (rowS[j] < rowD[j] && i != j && !batch.add(i, j, rowS[j])) return false;
  }
  return batch.finish();
}

// A quick filter that changes nothing. False proves the zones disjoint; true does not prove that
// they meet, because a longer cycle alternating between the two matrices can still be
// contradictory. The diagonal is not looked at, so an empty mark goes unnoticed.
bool dbmMayIntersect(const int32_t* a, const int32_t* b, uint32_t dim) {
  for (uint32_t i = 0; i < dim; ++i)
    for (uint32_t j = 0; j < dim; ++j)
      if (i != j && dbmIsInconsistent(a[i * dim + j], b[j * dim + i])) return false;
  return true;
}

void dbmDelay(int32_t* d, uint32_t dim) {
  ZK_ASSERT_CANONICAL(d, dim);
  // Dropping the upper bounds keeps the matrix closed: differences between clocks do not change,
  // and no path from another clock reaches clock 0 any more.
  for (uint32_t i = 1; i < dim; ++i) d[i * dim] = DBM_INFINITY;
}

void dbmPast(int32_t* d, uint32_t dim) {
  for (uint32_t i = 1; i < dim; ++i) {
    if (d[i] >= DBM_LE_ZERO) continue;
    // Time can run back only until some clock reaches 0, so a clock that is ahead of another keeps
    // that lead as its lower bound. With x1 - x2 = 3 and x1 in [5, 7], the entry (2, 1) is <= -3,
    // raw -5, and x1 may sink to 3 but no further.
    int32_t lower = DBM_LE_ZERO;
    for (uint32_t k = 1; k < dim; ++k) {
      const int32_t dki = d[k * dim + i];
      if (dki < lower) lower = dki;
    }
    d[i] = lower;
  }
  ZK_ASSERT_CANONICAL(d, dim);
}

void dbmReleaseClock(int32_t* d, uint32_t dim, uint32_t clock) {
  assert(clock >= 1 && clock < dim && "a model clock");
  int32_t* rowX = d + clock * dim;
  for (uint32_t i = 0; i < dim; ++i) {
    if (i == clock) continue;
    rowX[i] = DBM_INFINITY;
    // The released clock is at least 0, so x_i minus it is bounded by the upper bound of x_i
    // alone. For i = 0 this copies (0, <=) and gives the clock its lower bound of 0.
    d[i * dim + clock] = d[i * dim];
  }
  ZK_ASSERT_CANONICAL(d, dim);
}

void dbmAssignClock(int32_t* d, uint32_t dim, uint32_t clock, int32_t value) {
  assert(clock >= 1 && clock < dim && "a model clock");
  assert(value >= 0 && value <= DBM_MAX_CONSTANT && "an accepted clock value");
  int32_t* rowX = d + clock * dim;
  const RawBound upper = dbmWeakBound(value), lower = dbmWeakBound(-value);
  // Both bounds must be in place before the loop. At k == clock it reads them back and rebuilds
  // the diagonal: for value 3, 7 + (-5) - 1 = 1, which is (0, <=).
  rowX[0] = upper;
  d[clock] = lower;
  for (uint32_t k = 1; k < dim; ++k) {
    const int32_t d0k = d[k], dk0 = d[k * dim];
    rowX[k] = d0k < DBM_INFINITY ? dbmBoundSum(upper, d0k) : DBM_INFINITY;
    d[k * dim + clock] = dk0 < DBM_INFINITY ? dbmBoundSum(dk0, lower) : DBM_INFINITY;
  }
  ZK_ASSERT_CANONICAL(d, dim);
}

void dbmWeakenUpperBounds(int32_t* d, uint32_t dim) {
  for (uint32_t i = 1; i < dim; ++i) {
    int32_t* rowI = d + i * dim;
    const int32_t di0 = rowI[0];
    if (di0 >= DBM_INFINITY || dbmIsWeak(di0)) continue;
    // Setting the low bit turns < v into <= v. This is provisional, since a strict difference to
    // another clock may still force the strict bound.
    rowI[0] = di0 | 1;
    for (uint32_t j = 0; j < dim; ++j) {
      const int32_t dij = rowI[j], dj0 = d[j * dim];
      if (dij >= DBM_INFINITY || dj0 >= DBM_INFINITY) continue;
      // x_i - x_j with its own strictness, plus the value of x_j's upper bound taken as weak.
      const int32_t implied = 2 * (dbmBoundValue(dij) + dbmBoundValue(dj0)) + (dij & 1);
      // With x1 < 5, x1 - x2 < 3 and x2 <= 2, implied is 2 * (3 + 2) + 0 = 10, below the weakened
      // 11, so x1 stays strict. In a canonical matrix implied cannot fall below the original
      // bound, so the first hit is final. Ignoring the strictness of x_j's bound makes the order
      // of rows irrelevant.
      if (implied < rowI[0]) {
        rowI[0] = implied;
        break;
      }
    }
  }
}

// The entrywise maximum of two canonical matrices is canonical, so no closing follows. Both zones
// must be non-empty, because the first and last diagonal entries are skipped and an empty mark in
// s would be missed.
void dbmHullWith(int32_t* d, const int32_t* s, uint32_t dim) {
  if (dim <= 1) return;
  const uint32_t last = dim * dim - 1;
  for (uint32_t e = 1; e < last; ++e)
    if (s[e] > d[e]) d[e] = s[e];
  ZK_ASSERT_CANONICAL(d, dim);
}

Relation dbmCompare(const int32_t* a, const int32_t* b, uint32_t dim) {
  // For dim 1, last would be 0 and e would start beyond it, so the code below would read outside
  // the matrix.
  if (dim <= 1 || a == b) return RELATION_EQUAL;
  const uint32_t last = dim * dim - 1;
  uint32_t e = 1;
  while (e < last && a[e] == b[e]) ++e;
  if (e == last) return RELATION_EQUAL;
  // The first difference settles which relation is still possible, and one later difference the
  // other way makes the zones incomparable. The result describes a relative to b, and is exact for
  // canonical non-empty matrices.
  if (b[e] < a[e]) {
    for (++e; e < last; ++e)
      if (a[e] < b[e]) return RELATION_DIFFERENT;
    return RELATION_SUPERSET;
  }
  for (++e; e < last; ++e)
    if (b[e] < a[e]) return RELATION_DIFFERENT;
  return RELATION_SUBSET;
}

bool dbmHasNoUpperBounds(const int32_t* d, uint32_t dim) {
  for (uint32_t i = 1; i < dim; ++i)
    if (d[i * dim] != DBM_INFINITY) return false;
  return true;
}

// A true flag asks for a value; an unflagged clock's value is taken as fixed and must fit the
// zone. Clocks are settled in index order, and canonical form ensures that a choice within the
// bounds found leaves room for the remaining ones.
void dbmPickPoint(const int32_t* d, uint32_t dim, float* values, bool* flags) {
  for (uint32_t i = 1; i < dim; ++i) {
    if (!flags[i]) continue;
    const int32_t* rowI = d + i * dim;
    float lo = static_cast<float>(-dbmBoundValue(d[i]));
    bool loStrict = dbmIsStrict(d[i]);
    float hi = static_cast<float>(dbmBoundValue(rowI[0]));
    bool hiStrict = dbmIsStrict(rowI[0]);
    for (uint32_t j = 1; j < dim; ++j) {
      if (j == i || flags[j]) continue;
      const float vj = values[j];
      const int32_t dij = rowI[j], dji = d[j * dim + i];
      if (dij < DBM_INFINITY) {
        // An equal sum still matters when it is strict and the current bound is weak.
        const float sum = static_cast<float>(dbmBoundValue(dij)) + vj;
        if (sum < hi || (sum == hi && dbmIsStrict(dij))) {
          hi = sum;
          hiStrict = dbmIsStrict(dij);
        }
      }
      if (dji < DBM_INFINITY) {
        const float sum = static_cast<float>(-dbmBoundValue(dji)) + vj;
        if (sum > lo || (sum == lo && dbmIsStrict(dji))) {
          lo = sum;
          loStrict = dbmIsStrict(dji);
        }
      }
    }
    float v;
    if (!loStrict && lo == std::floor(lo)) {
      v = lo;
    } else {
      // The next integer above lo is tried first. For lo = 2 strict and hi = 3 strict, n = 3 does
      // not fit and the midpoint 2.5 is taken; with hi weak, 3 itself fits. For lo = hi = 2.5,
      // both weak, the last branch returns 2.5.
      const float n = std::floor(lo + 1.0f);
      if (n < hi || (n <= hi && !hiStrict))
        v = n;
      else if (hiStrict)
        v = (lo + hi) * 0.5f;
      else
        v = hi;
    }
    values[i] = v;
    // From here on this clock counts as fixed and narrows the range of those after it.
    flags[i] = false;
  }
}

#pragma once
// Zones as difference-bound matrices: free functions over a row-major dim x dim array of raw
// bounds, entry (i, j) bounding x_i - x_j and clock 0 being the reference clock. Between calls
// a matrix is canonical (every entry the tightest bound implied by the others), or the
// operation that emptied it returned false and left the mark D[0][0] = -1; the rest of an
// empty matrix is unspecified and callers drop it. Nothing here allocates, except a scratch
// clock set on the heap for matrices of more than 256 clocks.

#include <cstdint>

#include "base/bit_set.h"
#include "dbm/raw_bound.h"

// The relation of a first zone to a second. The values are bit sets: SUPERSET | SUBSET is EQUAL.
enum Relation : int32_t {
  RELATION_DIFFERENT = 0,  // neither contains the other
  RELATION_SUPERSET = 1,   // the first contains the second
  RELATION_SUBSET = 2,     // the first is contained in the second
  RELATION_EQUAL = 3,
};

// "Different", "Superset", "Subset", "Equal"; "Error" for any other value.
const char* dbmRelationName(Relation relation);

// One constraint x_i - x_j bounded by b, as guards and invariants are compiled.
struct ClockConstraint {
  int32_t i;
  int32_t j;
  RawBound b;
};

// A clock set is a bit vector of dbmClockSetWords(dim) words: bit (k mod 32) of word k / 32
// stands for clock k.
inline constexpr uint32_t dbmClockSetWords(uint32_t dim) { return base::bitSetWords(dim); }

// ---- Creation ----------------------------------------------------------------------------

// Every valuation with non-negative clocks: row 0 (0, <=), the diagonal (0, <=), the rest
// infinite.
void dbmMakeUnconstrained(int32_t* d, uint32_t dim);

// Every clock equal to 0: all entries (0, <=).
void dbmMakeOrigin(int32_t* d, uint32_t dim);

// ---- Closure -----------------------------------------------------------------------------

// Full O(dim^3) closure of any matrix. Returns false and marks the matrix empty when a
// negative cycle shows up; it stops at the first one it finds.
bool dbmCanonicalise(int32_t* d, uint32_t dim);

// O(dim^2) closure after the single entry (i, j) of a canonical matrix was tightened, i != j.
// Precondition: the tightened entry is consistent with (j, i) (dbmTighten checks this first);
// the result is then canonical and non-empty. Does nothing when dim <= 2.
void dbmPropagateEdge(int32_t* d, uint32_t dim, uint32_t i, uint32_t j);

// Closure through the marked clocks only, in increasing order: enough when the matrix was
// canonical before entries between marked clocks were tightened. O(marked * dim^2). Returns
// false and marks the matrix empty on a negative cycle; true at once when dim <= 1.
bool dbmCanonicaliseMarked(int32_t* d, uint32_t dim, const uint32_t* clockSet);

// Closure of a matrix that was canonical and non-empty before entries of the marked rows were
// loosened (raised, up to infinity), as extrapolation does. Loosening cannot lower any path, so
// the entries that kept their value are already final and only the marked rows are relaxed,
// through every pivot: O(marked * dim^2). The result is canonical and non-empty.
void dbmCloseLoosenedRows(int32_t* d, uint32_t dim, const uint32_t* rowSet);

// ---- Constraints -------------------------------------------------------------------------

// Adds x_i - x_j bounded by b and keeps the matrix canonical with the incremental closure. A
// bound no tighter than the current entry changes nothing. Returns false and marks the matrix
// empty when the pair (i, j), (j, i) becomes inconsistent. i == j is allowed, because clock
// indices of guards and properties are computed at run time (x[a] - x[b] with a == b): the
// constraint 0 < b or 0 <= b then either holds everywhere or empties the zone.
bool dbmTighten(int32_t* d, uint32_t dim, uint32_t i, uint32_t j, RawBound b);

// Stores x_i - x_j bounded by b (i == j as for dbmTighten) without closing, and sets the bits
// of i and j in clockSet when the entry changed. Returns false and marks the matrix empty when the
// pair becomes inconsistent. After a batch, the caller closes with dbmCanonicaliseMarked over
// clockSet.
bool dbmTightenUnclosed(int32_t* d, uint32_t dim, uint32_t i, uint32_t j, RawBound b,
                        uint32_t* clockSet);

// Adds the count constraints (i == j as for dbmTighten), then closes once: not at all when none
// changed an entry, incrementally for one, through the touched clocks for several. Returns false
// and marks the matrix empty when the result is empty.
bool dbmTightenList(int32_t* d, uint32_t dim, const ClockConstraint* constraints, uint32_t count);

// Adds x_clock = value (clock >= 1, 0 <= value <= DBM_MAX_CONSTANT). Returns false when the
// result is empty; then D[0][0] and D[clock][clock] are both -1.
bool dbmPinClock(int32_t* d, uint32_t dim, uint32_t clock, int32_t value);

// d := d intersected with s; both canonical, of the same dim. Closes like dbmTightenList.
// Returns false and marks d empty when the intersection is empty; true at once when dim <= 1.
bool dbmIntersectWith(int32_t* d, const int32_t* s, uint32_t dim);

// False when some pair of opposite entries taken one from a and one from b is inconsistent:
// then a and b do not intersect. True does not prove that they do.
bool dbmMayIntersect(const int32_t* a, const int32_t* b, uint32_t dim);

// ---- Time and clocks (canonical in, canonical out, never empty) ---------------------------

// Time elapse: removes every upper bound x_i - 0.
void dbmDelay(int32_t* d, uint32_t dim);

// The past: every lower bound becomes the tightest bound implied by the differences (or 0).
// Only row 0 changes.
void dbmPast(int32_t* d, uint32_t dim);

// Forgets every constraint on the clock except x >= 0.
void dbmReleaseClock(int32_t* d, uint32_t dim, uint32_t clock);

// Sets the clock to value (clock >= 1, 0 <= value <= DBM_MAX_CONSTANT).
void dbmAssignClock(int32_t* d, uint32_t dim, uint32_t clock, int32_t value);

// Turns strict upper bounds x_i < c into x_i <= c, except where the strictness follows from
// a strict difference x_i - x_j < c - c_j with x_j <= c_j.
void dbmWeakenUpperBounds(int32_t* d, uint32_t dim);

// d := the smallest zone containing d and s (entry-wise maximum); both canonical.
void dbmHullWith(int32_t* d, const int32_t* s, uint32_t dim);

// ---- Queries -----------------------------------------------------------------------------

// The relation of a to b, both canonical and non-empty. a and b may be the same matrix (then
// EQUAL at once). Stops at the first entry that rules out both inclusions.
Relation dbmCompare(const int32_t* a, const int32_t* b, uint32_t dim);

// True when no clock has an upper bound.
bool dbmHasNoUpperBounds(const int32_t* d, uint32_t dim);

// True when no entry can be tightened through a third clock and no diagonal entry is below
// (0, <=): the matrix is closed and non-empty. O(dim^3); for assertions and tests.
bool dbmIsCanonical(const int32_t* d, uint32_t dim);

// True when the matrix carries the emptiness mark (D[0][0] below (0, <=)).
inline bool dbmIsMarkedEmpty(const int32_t* d) { return d[0] < DBM_LE_ZERO; }

// Gives every flagged clock (flags[k] true, k >= 1) a value such that the point stays inside
// the canonical non-empty zone, consistent with the values of the unflagged clocks already in
// values[], and clears its flag. Clocks are taken in increasing order. values[0] is not used.
void dbmPickPoint(const int32_t* d, uint32_t dim, float* values, bool* flags);

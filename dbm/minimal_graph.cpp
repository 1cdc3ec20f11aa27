#include "dbm/minimal_graph.h"

#include "dbm/dbm.h"
#include "dbm/scratch_words.h"

namespace {

using base::clearBit;
using base::setBit;
using base::testBit;

// The four per-clock lists of minimalConstraints for up to 256 clocks, and its clock sets,
// stay on the stack.
using ScratchClockList = ScratchWords<1024>;
using ScratchClockSet = ScratchWords<8>;

}  // namespace

uint32_t minimalConstraints(const int32_t* d, uint32_t dim, uint32_t* bitMatrix) {
  const uint32_t words = dbmBitMatrixWords(dim);
  for (uint32_t w = 0; w < words; ++w) bitMatrix[w] = 0;
  if (dim < 2) return 0;
  if (dim == 2) {
    setBit(bitMatrix, 1);
    if (d[2] == DBM_INFINITY) return 1;
    setBit(bitMatrix, 2);
    return 2;
  }

  // A released clock (its row infinite but for the diagonal: no upper bound on it or on its
  // difference with any other clock, as extrapolation leaves most clocks of a model) has no
  // constraint of its own, shares no zero cycle and implies nothing as an intermediate, so it
  // is neither a row nor a pivot below. Only the constraints into it remain to be judged.
  ScratchClockSet released(dbmClockSetWords(dim));
  for (uint32_t i = 1; i < dim; ++i) {
    const int32_t* rowI = d + i * dim;
    uint32_t finite = 0;
    for (uint32_t j = 0; j < dim; ++j) finite += static_cast<uint32_t>(rowI[j] < DBM_INFINITY);
    if (finite == 1) setBit(released.get(), i);  // the diagonal alone
  }

  // Zero-cycle classes: next[k] chains the members of a class in increasing order,
  // representatives[] lists the first member of each class and pivots[] those representatives
  // that are not released. They, and implied[] below, live in one scratch block of 4 * dim
  // words.
  constexpr uint32_t NONE = UINT32_MAX;
  ScratchClockList scratch(4 * dim);
  uint32_t* next = scratch.get();
  uint32_t* representatives = next + dim;
  uint32_t* pivots = representatives + dim;
  uint32_t classCount = 0, pivotCount = 0;
  for (uint32_t k = 0; k < dim; ++k) next[k] = NONE;
  ScratchClockSet placed(dbmClockSetWords(dim));
  for (uint32_t i = 0; i < dim; ++i) {
    if (testBit(placed.get(), i)) continue;
    setBit(placed.get(), i);
    representatives[classCount++] = i;
    if (testBit(released.get(), i)) continue;
    pivots[pivotCount++] = i;
    uint32_t last = i;
    for (uint32_t j = i + 1; j < dim; ++j) {
      if (testBit(placed.get(), j) || testBit(released.get(), j)) continue;
      if (dbmBoundValue(d[i * dim + j]) + dbmBoundValue(d[j * dim + i]) == 0) {
        setBit(placed.get(), j);
        next[last] = j;
        last = j;
      }
    }
  }

  // A constraint (a, b) between representatives stays unless some third representative c
  // implies it: D[a][c] + D[c][b] <= D[a][b]. implied[] counts these for one row a and all b
  // at once, a pass per pivot c over contiguous rows that the compiler vectorises. The pass of
  // c also counts b = c (through D[c][c]); every pivot b != a with a finite D[a][b] had that
  // pass, so (a, b) is implied when its count exceeds one. A released b had no pass of its own
  // (it would have counted only itself), so one count implies it. Counting instead of
  // correcting implied[c] after each pass keeps scalar stores out of the vector loop's way.
  int32_t* implied = reinterpret_cast<int32_t*>(pivots + dim);
  uint32_t count = 0;
  for (uint32_t pa = 0; pa < pivotCount; ++pa) {
    const uint32_t a = pivots[pa];
    const int32_t* rowA = d + a * dim;
    for (uint32_t b = 0; b < dim; ++b) implied[b] = 0;
    for (uint32_t pc = 0; pc < pivotCount; ++pc) {
      const uint32_t c = pivots[pc];
      const int32_t dac = rowA[c];
      if (c == a || dac == DBM_INFINITY) continue;
      const int32_t* rowC = d + c * dim;
      const uint32_t x = static_cast<uint32_t>(dac);
      for (uint32_t b = 0; b < dim; ++b) {
        const int32_t dcb = rowC[b];
        const uint32_t y = static_cast<uint32_t>(dcb);
        const int32_t sum = static_cast<int32_t>(x + y - ((x | y) & 1));  // discarded if infinite
        implied[b] +=
            static_cast<int32_t>(dcb < DBM_INFINITY) & static_cast<int32_t>(sum <= rowA[b]);
      }
    }
    for (uint32_t rb = 0; rb < classCount; ++rb) {
      const uint32_t b = representatives[rb];
      if (b == a || rowA[b] == DBM_INFINITY) continue;
      if (implied[b] > (testBit(released.get(), b) ? 0 : 1)) continue;
      setBit(bitMatrix, a * dim + b);
      ++count;
    }
  }

  for (uint32_t ra = 0; ra < classCount; ++ra) {
    const uint32_t r = representatives[ra];
    if (next[r] == NONE) continue;
    uint32_t k = r;
    for (; next[k] != NONE; k = next[k]) {
      setBit(bitMatrix, k * dim + next[k]);
      ++count;
    }
    setBit(bitMatrix, k * dim + r);
    ++count;
  }
  return count;
}

uint32_t minimalStoredConstraints(const int32_t* d, uint32_t dim, uint32_t* bitMatrix) {
  uint32_t count = minimalConstraints(d, dim, bitMatrix);
  for (uint32_t i = 1; i < dim; ++i)
    if (d[i] == DBM_LE_ZERO && testBit(bitMatrix, i)) {
      clearBit(bitMatrix, i);
      --count;
    }
  return count;
}

// The zone question of the clock-test instruction, shared by the interpreter and the
// straight-line forms. Internal to the byte-code library.
#pragma once

#include <cstdint>

#include "dbm/dbm.h"

namespace compiler {

// True when some valuation of zone d satisfies x_i - x_j < c (strict) or <= c.
inline bool zoneMeets(const int32_t* d, uint32_t dim, uint32_t i, uint32_t j, int32_t c,
                      bool strict) {
  const int32_t b = dbmBound(c, strict);
  if (d[i * dim + j] <= b) return true;             // the zone already implies it
  return int64_t{d[j * dim + i]} > 1 - int64_t{b};  // the constraint and the zone intersect
}

}  // namespace compiler

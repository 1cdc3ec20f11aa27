#pragma once
// Random canonical non-empty zones from a seeded generator, for the storage tests.

#include <cstdint>
#include <random>
#include <vector>

#include "dbm/dbm.h"

namespace storage::test {

using Zone = std::vector<int32_t>;

// A zone of dim clocks tightened by a few random constraints with constants in
// [-range, range]; a constraint that would empty the zone is skipped.
inline Zone randomZone(std::mt19937& rng, uint32_t dim, int32_t range = 5,
                       uint32_t constraints = 4) {
  Zone d(size_t{dim} * dim);
  dbmMakeUnconstrained(d.data(), dim);
  if (dim < 2) return d;
  for (uint32_t k = 0; k < constraints; ++k) {
    const uint32_t i = rng() % dim;
    const uint32_t j = (i + 1 + rng() % (dim - 1)) % dim;
    const int32_t c = static_cast<int32_t>(rng() % (2 * range + 1)) - range;
    Zone copy = d;
    if (!dbmTighten(copy.data(), dim, i, j, dbmBound(c, rng() % 2 == 0))) continue;
    d = copy;
  }
  return d;
}

}  // namespace storage::test

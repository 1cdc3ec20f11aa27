#include "storage/split_filter.h"

#include "dbm/dbm.h"

namespace storage {

bool SplitFilter::put(model::GlobalState* state) {
  const uint32_t dim = state->getDim();
  const uint32_t i = constraint.i, j = constraint.j;
  const RawBound inside = constraint.bound;
  const RawBound outside = dbmComplement(inside);
  int32_t* d = state->getZone();
  // The zone meets a constraint when the constraint is consistent with the opposite entry.
  const bool meetsInside = !dbmIsInconsistent(inside, d[j * dim + i]);
  const bool meetsOutside = !dbmIsInconsistent(outside, d[i * dim + j]);
  if (!meetsInside || !meetsOutside) return next->put(state);

  model::GlobalState* copy = state->clone();
  dbmTighten(d, dim, i, j, inside);  // both parts are non-empty: the zone meets each side
  dbmTighten(copy->getZone(), dim, j, i, outside);
  const bool first = next->put(state);
  const bool second = next->put(copy);
  return first || second;
}

}  // namespace storage

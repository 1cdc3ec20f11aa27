/*
 * Records the side of the difference constraints on which a zone lies, extrapolates the zone in
 * place, tightens it with the recorded sides and hands the state to the next filter. The constants
 * and constraints are copied at construction, while put refills the list of sides.
 */
#include "storage/basic_norm_filter.h"

#include <algorithm>
#include <cassert>

#include "dbm/extrapolation.h"

namespace storage {

BasicNormFilter::BasicNormFilter(const NormalisationInfo& info, uint32_t dim)
    : maximal(std::max(dim, 1u), DBM_NO_CONSTANT),
      differences(info.differences.begin(), info.differences.end()) {
  // Entry 0 exists even when dim is 0, because the vector is made with at least one element.
  maximal[0] = 0;
  info.mergeInto(maximal.data(), static_cast<uint32_t>(maximal.size()));
  sides.reserve(differences.size());
}

bool BasicNormFilter::put(model::GlobalState* state) {
  const uint32_t dim = state->getDim();
  assert(dim == maximal.size() && "the zone has the dimension the constants were made for");
  int32_t* d = state->getZone();
  sides.clear();
  for (const DifferenceConstraint& c : differences) {
    if (c.i >= dim || c.j >= dim) continue;
    // The bound in row i, column j limits the whole zone, so one comparison decides the side.
    if (d[c.i * dim + c.j] <= c.bound) {
      sides.push_back(
          ClockConstraint{static_cast<int32_t>(c.i), static_cast<int32_t>(c.j), c.bound});
    } else if (d[c.j * dim + c.i] <= dbmComplement(c.bound)) {
      sides.push_back(ClockConstraint{static_cast<int32_t>(c.j), static_cast<int32_t>(c.i),
                                      dbmComplement(c.bound)});
    }
  }
  dbmExtrapolateMax(d, dim, maximal.data());
  // The zone satisfied every noted constraint before it was widened, so it cannot empty.
  if (!sides.empty()) dbmTightenList(d, dim, sides.data(), static_cast<uint32_t>(sides.size()));
  return next->put(state);
}

}  // namespace storage

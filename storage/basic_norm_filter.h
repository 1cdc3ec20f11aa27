// Classical extrapolation with one maximal constant per clock, for models whose zones have
// already been split along every difference constraint: the side of each constraint that the
// zone lies on is noted first, the zone is extrapolated, and the noted constraints are added
// back, so that extrapolation never carries a zone across a difference constraint. The last
// element of the NormalisationFilter's chain.
#pragma once

#include <cstdint>
#include <vector>

#include "dbm/dbm.h"
#include "pipeline/roles.h"
#include "state/global_state.h"
#include "storage/normalisation_info.h"

namespace storage {

class BasicNormFilter final
    : public pipeline::AbstractFilter<model::GlobalState, model::GlobalState> {
public:
  // Extrapolates zones of `dim` clocks with M[k] = max(lowerBounds[k], upperBounds[k]) of
  // `info` (DBM_NO_CONSTANT for clocks the info does not cover) and its difference constraints.
  BasicNormFilter(const NormalisationInfo& info, uint32_t dim);

  // Extrapolates the zone in place, passes the state on and returns the answer. A zone that
  // straddles a difference constraint (no split filter ran) keeps only the constraints it lies
  // inside of. No allocation.
  bool put(model::GlobalState* state) override;

  const std::vector<int32_t>& getMaximalConstants() const { return maximal; }

private:
  std::vector<int32_t> maximal;                   // M, dim entries
  std::vector<DifferenceConstraint> differences;  // in set order
  std::vector<ClockConstraint> sides;             // scratch of put
};

}  // namespace storage

// Splitting of zones along one difference constraint x_i - x_j < c or <= c. Extrapolation is
// sound for models that compare clock differences only when no zone straddles such a
// constraint, so the NormalisationFilter puts one split filter per constraint in front of its
// extrapolation. A zone on one side passes unchanged; a zone on both sides leaves as two
// states, first the part that satisfies the constraint, then the part that satisfies its
// complement.
#pragma once

#include "pipeline/roles.h"
#include "state/global_state.h"
#include "storage/normalisation_info.h"

namespace storage {

class SplitFilter final : public pipeline::AbstractFilter<model::GlobalState, model::GlobalState> {
public:
  explicit SplitFilter(const DifferenceConstraint& constraint) : constraint(constraint) {}

  // Passes the state on unchanged when its zone lies on one side of the constraint, and
  // returns the answer. Otherwise the state keeps the part of its zone inside the constraint,
  // a copy (a clone from the state's pool, same discrete part and trace identifier) gets the
  // part inside the complement, and both go on in that order, each owned by the receiver;
  // the result is true when either was accepted.
  bool put(model::GlobalState* state) override;

private:
  DifferenceConstraint constraint;
};

}  // namespace storage

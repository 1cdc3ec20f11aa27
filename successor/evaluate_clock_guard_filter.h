// Restricts a transition's state, in place, to the clock guards of its edges: what remains is
// the part of the zone from which the transition can be taken now. The simulator uses it to
// show each transition's source.
#pragma once

#include "model/transition.h"
#include "pipeline/roles.h"

namespace verifier {

class EvaluateClockGuardFilter final
    : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  // Applies the clock guards in edge order; at the first that empties the zone (or cannot be
  // evaluated) the state is released and the answer is false. Otherwise the receiver's answer.
  bool put(model::Transition* transition) override;
};

}  // namespace verifier

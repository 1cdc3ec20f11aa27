// A simulator's step from one symbolic state: every enabled transition with the source zone
// restricted to its clock guards, the edges taken and the delayed successor. Both the protocol
// server and the browser simulator list transitions through this one pipeline, so that what a
// user can fire is what the searches explore.
#pragma once

#include <functional>

#include "model/system.h"
#include "state/global_state.h"

namespace verifier {

// Called once per enabled transition, in the order successor generation produces them.
// `source` is a copy of the state restricted to the transition's clock guards, valid during the
// call only; `successor` is the delayed target state, handed over to the visitor, which
// releases it.
using TransitionVisitor = std::function<void(
    const model::GlobalState& source, model::ConstEdgeArray edges, model::GlobalState* successor)>;

// Runs "new-transition-filter", "evaluate-clock-guard-filter", "new-successor-filter" and
// "delay-filter" over `state` (taken over and released). The system must be the active one.
void forEachEnabledTransition(model::System& system, model::GlobalState* state,
                              const TransitionVisitor& visit);

}  // namespace verifier

// Lets time pass in a successor, unless urgency forbids it (a process in an urgent or a
// committed location, or an enabled urgent synchronisation), and then applies the invariants of
// the current locations. The system is the one that owns each state.
#pragma once

#include "model/transition.h"
#include "pipeline/roles.h"

namespace verifier {

class DelayFilter final : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  // Takes ownership of the transition's state. Releases it and answers false when an invariant
  // empties the zone or cannot be evaluated; otherwise the receiver's answer.
  bool put(model::Transition* transition) override;
};

// The urgency test of DelayFilter: time may pass in the state. A synchronisation that cannot
// be evaluated does not count as enabled.
bool mayDelay(model::GlobalState& state);

}  // namespace verifier

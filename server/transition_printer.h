#pragma once
// The simulator's view of a state's transitions: each enabled transition as its source
// restricted to the clock guards, the edges taken and the delayed successor, then the zones in
// which the state is deadlocked. States are written in the wire form, minimal or complete as
// the client's zone format asks.

#include "model/system.h"
#include "server/channel.h"
#include "state/global_state.h"

namespace server {

// Writes the state in wire form.
void writeState(Channel& channel, const model::GlobalState& state, bool minimal);

// The body of the reply to getTransitions for `state` (taken over and released): every enabled
// transition in the order successor generation produces them (its source, the number of edges,
// one line "process number+1" per edge, ".", then its target), then, for each zone of the
// state's deadlocked part, that state followed by "0" and ".". The diagram package must be set
// up for the system's clocks.
void writeTransitions(Channel& channel, model::System& system, model::GlobalState* state,
                      bool minimal);

}  // namespace server

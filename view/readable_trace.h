// Diagnostic traces for people: every state with its locations, variable values and zone as
// named clock constraints, every step with the edges taken (process, source -> target, guard,
// synchronisation, update) as written in the model. Names come from the registries of the
// active system, so the checker that made the trace must be the active one.
#pragma once

#include <iosfwd>
#include <string>

#include "checker/job_trace.h"
#include "state/global_state.h"

namespace view {

// The zone of `state` as the constraints of its minimal constraint set over named clocks, joined
// by ", ": "x <= 3", "x - y > 1", "x - y == 2"; an opposite pair of weak bounds shows as one
// equation, and clocks that are always equal as one chain ("x == y == z", "x == 0"). Lower
// bounds of 0 go without saying, as does the checker's hidden clock; "true" when nothing else
// remains.
std::string zoneText(model::GlobalState& state);

// One state, as the lines "  locations: ...", "  variables: ..." (only when the model has
// variables) and "  clocks: ...".
void printReadableState(std::ostream& out, model::GlobalState& state);

// A replayed trace: a header with the number of transitions (and which of them form the cycle
// of a liveness witness or counterexample), "State 0:", then for each step "Transition K:" with
// one line per edge and "State K:". Precondition: trace.path.outcome is REPLAY_FOUND.
void printReadableTrace(std::ostream& out, const verifier::JobTrace& trace);

// Why a liveness trace that has no cycle is a witness or a counterexample, as one sentence
// about its last state ("From state 3 on, time can pass forever without P1.cs."); empty for
// other traces. `kind` is the property's PropertyKind and `property` its text.
std::string traceEndText(const verifier::JobTrace& trace, int32_t kind,
                         const std::string& property);

}  // namespace view

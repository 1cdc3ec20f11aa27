// Replaying a trace into concrete symbolic states: starting from a given state, every
// transition of the trace is taken again through the successor and delay elements of a filter
// configuration, giving the states the client's simulator shows. The replay builds and destroys
// its own small pipeline; the paths it returns own their states.
#pragma once

#include <cstdint>
#include <vector>

#include "property/filter_configuration.h"
#include "property/tctl_expression.h"
#include "state/global_state.h"
#include "trace/path.h"
#include "trace/trace.h"

namespace verifier {

// Replays `trace` from `start` (which is not changed) with the configuration's
// "new-transition-filter", "new-successor-filter" and "delay-filter": the start state after
// delay, then for every element of the trace the successor of each path end over those edges,
// after delay. A step is taken only where the transition elements enumerate exactly those edges
// from the path end, so a trace found from another state never yields a path it does not
// describe. Returns the last nodes of the paths that took every transition, in the order the
// elements produced them; empty when the start state violates its invariants or some step is
// not enabled. Throws base::Bug when the configuration lacks one of the elements.
std::vector<PathRef> replayTrace(const FilterConfiguration& configuration,
                                 const model::GlobalState& start, Trace& trace);

// The first of `ends` whose last state satisfies `goal` (which may restrict a copy of it; an
// evaluation failure counts as not satisfied); the first end when `goal` is null; null when
// none qualifies.
PathRef choosePathEnd(const std::vector<PathRef>& ends, const TCTLExpression* goal);

enum ReplayOutcome : int32_t {
  REPLAY_FOUND = 0,
  REPLAY_NOT_ENABLED = 1,       // no path takes every transition of the trace
  REPLAY_GOAL_NOT_REACHED = 2,  // paths were replayed but none ends in a goal state
};

struct ConcretePath {
  PathRef last;  // the chosen path's last node; null unless outcome is REPLAY_FOUND
  ReplayOutcome outcome;
};

// The replay and the choice together: the path a diagnostic trace shows, or why there is none.
// A trace found by a search from another state than `start` may fail either way; callers turn
// that into an error for the client (see replayFailureMessage) rather than show a wrong path.
ConcretePath concretePath(const FilterConfiguration& configuration, const model::GlobalState& start,
                          Trace& trace, const TCTLExpression* goal);

// The client-facing text for a failed replay; null for REPLAY_FOUND.
const char* replayFailureMessage(ReplayOutcome outcome);

}  // namespace verifier

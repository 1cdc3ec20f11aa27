// The diagnostic trace of a decided job as the front ends show it: the job's traces joined and
// replayed from a start state into concrete symbolic states, ending in a state that decided the
// property. Both front ends print from it; the wire form is written here, the readable form by
// the command-line verifier.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "checker/property_job.h"
#include "state/global_state.h"
#include "trace/concrete_path.h"

namespace verifier {

class ModelChecker;

// How a trace ends, which is what makes it a witness or a counterexample.
enum TraceEnd : int32_t {
  TRACE_END_GOAL = 0,           // in a state that satisfies the searched expression (A[], E<>)
  TRACE_END_CYCLE = 1,          // the last transitions form a cycle along which it holds
  TRACE_END_DEADLOCK = 2,       // from some point of the last state no transition and no
                                // delay that keeps it is possible: the run ends there
  TRACE_END_TIME_DIVERGES = 3,  // from the last state time can pass for ever while it holds
};

struct JobTrace {
  int32_t length = 0;        // transitions of the whole trace (first, then second part)
  int32_t secondLength = 0;  // transitions of the continuation (a liveness cycle)
  ConcretePath path;         // the replayed states; see path.outcome
  // For E[], A<> and leads-to: what the run keeps holding ("it": ψ for E[] ψ, ¬ψ for A<> ψ
  // and for φ --> ψ) and how it goes on for ever or ends. Set when the replay found the path.
  TraceEnd end = TRACE_END_GOAL;
};

// Replays the job's traces from `start` with the checker's configuration (activating the
// checker first). The path must end in a state that satisfies the searched expression: the
// property itself for E<> and E[], its negation for A[] and A<>; a leads-to counterexample has
// no such goal. Precondition: the job holds a first trace.
JobTrace replayJobTrace(ModelChecker& checker, const model::GlobalState& start,
                        const PropertyJob& job);

// The wire form of a replayed trace: the header "length secondLength", the first state, then per
// step the edge count, each edge's short form, "." and the state reached; last a "." line.
// States are written with their minimal constraint sets. Precondition: path.outcome is
// REPLAY_FOUND.
void printWireTrace(std::ostream& out, const JobTrace& trace);

}  // namespace verifier

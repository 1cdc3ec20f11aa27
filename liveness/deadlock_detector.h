// Recognises the states of a liveness search that end a maximal run on which the property
// holds: some point of the zone can never take a transition, neither now nor after any delay,
// and letting time pass from it never leaves the property. Such a state is reported as the pair
// (its trace identifier, its trace identifier).
//
// The exact answer needs the zone minus a union of zones, which takes clock difference
// diagrams. Most states never get that far: a transition that is enabled from every point of
// the zone (its clock guards mention no clock, its updates succeed and the invariants it leads
// into cut nothing), or one whose enabling zone, widened to its past, covers the zone, settles
// the question with matrices alone, and so does a zone that no transition touches. The
// diagrams are built only when several transitions share the zone between them. Nothing is kept
// from one state to the next except scratch buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "dbm/cdd/cdd.h"
#include "model/system.h"
#include "model/transition.h"
#include "pipeline/compound_filter.h"
#include "property/tctl_expression.h"
#include "trace/trace_stop_sink.h"

namespace verifier {

class WaitingStack;

class DeadlockDetector final : public pipeline::CompoundFilter<model::Transition, TraceIdPair> {
public:
  DeadlockDetector();
  ~DeadlockDetector() override;

  // Keeps "old-marlin:SYSTEM" and, from "old-marlin:EXPRESSION", the negation of the property;
  // every key also goes to the inner transition and successor filters.
  void setProperty(const char* key, void* value) override;

  // Reports the transition's state when isDeadlocked holds. The state is neither changed nor
  // owned. Always true.
  bool put(model::Transition* transition) override;

  // Whether some point of the state's zone is deadlocked and keeps the property under delay.
  // Requires the system, the property, initialise, and the diagram package set up for the
  // state's clocks; the state must satisfy the property (the delay filters see to that).
  bool isDeadlocked(model::GlobalState& state);

  // Takes the transitions of each state from the newest entries of `stack` instead of
  // enumerating them again: the liveness search enumerates every new state into its waiting
  // stack before it asks the detector. Null: enumerate.
  void takeTransitionsFrom(const WaitingStack* stack) { transitionSource = stack; }

  // How many states needed diagrams since construction; for tests and benchmarks.
  uint64_t getDiagramStates() const { return diagramStates; }
  // How many states were reported since construction.
  uint64_t getReportCount() const { return reports; }

private:
  // What is still deadlocked of the current zone: all of it, none of it, or `accumulator`.
  enum class Remaining { WHOLE, NONE, PART };

  bool noteTransition(model::Transition* transition);
  bool subtractEnabled(model::Transition* transition);
  bool probeUnguarded(model::Transition* transition);
  // Takes the canonical zone z (of the current state's dimension) out of what is deadlocked.
  void subtract(const int32_t* z);
  bool anyRemaining();

  base::Ref<model::System> system;
  TCTLExpressionRef negated;
  pipeline::Sink<model::GlobalState>* enumerator = nullptr;
  pipeline::Sink<model::Transition>* successors = nullptr;
  const WaitingStack* transitionSource = nullptr;

  // During isDeadlocked only.
  model::GlobalState* current = nullptr;
  bool currentMayDelay = false;  // computed once the probes have not settled the question
  Remaining remaining = Remaining::WHOLE;
  CDDHandle accumulator;
  bool probing = false;           // successors go to probeUnguarded instead of subtractEnabled
  bool probeCovers = false;       // the probed transition is enabled from every point
  std::vector<int32_t> zoneCopy;  // scratch for a probed successor's zone

  // The current state's transitions: the edges of each, null-terminated, one after the other.
  std::vector<const model::Edge*> transitionEdges;
  std::vector<uint32_t> transitionStarts;
  std::vector<uint8_t> transitionUnguarded;  // every clock guard of the transition is discrete

  uint64_t diagramStates = 0;
  uint64_t reports = 0;
};

}  // namespace verifier

// The search for an infinite or maximal run along which a property ψ holds for ever, from a
// given state: a depth-first search whose successors pass through a delay filter that keeps
// only the points satisfying ψ (so every state it sees satisfies ψ), then through the
// extrapolation, and then to a fan-out that offers each new state to the depth-first stack (a
// cycle back onto the stack), the deadlock detector (a point that can never move on) and the
// unboundedness detector (a point from which time passes for ever). The first of them to
// recognise a run reports it to the next element (a TraceStopSink) as a pair of trace
// identifiers, which stops the search.
//
//   successor -> [trace store] -> delay (convex or restricted) -> unboundedness detector
//             -> [normalisation] -> fan-out
//   fan-out -> depth-first stack, state -> transition enumeration -> waiting stack,
//              deadlock detector
//
// States whose exploration is finished go to a passed list, which lives as long as the
// checker, so that several searches from different start states (leads-to) share it. The
// search keeps its path and its pending transitions in explicit stacks, never on the call
// stack.
#pragma once

#include <cstdint>

#include "model/transition.h"
#include "pipeline/compound_filter.h"
#include "pipeline/forks.h"
#include "property/abstract_job.h"
#include "property/filter_configuration.h"
#include "property/statistics.h"
#include "storage/passed_list.h"
#include "trace/trace_stop_sink.h"

namespace verifier {

class ConvexDelayFilter;
class DFSStack;
class DeadlockDetector;
class EnumeratingTransitionFilter;
class RestrictedDelayFilter;
class SUCCESSORWrapperFilter;
class SuccessorToGlobalStateFilter;
class UnboundednessDetector;
class WaitingStack;

class LivenessChecker final : public pipeline::CompoundFilter<model::GlobalState, TraceIdPair>,
                              public AbstractStatisticsProvider {
public:
  // Creates the elements; the successor, trace-store and normalisation filters come from the
  // configuration ("new-successor-filter", "tracestore-filter", "normalisation-filter"), and a
  // name without factory leaves its element out. Throws base::Bug when an element does not
  // have the item types of its place.
  explicit LivenessChecker(const FilterConfiguration& configuration);
  ~LivenessChecker() override;

  // Forwards every key to the members first, then reacts to "old-marlin:STOP" (ends the
  // search), "old-marlin:EXPRESSION" (ψ: the convex delay filter when it is a constraint,
  // otherwise the restricted one), "old-marlin:PASSEDLISTFACTORY" (creates the passed list
  // once and announces it to the members as "old-marlin:PASSEDLIST"),
  // "old-marlin:TRACESTORE" (whether transitions are recorded), "old-marlin:JOB" and
  // "old-marlin:SILENT" (unless silent, the job's progress is called for every transition
  // expanded, as the reachability search does; the job may end the search by throwing) and
  // "old-marlin:STATISTICS" (publishes the group "Liveness" with the counters "Explored",
  // "Stored" and "Depth" of the depth-first stack, for a front end's progress line; null
  // withdraws them).
  void setProperty(const char* key, void* value) override;
  int32_t statisticValue(int32_t id) override;
  // Wires the chain for the current settings, then initialises the members. Throws base::Bug
  // without a successor filter or a property.
  void initialise() override;
  // Empties both stacks and the passed list and withdraws the counters; the members are not
  // finished.
  void finish() override;

  // Searches from a copy of `start` (which stays the caller's) until a run is reported or
  // every state reachable while ψ holds is explored. Whatever the outcome, both stacks are
  // empty afterwards; the passed list keeps what was explored completely. True. Throws
  // base::MemoryBudgetExceeded, before taking the next waiting transition, once the search
  // structures have passed the memory budget; finish() then empties the stacks.
  bool put(model::GlobalState* start) override;

  // States pushed onto the depth-first stack since construction.
  uint64_t getExploredCount() const;
  // States the passed list took as new since construction.
  uint32_t getStoredCount() const;
  // Whether the deadlock detector reported a state since construction.
  bool reportedDeadlock() const;

private:
  using TransitionFilter = pipeline::Filter<model::Transition, model::Transition>;

  WaitingStack* waitingStack;
  DFSStack* dfsStack;
  storage::PassedList* passedList = nullptr;
  EnumeratingTransitionFilter* transitionFilter;
  SuccessorToGlobalStateFilter* toState;
  TransitionFilter* successorFilter;
  TransitionFilter* traceFilter;
  SUCCESSORWrapperFilter* normaliser;
  DeadlockDetector* deadlockDetector;
  UnboundednessDetector* unboundednessDetector;
  pipeline::While<model::Transition>* fanOut;
  pipeline::While<model::Transition>* exactFanOut;  // before extrapolation
  RestrictedDelayFilter* restrictedDelay;
  ConvexDelayFilter* convexDelay;
  TransitionFilter* delayFilter = nullptr;
  bool stop = false;
  bool traceWanted = false;
  AbstractJob* job = nullptr;  // not owned; told about progress unless silent
  bool silent = true;
};

}  // namespace verifier

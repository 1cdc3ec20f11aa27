// The search for a counterexample to φ --> ψ: a reachability search for the states that
// satisfy φ, each of which is handed to a liveness search for a run from it along which ψ never
// holds. The liveness search keeps its passed list across these calls, so no state is explored
// twice for ¬ψ. The first run found is reported to the next element (a TraceStopSink), which
// stops both searches.
#pragma once

#include "pipeline/compound_filter.h"
#include "property/filter_configuration.h"
#include "property/tctl_expression.h"
#include "state/global_state.h"
#include "trace/trace_stop_sink.h"

namespace verifier {

class LivenessChecker;

class LeadsToChecker final : public pipeline::CompoundFilter<model::GlobalState, TraceIdPair> {
public:
  using StateSearch = pipeline::Filter<model::GlobalState, model::GlobalState>;

  // `reachability` (not owned, the checker's cached search) reports the states that satisfy
  // its property; the inner liveness search is built from the configuration and owned.
  LeadsToChecker(StateSearch& reachability, const FilterConfiguration& configuration);
  ~LeadsToChecker() override;

  // "old-marlin:EXPRESSION" must carry the leads-to expression (an OrExpr of φ and ψ; throws
  // base::Bug otherwise): φ goes to the reachability search and ¬ψ to the liveness search.
  // Every other key goes to the reachability search, then to the liveness search; on
  // "old-marlin:STOP" no further φ-state is handed on.
  void setProperty(const char* key, void* value) override;
  void initialise() override;
  void finish() override;
  // Runs the reachability search from `start` (null: continue its stored exploration). True.
  bool put(model::GlobalState* start) override;

  // States the liveness searches pushed since construction.
  uint64_t getLivenessExploredCount() const;
  // Whether the liveness searches' deadlock detector reported a state since construction.
  bool reportedDeadlock() const;

private:
  bool searchFrom(model::GlobalState* state);

  StateSearch& reachability;
  LivenessChecker* inner;
  pipeline::Sink<model::GlobalState>* gate;
  TCTLExpressionRef neverRight;  // ¬ψ, kept alive for the inner search
  bool stopped = false;
};

}  // namespace verifier

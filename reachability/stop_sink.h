// The final sinks of the reachability search, which receive the states that satisfy the
// property. A StopSink keeps a copy of the state reported last and stops the search; a
// MinCostSink keeps the cheapest state reported so far and lets the search go on, lowering the
// cost bound by which the successor filters prune. Both are made by the checker for one job
// and destroyed after it, together with the state they kept.
#pragma once

#include <cstdint>

#include "pipeline/roles.h"
#include "state/global_state.h"
#include "state/model_context.h"

namespace verifier {

// 2^30 - 1, the largest finite bound: no state costs as much before a goal was found.
constexpr int32_t STOP_SINK_NO_COST = 1073741823;

class StopSink : public pipeline::Sink<model::GlobalState> {
public:
  // `target` is the search to stop (not owned; it must outlive the sink). Sends it
  // "old-marlin:MINCOST" with the sink's cost bound at once. `costFunction` may be null.
  StopSink(pipeline::Connectable& target, model::StateCostFunction costFunction);
  ~StopSink() override;
  StopSink(const StopSink&) = delete;
  StopSink& operator=(const StopSink&) = delete;

  // Keeps a copy of the state in place of the one kept before (the last report wins), records
  // its cost and sends the target "old-marlin:STOP". The caller keeps the state. True.
  bool put(model::GlobalState* state) override;

  // The state kept, or null when nothing was reported. Owned by the sink.
  model::GlobalState* getFound() const { return found; }
  int32_t getCost() const { return cost; }

protected:
  // Replaces the kept state by a copy of `state`.
  void keep(const model::GlobalState& state);

  pipeline::Connectable& target;
  model::StateCostFunction costFunction;
  model::GlobalState* found = nullptr;
  int32_t cost = STOP_SINK_NO_COST;
};

class MinCostSink final : public StopSink {
public:
  // Requires a cost function.
  MinCostSink(pipeline::Connectable& target, model::StateCostFunction costFunction);

  // A state cheaper than every one before is kept, and the target receives the lowered bound
  // as "old-marlin:MINCOST"; the search is not stopped. True.
  bool put(model::GlobalState* state) override;
};

}  // namespace verifier

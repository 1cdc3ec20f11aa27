// Pruning by cost, shared by the transition and successor filters: once a search has found a
// goal of some cost, states that already cost as much are not worth expanding. The bound and
// the cost function arrive as properties and are copied when they arrive.
#pragma once

#include <cstdint>

#include "state/global_state.h"
#include "state/model_context.h"

namespace verifier {

// 2^30 - 1: no cost reaches it, so nothing is pruned before a goal was found.
constexpr int32_t NO_COST_BOUND = 1073741823;

class CostPruning {
public:
  // Takes "old-marlin:MINCOST" (the value points to the int32 bound, copied now) and
  // "old-marlin:PRUNING" (the value is the cost function itself, or null). False for any other
  // key.
  bool setProperty(const char* key, void* value);

  // With a cost function, the state's cost has reached the bound (signed comparison). Without
  // one nothing is pruned, whatever the bound.
  bool prunes(model::GlobalState& state) const {
    return pruning != nullptr && pruning(&state) >= minCost;
  }

  int32_t getMinCost() const { return minCost; }

private:
  int32_t minCost = NO_COST_BOUND;
  model::StateCostFunction pruning = nullptr;
};

}  // namespace verifier

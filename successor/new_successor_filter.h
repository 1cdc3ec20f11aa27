// Turns a transition's state, in place, into the successor: the clock guards restrict the
// zone, the participating processes move to the edges' targets, and the system's before-update,
// the edges' updates (sender first, then the receivers in process order) and the after-update
// run on it, all seeing the target locations. A successor whose cost has reached the bound is
// dropped.
#pragma once

#include "bytecode/expression.h"
#include "model/system.h"
#include "model/transition.h"
#include "pipeline/roles.h"
#include "successor/cost_pruning.h"

namespace verifier {

class NewSuccessorFilter final
    : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  // "old-marlin:SYSTEM" (model::System, counted; also fetches its before- and after-update),
  // "old-marlin:MINCOST" and "old-marlin:PRUNING"; other keys are ignored.
  void setProperty(const char* key, void* value) override;

  // Takes ownership of the transition's state. Releases it and answers false when a clock guard
  // empties the zone, when a guard, update or global update cannot be evaluated (an index or a
  // value out of range, a division by zero: "State discarded: " under diagnostics), or when the
  // successor is pruned by cost. Otherwise the receiver's answer.
  bool put(model::Transition* transition) override;

private:
  base::Ref<model::System> system;
  CostPruning cost;
  compiler::ExpressionRef beforeUpdate;
  compiler::ExpressionRef afterUpdate;
};

}  // namespace verifier

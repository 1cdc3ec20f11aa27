// The base of the transition filter that successor generation chains start with: it lists the
// enabled transitions of each state it is given (see TransitionEnumerator for the order and the
// rules) and lets the subclass decide what to do with each one. It takes the compiled system,
// the cost bound and the pruning function as properties; a state whose cost has reached the
// bound has no transitions.
#pragma once

#include <cstdint>

#include "model/system.h"
#include "model/transition.h"
#include "pipeline/roles.h"
#include "successor/cost_pruning.h"
#include "successor/transition_enumerator.h"

namespace verifier {

class AbstractTransitionFilter
    : public pipeline::AbstractFilter<model::GlobalState, model::Transition>,
      public TransitionReceiver {
public:
  // Sizes the enumeration for the system. Throws base::Bug when "old-marlin:SYSTEM" was never
  // set. Not forwarded: the owner's collection initialises every element.
  void initialise() override;
  // "old-marlin:SYSTEM" (model::System, a counted reference is kept), "old-marlin:MINCOST" and
  // "old-marlin:PRUNING"; other keys are ignored.
  void setProperty(const char* key, void* value) override;

  // Calls emitTransition for every enabled transition of the state, in enumeration order;
  // nothing when the state is pruned by cost. The state is neither changed nor released.
  virtual void enumerate(model::GlobalState& state);

  uint32_t getProcessCount() const { return enumerator.getProcessCount(); }
  uint32_t getChannelCount() const { return enumerator.getChannelCount(); }
  uint32_t getEdgeCapacity() const { return enumerator.getEdgeCapacity(); }
  uint32_t getMaxOutDegree() const { return enumerator.getMaxOutDegree(); }
  int32_t getMinCost() const { return cost.getMinCost(); }

protected:
  base::Ref<model::System> system;
  CostPruning cost;
  TransitionEnumerator enumerator;
};

}  // namespace verifier

// The last step of successor generation in the searches: drops the edges of a transition and
// passes its state on, marked for the passed list by the state-space reduction in force. A
// state marked 0 may be removed from the passed list once it has been expanded; a cycle of the
// state space must therefore always pass through a state marked 1.
#pragma once

#include <cstdint>

#include "model/system.h"
#include "model/transition.h"
#include "pipeline/roles.h"

namespace verifier {

// The state-space reductions; the model's context holds the one the checker chose.
enum ReductionMode : int32_t {
  REDUCTION_NONE = 0,          // every state is kept
  REDUCTION_CONSERVATIVE = 1,  // states with no process in a committed location are kept, too
  REDUCTION_AGGRESSIVE = 2,    // only states entered through a loop entry (any other value)
};

// The mark a successor gets under `mode`: 1 keeps it in the passed list. Without reduction,
// 1. Conservatively, 1 when no process is in a committed location, otherwise as aggressively.
// Aggressively, 1 when the edge list is empty or some participating process is now in a
// loop-entry location.
int32_t searchMarkFor(int32_t mode, model::GlobalState& state, model::ConstEdgeArray edges);

class SuccessorToGlobalStateFilter final
    : public pipeline::AbstractFilter<model::Transition, model::GlobalState> {
public:
  // "old-marlin:SYSTEM" (model::System, a counted reference is kept); other keys are ignored.
  void setProperty(const char* key, void* value) override;
  // Sets the state's searchMark for the reduction of its model's context and returns the
  // receiver's answer for it.
  bool put(model::Transition* transition) override;

private:
  base::Ref<model::System> system;
};

}  // namespace verifier

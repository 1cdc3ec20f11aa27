// The last step of successor generation in the searches: drops the edges of a transition and
// passes its state on, marked for the passed list by the state-space reduction in force. A
// state marked 0 may be removed from the passed list once it has been expanded; a cycle of the
// state space must therefore always pass through a state marked 1.
#pragma once

#include <cstdint>

#include "model/system.h"
#include "model/transition.h"
#include "pipeline/roles.h"
#include "state/reduction.h"

namespace verifier {

// The mark a successor gets under `mode`: 1 keeps it in the passed list. Without reduction,
// 1. Conservatively, 1 when no process is in a committed location, otherwise as aggressively.
// Aggressively, 1 when the edge list is empty or some participating process is now in a
// loop-entry location.
int32_t searchMarkFor(model::Reduction mode, model::GlobalState& state,
                      model::ConstEdgeArray edges);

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

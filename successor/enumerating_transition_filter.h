// A transition filter that hands each enabled transition downstream at once, on the state it
// was given and with the edges in scratch memory, then an end mark: the state with an empty
// edge list. The liveness checks use it to see all transitions of a state before deciding
// anything; since nothing is copied, a receiver that changes or keeps the state must copy it.
#pragma once

#include "model/system.h"
#include "model/transition.h"
#include "pipeline/roles.h"
#include "successor/transition_enumerator.h"

namespace verifier {

class EnumeratingTransitionFilter final
    : public pipeline::AbstractFilter<model::GlobalState, model::Transition>,
      private TransitionReceiver {
public:
  // Throws base::Bug when "old-marlin:SYSTEM" was never set.
  void initialise() override;
  // "old-marlin:SYSTEM" (model::System, a counted reference is kept); other keys are ignored.
  void setProperty(const char* key, void* value) override;
  // Emits every enabled transition, then the end mark, and returns the receiver's answer to
  // the end mark (earlier answers are ignored). The state is neither copied nor released; the
  // edge arrays are valid only during the receiver's put.
  bool put(model::GlobalState* state) override;

  uint32_t getProcessCount() const { return enumerator.getProcessCount(); }
  uint32_t getChannelCount() const { return enumerator.getChannelCount(); }
  uint32_t getEdgeCapacity() const { return enumerator.getEdgeCapacity(); }
  uint32_t getMaxOutDegree() const { return enumerator.getMaxOutDegree(); }

private:
  void emitTransition(model::GlobalState& state, const model::Edge* const* edges) override;

  base::Ref<model::System> system;
  TransitionEnumerator enumerator;
};

}  // namespace verifier

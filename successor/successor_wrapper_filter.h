// Lifts a filter of states to transitions: the wrapped filter sees the state of each
// transition, and every state it emits travels on with the edges of the transition being
// processed. The liveness search runs its extrapolation this way, between its delay filter and
// its fan-out, where items are still transitions.
#pragma once

#include "model/transition.h"
#include "pipeline/compound_filter.h"

namespace verifier {

class SUCCESSORWrapperFilter final
    : public pipeline::CompoundFilter<model::Transition, model::Transition> {
public:
  using StateFilter = pipeline::Filter<model::GlobalState, model::GlobalState>;

  // Takes ownership of `wrapped` (not null) and connects it to this filter's own output.
  explicit SUCCESSORWrapperFilter(StateFilter* wrapped);

  // Hands the transition's state to the wrapped filter and returns its answer. Ownership of
  // the state follows the wrapped filter's contract; every state it emits is handed on as
  // (state, the transition's edges). Re-entrant: a nested put works on its own transition.
  bool put(model::Transition* transition) override;

private:
  bool rewrap(model::GlobalState* state);

  StateFilter* wrapped;
  model::Transition* currentItem = nullptr;
};

}  // namespace verifier

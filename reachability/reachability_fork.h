// The fork at the end of the reachability search's chain: a new state is offered to the passed
// and waiting list and, only when the list accepted it, to the property query. A state that a
// stored one covers has nothing new to show and is released here.
#pragma once

#include "pipeline/forks.h"
#include "state/global_state.h"

namespace verifier {

class ReachabilityFork final : public pipeline::IfThenFork<model::GlobalState> {
public:
  // Takes ownership of the state: it is released when the list refuses it and goes to the query
  // (which releases it) otherwise. Whether the list accepted it.
  bool put(model::GlobalState* state) override {
    if (!first->put(state)) {
      state->release();
      return false;
    }
    second->put(state);
    return true;
  }
};

}  // namespace verifier

// The transition filter of the searches: hands every enabled transition of a state downstream
// with its own copy of the state (the last one with the state itself), its edges interned so
// that equal transitions share one array. A state without enabled transitions is released.
//
// Re-entrant on one thread: a receiver may put another state into this filter while it is
// being handed a transition (a depth-first chain); the inner call works on its own pending
// transition and scratch frame.
#pragma once

#include "successor/abstract_transition_filter.h"

namespace verifier {

class NewTransitionFilter final : public AbstractTransitionFilter {
public:
  // Takes ownership of the state. Always returns true; the answers of the receiver are ignored.
  // An exception from downstream propagates with this filter ready for the next put.
  bool put(model::GlobalState* state) override;
  // Hands the transition emitted before this one downstream, with a copy of the state, and
  // keeps this one pending: the last transition can then take the state itself.
  void emitTransition(model::GlobalState& state, const model::Edge* const* edges) override;

private:
  model::ConstEdgeArray pending;  // the transition not yet handed on; empty between puts
};

}  // namespace verifier

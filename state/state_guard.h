#pragma once
// Hands a state back to its pool when the scope ends, unless it was taken over: keeps a state
// that is being read, built or examined from leaking when an exception or an early return
// leaves the scope.

#include "state/global_state.h"

namespace model {

class StateGuard {
public:
  explicit StateGuard(GlobalState* state) : state(state) {}
  ~StateGuard() {
    if (state != nullptr) state->release();
  }
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;

  GlobalState* get() const { return state; }
  // Gives the state up to the caller; the guard then releases nothing.
  GlobalState* take() {
    GlobalState* taken = state;
    state = nullptr;
    return taken;
  }

private:
  GlobalState* state;
};

}  // namespace model

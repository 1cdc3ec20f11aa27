/*
 * Fills the caller's state by copying a temporary initial state, then releases it.
 */
#include "checker/property_job.h"

namespace verifier {

void PropertyJob::initialState(model::GlobalState* state) {
  model::GlobalState* initial = system->createInitialState();
  state->copyFrom(*initial);
  initial->release();
}

}  // namespace verifier

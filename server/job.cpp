#include "server/job.h"

#include "base/errors.h"

namespace server {

void Job::initialState(model::GlobalState* state) {
  model::GlobalState* initial = system->createInitialState();
  state->copyFrom(*initial);
  initial->release();
}

void Job::error(const char* message) { throw base::ProtocolError("%s", message); }

}  // namespace server

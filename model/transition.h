// A transition as it travels through the successor pipelines: the state it starts from (or,
// once a successor filter has run, the state it leads to) and the edges taken, one per
// participating process. The item does not own the state; the element holding it does, as each
// element's contract states.
#pragma once

#include "model/edge.h"
#include "state/global_state.h"

namespace model {

struct Transition {
  GlobalState* state;
  ConstEdgeArray edges;
};

}  // namespace model

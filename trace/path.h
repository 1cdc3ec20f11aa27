// One node of a replayed trace: the concrete symbolic state reached and the transition that led
// to it. A path is held through its last node; each node keeps its predecessor alive and owns
// its state. Forward links are plain pointers, set by linkForward() once the path is complete.
#pragma once

#include "base/object.h"
#include "model/edge.h"
#include "state/global_state.h"

namespace verifier {

class Path final : public base::Object {
public:
  // Takes ownership of `state` (may be null). `edges` is the shared empty array for the first
  // node.
  Path(base::Ref<Path> predecessor, model::ConstEdgeArray edges, model::GlobalState* state);
  // Releases the state. Predecessors that only this node kept alive go too, one after the
  // other rather than by recursion, so a long path cannot exhaust the stack.
  ~Path() override;

  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  base::Ref<Path> predecessor;  // null for the first node
  Path* next = nullptr;         // the following node, once linkForward() has run
  model::ConstEdgeArray edges;  // the transition that led here
  model::GlobalState* state;    // owned
};

using PathRef = base::Ref<Path>;

// Sets every node's `next` along the predecessor links of `last` and returns the first node.
// Precondition: `last` is not null.
Path* linkForward(Path* last);

}  // namespace verifier

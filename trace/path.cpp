#include "trace/path.h"

#include <cassert>
#include <utility>

namespace verifier {

Path::Path(base::Ref<Path> predecessor, model::ConstEdgeArray edges, model::GlobalState* state)
    : predecessor(std::move(predecessor)), edges(edges), state(state) {}

Path::~Path() {
  if (state != nullptr) state->release();
  // Unlink each predecessor before letting it go, so that its destructor finds nothing left to
  // release but its own state.
  PathRef node = std::move(predecessor);
  while (node && node->getRefCount() == 1) {
    PathRef before = std::move(node->predecessor);
    node = std::move(before);
  }
}

Path* linkForward(Path* last) {
  assert(last != nullptr && "linkForward needs a path");
  Path* node = last;
  while (node->predecessor) {
    node->predecessor->next = node;
    node = node->predecessor.get();
  }
  return node;
}

}  // namespace verifier

#include "successor/successor_wrapper_filter.h"

#include <cassert>

#include "pipeline/function_to_sink_adapter.h"

namespace verifier {

SUCCESSORWrapperFilter::SUCCESSORWrapperFilter(StateFilter* wrapped) : wrapped(wrapped) {
  assert(wrapped != nullptr && "a filter to wrap");
  members.add(wrapped);
  auto* adapter = pipeline::makeMemberSink(this, &SUCCESSORWrapperFilter::rewrap);
  members.add(adapter);
  wrapped->connect(adapter);
}

bool SUCCESSORWrapperFilter::put(model::Transition* transition) {
  model::Transition* outer = currentItem;
  currentItem = transition;
  struct Restore {
    model::Transition*& slot;
    model::Transition* value;
    ~Restore() { slot = value; }
  } restore{currentItem, outer};
  return wrapped->put(transition->state);
}

bool SUCCESSORWrapperFilter::rewrap(model::GlobalState* state) {
  assert(currentItem != nullptr && "states come back only while a transition is processed");
  // Each emitted state travels as an item of its own, so that a receiver that rewrites the item
  // (another wrapper downstream) cannot change the edges of the next emitted state.
  model::Transition item{state, currentItem->edges};
  return next->put(&item);
}

}  // namespace verifier

#include "trace/trace_store_filter.h"

#include <cassert>
#include <new>

#include "property/filter_configuration.h"
#include "property/property_keys.h"

namespace verifier {

void TraceStoreFilter::setProperty(const char* key, void* value) {
  if (key == KEY_TRACESTORE) store = static_cast<TraceStore*>(value);
}

bool TraceStoreFilter::put(model::Transition* transition) {
  assert(store && "TraceStoreFilter used without a trace store");
  model::GlobalState* state = transition->state;
  int32_t id;
  try {
    id = store->add(transition->edges, state->traceId);
  } catch (const std::bad_alloc&) {
    state->release();  // the state is ours until it is handed on
    throw;
  }
  state->traceId = id;
  // The state belongs to the next element from here on, refused or not.
  if (next->put(transition)) return true;
  store->removeLast(id);
  return false;
}

void registerTraceStoreFilter(FilterConfiguration& configuration) {
  configuration.registerFilter(FILTER_TRACESTORE,
                               []() -> pipeline::Connectable* { return new TraceStoreFilter; });
}

}  // namespace verifier

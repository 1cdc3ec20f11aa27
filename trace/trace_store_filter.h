// The pipeline element that records, for every successor it passes on, the transition that
// produced it: it sits between the successor element and the delay element of a search that
// wants a trace. The successor still carries its source's traceId on arrival (successors are
// computed on a copy of the source), and leaves with its own.
#pragma once

#include "model/transition.h"
#include "pipeline/roles.h"
#include "trace/trace_store.h"

namespace verifier {

class TraceStoreFilter final
    : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  // "old-marlin:TRACESTORE" sets the store (a TraceStore, or null); other keys are ignored.
  void setProperty(const char* key, void* value) override;

  // Adds an entry for the transition, gives the state its identifier and hands the transition
  // on; when the next element refuses it, the entry is removed again so that the store's size
  // is what it was before. Returns the next element's answer. Precondition: a store is set.
  bool put(model::Transition* transition) override;

private:
  TraceStoreRef store;
};

class FilterConfiguration;

// Registers "tracestore-filter" in a configuration, replacing an earlier registration.
void registerTraceStoreFilter(FilterConfiguration& configuration);

}  // namespace verifier

// Tests a new property against an exploration that is already stored. The passed list of a
// search with state-space reduction keeps only some of the states it explored (those the
// reduction marks); this filter takes every stored state, re-creates from it the successors
// that the reduction left out (those with a process in a committed location that no loop entry
// brought there) and hands the stored state and every re-created one to the query.
#pragma once

#include "model/system.h"
#include "model/transition.h"
#include "pipeline/compound_filter.h"
#include "property/filter_configuration.h"
#include "state/global_state.h"
#include "storage/global_state_reference.h"

namespace verifier {

class ExpansionFilter final
    : public pipeline::CompoundFilter<storage::GlobalStateReference, model::GlobalState> {
public:
  // Takes the transition, successor, trace store and delay elements from the configuration
  // ("new-transition-filter", "new-successor-filter", "tracestore-filter", "delay-filter").
  explicit ExpansionFilter(const FilterConfiguration& configuration);

  // Keeps "old-marlin:SYSTEM" and notes whether "old-marlin:TRACESTORE" carried a store, then
  // forwards every key to the members.
  void setProperty(const char* key, void* value) override;
  // Wires the members (the trace store element only when a store was given), then initialises
  // them. Throws base::Bug when the configuration lacked the transition or successor element.
  void initialise() override;

  // Reads the referenced state; unless reduction is off, expands it through the members, then
  // hands it to the query. Returns the query's answer.
  bool put(storage::GlobalStateReference* reference) override;

private:
  // A successor of a stored or re-created state, before the updates: continues with it when the
  // reduction left it out of storage, releases it otherwise.
  bool expandTransition(model::Transition* transition);
  // A re-created state: expands it further and hands it to the query.
  bool expandState(model::GlobalState* state);

  base::Ref<model::System> system;
  bool traceWanted = false;
  pipeline::Filter<model::GlobalState, model::Transition>* transition = nullptr;
  pipeline::Filter<model::Transition, model::Transition>* successor = nullptr;
  pipeline::Filter<model::Transition, model::Transition>* traceStore = nullptr;
  pipeline::Filter<model::Transition, model::Transition>* delay = nullptr;
  pipeline::Filter<model::Transition, model::GlobalState>* toState = nullptr;
  pipeline::Sink<model::Transition>* transitionAdapter = nullptr;
  pipeline::Sink<model::GlobalState>* stateAdapter = nullptr;
};

}  // namespace verifier

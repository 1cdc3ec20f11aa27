/*
 * Rebuilds states missing from storage by a recursion through its own members. A stored state is
 * cloned into the transition filter, expandTransition lets through only the successors that were
 * left out, and these run through the successor chain to expandState, which expands them again and
 * passes them to the query. Properties must arrive before initialise(), since they decide how the
 * chain is wired.
 */
#include "successor/expansion_filter.h"

#include "base/errors.h"
#include "pipeline/function_to_sink_adapter.h"
#include "property/property_keys.h"
#include "successor/configured_element.h"
#include "successor/successor_to_global_state_filter.h"

namespace verifier {

using TransitionFilter = pipeline::Filter<model::Transition, model::Transition>;

// An element the configuration does not provide stays null here. initialise() rejects that for the
// transition and successor filters and leaves the other two out of the chain.
ExpansionFilter::ExpansionFilter(const FilterConfiguration& configuration) {
  transition = createConfiguredElement<pipeline::Filter<model::GlobalState, model::Transition>>(
      configuration, FILTER_NEW_TRANSITION, members);
  successor =
      createConfiguredElement<TransitionFilter>(configuration, FILTER_NEW_SUCCESSOR, members);
  traceStore = createConfiguredElement<TransitionFilter>(configuration, FILTER_TRACESTORE, members);
  delay = createConfiguredElement<TransitionFilter>(configuration, FILTER_DELAY, members);
  toState = new SuccessorToGlobalStateFilter;
  members.add(toState);
  transitionAdapter = pipeline::makeMemberSink(this, &ExpansionFilter::expandTransition);
  members.add(transitionAdapter);
  stateAdapter = pipeline::makeMemberSink(this, &ExpansionFilter::expandState);
  members.add(stateAdapter);
}

void ExpansionFilter::setProperty(const char* key, void* value) {
  if (key == KEY_SYSTEM) system = static_cast<model::System*>(value);
  if (key == KEY_TRACESTORE) traceWanted = value != nullptr;
  members.setPropertyAll(key, value);
}

void ExpansionFilter::initialise() {
  if (transition == nullptr || successor == nullptr) {
    throw base::Bug("The expansion of stored states needs transition and successor filters");
  }
  transition->connect(transitionAdapter);
  // successor -> [trace store] -> [delay] -> state conversion -> expandState
  pipeline::Generator<model::Transition>* tail = successor;
  // The tail moves along only past elements that are present: with no store and a delay filter,
  // the successor filter connects directly to the delay filter.
  for (TransitionFilter* element : {traceWanted ? traceStore : nullptr, delay}) {
    if (element == nullptr) continue;
    tail->connect(element);
    tail = element;
  }
  tail->connect(toState);
  toState->connect(stateAdapter);
  CompoundFilter::initialise();
}

bool ExpansionFilter::put(storage::GlobalStateReference* reference) {
  model::GlobalState* state = system->createState();
  reference->getState(*state);
  // The expansion consumes a clone because the original still has to go to the query. The
  // expansion's answer is dropped, so the caller learns only the query's answer for the stored
  // state itself.
  if (system->getContext().reduction != model::Reduction::NONE) transition->put(state->clone());
  return next->put(state);
}

bool ExpansionFilter::expandTransition(model::Transition* item) {
  model::GlobalState* state = item->state;
  // The item still carries the source's locations; moving each participating process to its edge's
  // target makes the committed count below apply to the successor.
  for (uint32_t k = 0; item->edges[k] != nullptr; ++k) {
    const model::Edge* edge = item->edges[k];
    state->setLocationIndex(static_cast<uint32_t>(edge->process),
                            static_cast<uint32_t>(edge->target->globalIndex));
  }
  // Only successors that were marked 0, and so left the passed list once explored, need to be
  // made again; every other one is a stored state and comes up by itself.
  const model::Reduction reduction = system->getContext().reduction;
  // Without aggressive reduction, a successor with no committed process is released at once; one
  // with a committed process continues only if noLoopEntry also holds.
  const bool leftOut =
      (reduction == model::Reduction::AGGRESSIVE || system->countCommitted(*state) != 0) &&
      system->noLoopEntry(item->edges, *state);
  if (!leftOut) {
    state->release();
    return false;
  }
  return successor->put(item);
}

bool ExpansionFilter::expandState(model::GlobalState* state) {
  // This closes the recursion, which goes on until expandTransition lets no further successor
  // through. The clone is needed because the state itself is handed to the query afterwards.
  transition->put(state->clone());
  return next->put(state);
}

}  // namespace verifier

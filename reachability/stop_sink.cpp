/*
 * Takes the states a search reports, keeps a clone of one and steers the search through properties
 * set on the target. Control runs from put through keep, which swaps the clone.
 */
#include "reachability/stop_sink.h"

#include <cassert>

#include "property/property_keys.h"

namespace verifier {

StopSink::StopSink(pipeline::Connectable& target, model::StateCostFunction costFunction)
    : target(target), costFunction(costFunction) {
  target.setProperty(KEY_MINCOST, &cost);
}

StopSink::~StopSink() {
  if (found != nullptr) found->release();
}

void StopSink::keep(const model::GlobalState& state) {
  // Cloning before the release keeps the source valid even if it is the state already kept.
  model::GlobalState* copy = state.clone();
  if (found != nullptr) found->release();
  found = copy;
}

bool StopSink::put(model::GlobalState* state) {
  keep(*state);
  if (costFunction != nullptr) cost = costFunction(state);
  bool stop = true;
  target.setProperty(KEY_STOP, &stop);
  return true;
}

MinCostSink::MinCostSink(pipeline::Connectable& target, model::StateCostFunction costFunction)
    : StopSink(target, costFunction) {
  assert(costFunction != nullptr && "a minimal-cost search needs a cost function");
}

bool MinCostSink::put(model::GlobalState* state) {
  const int32_t c = costFunction(state);
  // Strictly less: of costs 7, 9, 7 and 4, the first 7 and the 4 are kept, and a tie leaves the
  // earlier state.
  if (c < cost) {
    cost = c;
    target.setProperty(KEY_MINCOST, &cost);
    keep(*state);
  }
  return true;
}

}  // namespace verifier

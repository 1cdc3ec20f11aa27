/*
 * Tests a state against each alternative in turn, working in the state's own matrix: satisfies may
 * narrow the zone in place, even when it then fails, and put brings the full zone back before the
 * next alternative.
 */
#include "reachability/query_filter.h"

#include <cstring>

#include "property/property_keys.h"
#include "state/model_context.h"
#include "state/runtime_error.h"

namespace verifier {

void QueryFilter::setProperty(const char* key, void* value) {
  if (key != KEY_EXPRESSION) return;
  alternatives.clear();
  if (value != nullptr) static_cast<TCTLExpression*>(value)->decompose(alternatives);
}

bool QueryFilter::satisfies(model::GlobalState& state, const Alternative& alternative) const {
  try {
    for (const TCTLExpressionRef& condition : alternative) {
      if (!condition->evaluate(state)) return false;
    }
    return true;
  } catch (const model::CannotEvaluateExpression& e) {
    state.getContext().reportEvaluationFailure("Cannot evaluate property: ", e);
    return false;
  }
}

bool QueryFilter::put(model::GlobalState* state) {
  const size_t count = alternatives.size();
  const uint32_t dim = state->getDim();
  const size_t bytes = sizeof(int32_t) * dim * dim;
  // A single alternative never needs the copy; two alternatives with dim 3 need room for 9
  // entries.
  if (count > 1 && savedZone.size() < size_t{dim} * dim) savedZone.resize(size_t{dim} * dim);
  int32_t* zone = state->getZone();
  for (size_t k = 0; k < count; ++k) {
    const bool last = k + 1 == count;
    // The last alternative needs no copy, because the state is released right after the loop.
    if (!last) std::memcpy(savedZone.data(), zone, bytes);
    if (satisfies(*state, alternatives[k])) next->put(state);
    if (!last) std::memcpy(zone, savedZone.data(), bytes);
  }
  state->release();
  return true;
}

}  // namespace verifier

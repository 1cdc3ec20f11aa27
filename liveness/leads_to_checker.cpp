/*
 * Nests one search inside another: a state reported by the reachability search arrives through an
 * adapter in searchFrom, which runs a liveness search to its end before returning. The expression
 * must be set before initialise, because the inner search throws when wired without one.
 */
#include "liveness/leads_to_checker.h"

#include "base/errors.h"
#include "liveness/liveness_checker.h"
#include "pipeline/function_to_sink_adapter.h"
#include "property/and_or_expr.h"
#include "property/property_keys.h"

namespace verifier {

LeadsToChecker::LeadsToChecker(StateSearch& reachability, const FilterConfiguration& configuration)
    : reachability(reachability) {
  inner = new LivenessChecker(configuration);
  members.add(inner);
  auto* adapter = pipeline::makeMemberSink(this, &LeadsToChecker::searchFrom);
  members.add(adapter);
  gate = adapter;
}

LeadsToChecker::~LeadsToChecker() = default;

void LeadsToChecker::setProperty(const char* key, void* value) {
  if (key == KEY_EXPRESSION) {
    auto* leadsTo = dynamic_cast<OrExpr*>(static_cast<TCTLExpression*>(value));
    if (leadsTo == nullptr) throw base::Bug("A leads-to search needs both sides of the property");
    reachability.setProperty(KEY_EXPRESSION, leadsTo->left.get());
    // The liveness search looks for runs on which its property holds throughout, hence the
    // negation.
    neverRight = leadsTo->right->negate();
    inner->setProperty(KEY_EXPRESSION, neverRight.get());
    return;
  }
  // The inner search clears its own stop flag on every put, so without this one the next φ-state
  // would start it again.
  if (key == KEY_STOP) stopped = true;
  reachability.setProperty(key, value);
  inner->setProperty(key, value);
}

void LeadsToChecker::initialise() {
  reachability.connect(gate);
  // Must precede the members' initialisation, in which the inner search passes its successor on to
  // its stack and detectors.
  inner->connect(next);
  reachability.initialise();
  CompoundFilter::initialise();
}

void LeadsToChecker::finish() {
  reachability.finish();
  CompoundFilter::finish();
}

bool LeadsToChecker::put(model::GlobalState* start) {
  stopped = false;
  reachability.put(start);
  return true;
}

uint64_t LeadsToChecker::getLivenessExploredCount() const { return inner->getExploredCount(); }

bool LeadsToChecker::reportedDeadlock() const { return inner->reportedDeadlock(); }

bool LeadsToChecker::searchFrom(model::GlobalState* state) {
  // A query may hand on further φ-states after a counterexample stopped the search, before the
  // reachability loop looks at its flag again; they are not searched.
  if (!stopped) inner->put(state);
  return true;
}

}  // namespace verifier

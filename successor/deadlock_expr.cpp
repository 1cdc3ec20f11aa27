/*
 * Evaluates and splits symbolic states using the diagram of deadlocked points that the shared
 * DeadlockHelper computes. Evaluation only compares that diagram with cddFalse, while restriction
 * turns the wanted part back into states, one zone at a time. Negation wraps the same helper in
 * the opposite class, so no second pipeline is built.
 */
#include "successor/deadlock_expr.h"

#include <ostream>

#include "dbm/dbm.h"
#include "state/runtime_error.h"

namespace verifier {

namespace {

model::GlobalState& symbolicState(model::PublicState& state) {
  model::GlobalState* global = state.getGlobalState();
  if (global == nullptr) {
    throw model::CannotEvaluateExpression("deadlock can only be evaluated on a symbolic state");
  }
  return *global;
}

}  // namespace

bool DeadlockPredicate::evaluate(model::PublicState& state) const {
  const bool anyDeadlocked = helper->deadlocked(symbolicState(state)).get() != cddFalse;
  return keepsDeadlocked ? anyDeadlocked : !anyDeadlocked;
}

void DeadlockPredicate::restrict(StateList& states) const {
  for (auto it = states.begin(); it != states.end();) {
    model::GlobalState* state = *it;
    CDDPackage& diagrams = *state->getPool()->getDiagrams();
    CDDHandle part = helper->deadlocked(*state);
    if (!keepsDeadlocked) {
      // The complement alone would also cover points outside the state, so it is intersected with
      // the state's own zone.
      part = cddReduce(diagrams,
                       cddAnd(diagrams, cddFromDbm(diagrams, state->getZone(), state->getDim()),
                              cddNot(part.get())));
    }
    // Each round moves one zone out of the diagram into a fresh copy of the state and keeps the
    // remainder. If nothing is kept from the start, the state simply disappears from the list.
    while (part.get() != cddFalse) {
      model::GlobalState* piece = state->cloneDiscrete();
      part = cddExtractDbm(diagrams, part, piece->getZone(), piece->getDim());
      if (dbmIsMarkedEmpty(piece->getZone())) {  // only for a diagram that was not reduced
        piece->release();
        break;
      }
      // Inserting before the iterator keeps the extraction order and means the loop never visits
      // the new pieces.
      states.insert(it, piece);
      // The loop ends on a comparison with cddFalse, so an empty remainder has to be reduced to
      // that form first.
      part = cddReduce(diagrams, part);
    }
    state->release();
    it = states.erase(it);
  }
}

TCTLExpressionRef deadlockPredicate(model::System* system) {
  return new CDDDeadlockExpr(new DeadlockHelper(*system));
}

void NotDeadlockExpr::print(std::ostream& out) const { out << "not deadlock"; }

TCTLExpressionRef NotDeadlockExpr::negate() const { return new CDDDeadlockExpr(helper); }

void CDDDeadlockExpr::print(std::ostream& out) const { out << "deadlock"; }

TCTLExpressionRef CDDDeadlockExpr::negate() const { return new NotDeadlockExpr(helper); }

}  // namespace verifier

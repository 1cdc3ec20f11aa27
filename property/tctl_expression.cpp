/*
 * Default restrict and decompose for expressions that never split a state: a kept state has its
 * zone narrowed in place by evaluate.
 */
#include "property/tctl_expression.h"

namespace verifier {

void AbstractTCTLExpression::restrict(StateList& states) const {
  for (auto it = states.begin(); it != states.end();) {
    if (evaluate(**it)) {
      ++it;
    } else {
      (*it)->release();
      it = states.erase(it);
    }
  }
}

void AbstractTCTLExpression::decompose(std::vector<Alternative>& alternatives) const {
  alternatives.push_back(Alternative{TCTLExpressionRef(const_cast<AbstractTCTLExpression*>(this))});
}

}  // namespace verifier

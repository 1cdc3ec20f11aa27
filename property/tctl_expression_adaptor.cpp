/*
 * Negation wraps the shared expression in a NotExpression; a second one wraps again.
 */
#include "property/tctl_expression_adaptor.h"

namespace verifier {

TCTLExpressionRef TCTLExpressionAdaptor::negate() const {
  return new TCTLExpressionAdaptor(new compiler::NotExpression(expression));
}

}  // namespace verifier

// An integer predicate (a runtime expression) seen as a TCTL expression: true when its value is
// non-zero. It involves no clock, so it is both discrete and a constraint.
#pragma once

#include "bytecode/expression.h"
#include "property/tctl_expression.h"

namespace verifier {

class TCTLExpressionAdaptor final : public AbstractTCTLExpression {
public:
  explicit TCTLExpressionAdaptor(compiler::ExpressionRef expression)
      : expression(std::move(expression)) {}

  // Calls visitAdaptor only; a visitor that also walks runtime expressions visits
  // `expression` itself.
  void accept(TCTLVisitor& visitor) override { visitor.visitAdaptor(*this); }
  bool kindFlag() const override { return true; }
  // Writes nothing: the runtime expression has no text.
  void print(std::ostream&) const override {}
  // An adaptor of the expression's logical negation.
  TCTLExpressionRef negate() const override;
  bool evaluate(model::PublicState& state) const override {
    return expression->evaluate(state) != 0;
  }
  bool isDiscrete() const override { return true; }
  bool isConstraint() const override { return true; }

  const compiler::ExpressionRef expression;
};

}  // namespace verifier

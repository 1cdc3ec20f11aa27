// Conjunction and disjunction of TCTL expressions. A missing operand is allowed only in print
// (written "(NULL)"); every other operation requires both.
#pragma once

#include "property/tctl_expression.h"

namespace verifier {

// The operands and what conjunction and disjunction do alike with them. Only AndExpr and OrExpr
// derive from it.
class AndOrExpr : public TCTLExpression {
public:
  bool kindFlag() const override { return false; }
  bool isDiscrete() const override { return left->isDiscrete() && right->isDiscrete(); }

  const TCTLExpressionRef left;
  const TCTLExpressionRef right;

protected:
  AndOrExpr(TCTLExpressionRef left, TCTLExpressionRef right)
      : left(std::move(left)), right(std::move(right)) {}

  // "(" left " <word> " right ")"
  void printWith(std::ostream& out, const char* word) const;
  void acceptOperands(TCTLVisitor& visitor);
};

class AndExpr final : public AndOrExpr {
public:
  AndExpr(TCTLExpressionRef left, TCTLExpressionRef right)
      : AndOrExpr(std::move(left), std::move(right)) {}

  void accept(TCTLVisitor& visitor) override;
  // "(" left " and " right ")"
  void print(std::ostream& out) const override;
  // The disjunction of the negated operands.
  TCTLExpressionRef negate() const override;
  // Right is evaluated only when left holds.
  bool evaluate(model::PublicState& state) const override;
  void restrict(StateList& states) const override;
  // Every alternative of left concatenated with every alternative of right (left outer).
  void decompose(std::vector<Alternative>& alternatives) const override;
  bool isConstraint() const override { return left->isConstraint() && right->isConstraint(); }
};

class OrExpr final : public AndOrExpr {
public:
  OrExpr(TCTLExpressionRef left, TCTLExpressionRef right)
      : AndOrExpr(std::move(left), std::move(right)) {}

  void accept(TCTLVisitor& visitor) override;
  // "(" left " or " right ")"
  void print(std::ostream& out) const override;
  // The conjunction of the negated operands.
  TCTLExpressionRef negate() const override;
  // Left, or else right. When left fails on a GlobalState after restricting its zone, the zone
  // is restored before right is tried, so right sees the state as it was given.
  bool evaluate(model::PublicState& state) const override;
  // Each state is replaced by its part satisfying left followed by its part satisfying right
  // (either may be missing); the two parts may overlap.
  void restrict(StateList& states) const override;
  // The alternatives of left, then those of right.
  void decompose(std::vector<Alternative>& alternatives) const override;
  // A discrete choice in front of one zone still gives one zone per discrete state.
  bool isConstraint() const override { return left->isDiscrete() && right->isConstraint(); }
};

}  // namespace verifier

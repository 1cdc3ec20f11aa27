// A conjunction of clock constraints x_i - x_j < b or <= b whose clock indices and bounds are
// runtime expressions evaluated on the state. Evaluation collects all constraints first and
// hands them to the state in one constrain call, so a zone is closed once per expression. When
// every index and bound is a compiled constant (most guards and invariants), the constraints
// are built once, at construction.
#pragma once

#include <cstdint>
#include <vector>

#include "bytecode/expression.h"
#include "dbm/dbm.h"
#include "property/tctl_expression.h"

namespace verifier {

class ClockExpr final : public AbstractTCTLExpression {
public:
  struct Item {
    compiler::ExpressionRef first;   // evaluates to the clock index i
    compiler::ExpressionRef second;  // evaluates to the clock index j
    compiler::ExpressionRef bound;   // evaluates to the constant b
    bool strict;
    // Every value `bound` can take, for the extrapolation analysis; the whole 32-bit range
    // when nothing better is known.
    compiler::Interval boundRange = FULL_RANGE;
  };

  static constexpr compiler::Interval FULL_RANGE{INT32_MIN, INT32_MAX};

  explicit ClockExpr(std::vector<Item> items) : items(std::move(items)) { fixConstants(); }
  ClockExpr(compiler::ExpressionRef first, compiler::ExpressionRef second,
            compiler::ExpressionRef bound, bool strict, compiler::Interval boundRange = FULL_RANGE)
      : items{Item{std::move(first), std::move(second), std::move(bound), strict, boundRange}} {
    fixConstants();
  }

  void accept(TCTLVisitor& visitor) override { visitor.visitClock(*this); }
  bool kindFlag() const override { return false; }
  // Writes nothing: the items' expressions have no text.
  void print(std::ostream&) const override {}
  // One item (i, j, b, strict) negates to (j, i, -b, !strict), its bound range to the negated
  // range; several items to the disjunction of their single negations, in item order.
  TCTLExpressionRef negate() const override;
  // Evaluates every item (indices, then bound, in item order) and constrains the zone with all
  // of them; bounds are clamped by the zone library's bound builder. False when the zone
  // became empty.
  bool evaluate(model::PublicState& state) const override;
  bool isDiscrete() const override { return false; }
  bool isConstraint() const override { return true; }

  const std::vector<Item> items;

private:
  // Fills `fixed` when every item is made of constants.
  void fixConstants();
  std::vector<ClockConstraint> fixed;  // the items' constraints, or empty
};

}  // namespace verifier

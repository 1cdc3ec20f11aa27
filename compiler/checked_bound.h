// A clock bound computed at run time, checked before it reaches a zone: a value outside what
// zones can hold is an evaluation error of the transition or invariant, never a silent clamp.
#pragma once

#include <cstdint>

#include "bytecode/expression.h"

namespace compiler {

class CheckedBound final : public Expression {
public:
  // `flipped`: the relation writes the bound with the opposite sign (the message shows it so).
  CheckedBound(ExpressionRef bound, int32_t line, bool flipped)
      : bound(std::move(bound)), line(line), flipped(flipped) {}
  // The bound's own visits: the analysis of constants sees through the check.
  void accept(ExpressionVisitor& visitor) override { bound->accept(visitor); }
  // Throws CannotEvaluateExpression "Clock bound %d out of range at line %d" when the value's
  // magnitude exceeds DBM_MAX_CONSTANT.
  int32_t evaluate(model::PublicState& state) override;

  const ExpressionRef bound;
  const int32_t line;
  const bool flipped;
};

}  // namespace compiler

/*
 * Evaluates compound expressions by recursion over their children, all on the same state, so an
 * update made by one child is visible to the next one evaluated. Leaves that hold byte code take a
 * recognised short form when there is one and otherwise run the interpreter.
 */
#include "bytecode/expression.h"

#include <algorithm>
#include <limits>

namespace compiler {

namespace {

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void NotExpression::accept(ExpressionVisitor& visitor) {
  operand->accept(visitor);
  visitor.visitNot(*this);
}

void CommaExpression::accept(ExpressionVisitor& visitor) {
  left->accept(visitor);
  right->accept(visitor);
  visitor.visitComma(*this);
}

int32_t CommaExpression::evaluate(model::PublicState& state) {
  left->evaluate(state);
  return right->evaluate(state);
}

int32_t BinaryExpression::evaluate(model::PublicState& state) {
  const int32_t rightValue = right->evaluate(state);
  const int32_t leftValue = left->evaluate(state);
  return apply(leftValue, rightValue);
}

void Product::accept(ExpressionVisitor& visitor) {
  left->accept(visitor);
  right->accept(visitor);
  visitor.visitProduct(*this);
}

Interval Product::range(Interval a, Interval b) const {
  // A product is linear in each operand, so its extremes lie at corners: [-2, 3] times [4, 5]
  // gives -8, -10, 12 and 15, hence [-10, 15]. Widening first keeps each corner exact.
  const int64_t corners[] = {int64_t{a.lower} * b.lower, int64_t{a.lower} * b.upper,
                             int64_t{a.upper} * b.lower, int64_t{a.upper} * b.upper};
  const auto [lo, hi] = std::minmax_element(std::begin(corners), std::end(corners));
  return Interval{saturate(*lo), saturate(*hi)};
}

void ProgressExpression::accept(ExpressionVisitor& visitor) {
  condition->accept(visitor);
  measure->accept(visitor);
}

int32_t ProgressExpression::evaluate(model::PublicState& state) {
  // The measure is not evaluated when the condition is 0, so its effects and exceptions do not
  // occur then.
  return condition->evaluate(state) != 0 ? measure->evaluate(state) : PROGRESS_UNDEFINED;
}

int32_t IncrementMeta::evaluate(model::PublicState& state) {
  int32_t& value = state.getMetaVariables()[index];
  // Adding as unsigned makes 2147483647 wrap to -2147483648; signed overflow would be undefined.
  value = static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
  return 0;
}

// The recogniser must read the member, since the parameter has been moved from; this relies on
// program being declared before straightLine.
ProgramExpression::ProgramExpression(base::Ref<Program> givenProgram, int32_t entry)
    : program(std::move(givenProgram)), entry(entry),
      straightLine(recogniseStraightLine(*program, entry)) {}

int32_t ProgramExpression::evaluate(model::PublicState& state) {
  if (straightLine.kind != StraightLine::NONE) return runStraightLine(straightLine, state);
  return program->run(state, entry);
}

}  // namespace compiler

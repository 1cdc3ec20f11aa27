// Run-time expressions: small counted objects that evaluate to a 32-bit integer on a state seen
// through PublicState. Most compiled items are ProgramExpressions over the model's byte-code;
// the other kinds are built directly by the compiler, the property layer and the checker.
// Expressions are immutable once built and share their children.
#pragma once

#include <cstdint>

#include "base/object.h"
#include "bytecode/program.h"
#include "bytecode/straight_line.h"
#include "state/public_state.h"

namespace compiler {

class Product;
class CommaExpression;
class Constant;
class NotExpression;

// Walks expression trees; every visit does nothing unless overridden.
class ExpressionVisitor {
public:
  virtual ~ExpressionVisitor() = default;
  virtual void visitProduct(Product&) {}
  virtual void visitComma(CommaExpression&) {}
  virtual void visitConstant(Constant&) {}
  virtual void visitNot(NotExpression&) {}
};

// A closed interval of 32-bit values.
struct Interval {
  int32_t lower;
  int32_t upper;
};

class Expression : public base::Object {
public:
  // Visits the children, then the expression itself (when its kind has a visit).
  virtual void accept(ExpressionVisitor& visitor) = 0;
  // May throw CannotEvaluateExpression; updates change the state.
  virtual int32_t evaluate(model::PublicState& state) = 0;
};

using ExpressionRef = base::Ref<Expression>;

class Constant final : public Expression {
public:
  explicit Constant(int32_t value) : value(value) {}
  void accept(ExpressionVisitor& visitor) override { visitor.visitConstant(*this); }
  int32_t evaluate(model::PublicState&) override { return value; }

  const int32_t value;
};

// 1 when the operand is 0, else 0.
class NotExpression final : public Expression {
public:
  explicit NotExpression(ExpressionRef operand) : operand(std::move(operand)) {}
  void accept(ExpressionVisitor& visitor) override;
  int32_t evaluate(model::PublicState& state) override {
    return operand->evaluate(state) == 0 ? 1 : 0;
  }

  const ExpressionRef operand;
};

// Evaluates left for its effect, then returns right's value; right sees left's updates.
class CommaExpression final : public Expression {
public:
  CommaExpression(ExpressionRef left, ExpressionRef right)
      : left(std::move(left)), right(std::move(right)) {}
  void accept(ExpressionVisitor& visitor) override;
  int32_t evaluate(model::PublicState& state) override;

  const ExpressionRef left;
  const ExpressionRef right;
};

// Evaluates right first, then left, and combines them with apply.
class BinaryExpression : public Expression {
public:
  BinaryExpression(ExpressionRef left, ExpressionRef right)
      : left(std::move(left)), right(std::move(right)) {}
  int32_t evaluate(model::PublicState& state) override;
  virtual int32_t apply(int32_t leftValue, int32_t rightValue) const = 0;
  // Every value apply can give for operands in the two intervals.
  virtual Interval range(Interval leftRange, Interval rightRange) const = 0;

  const ExpressionRef left;
  const ExpressionRef right;
};

// Multiplication with 32-bit wrap-around.
class Product final : public BinaryExpression {
public:
  using BinaryExpression::BinaryExpression;
  void accept(ExpressionVisitor& visitor) override;
  int32_t apply(int32_t a, int32_t b) const override {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
  }
  // The hull of the four corner products, computed exactly and saturated to 32 bits.
  Interval range(Interval a, Interval b) const override;
};

// Value of -1073741823 (the negated zone infinity) used for a progress measure whose guard is
// false.
constexpr int32_t PROGRESS_UNDEFINED = -1073741823;

// A progress measure: the measure's value while the condition holds, else PROGRESS_UNDEFINED.
class ProgressExpression final : public Expression {
public:
  ProgressExpression(ExpressionRef condition, ExpressionRef measure)
      : condition(std::move(condition)), measure(std::move(measure)) {}
  void accept(ExpressionVisitor& visitor) override;
  int32_t evaluate(model::PublicState& state) override;

  const ExpressionRef condition;
  const ExpressionRef measure;
};

// Adds 1 (wrapping) to one meta variable of the state and returns 0; the checker appends it to
// every transition to count the depth of states. Works on any PublicState, so a recording state
// changes only its private copy.
class IncrementMeta final : public Expression {
public:
  explicit IncrementMeta(int32_t index) : index(index) {}
  void accept(ExpressionVisitor&) override {}
  int32_t evaluate(model::PublicState& state) override;

  const int32_t index;
};

// Runs the shared byte-code program from `entry` and returns its result. The code from
// `entry` to its halt must be complete when the expression is built: a straight-line form is
// recognised then and evaluated without the interpreter loop.
class ProgramExpression final : public Expression {
public:
  ProgramExpression(base::Ref<Program> program, int32_t entry);
  void accept(ExpressionVisitor&) override {}
  int32_t evaluate(model::PublicState& state) override;
  // Whether the code has one of the straight-line forms.
  bool isStraightLine() const { return straightLine.kind != StraightLine::NONE; }

  const base::Ref<Program> program;
  const int32_t entry;

private:
  const StraightLine straightLine;
};

}  // namespace compiler

/*
 * Checks evaluation, ranges and visiting on expression trees built node by node, without
 * byte-code. ValueState backs the integers and meta variables with vectors that the tests can
 * inspect. SetInteger and ReadInteger share integer 0, which makes the order of evaluation
 * observable, and RecordingVisitor does the same for visits by writing them to a string.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bytecode/expression.h"
#include "state/substitute_states.h"

namespace compiler {
namespace {

// A state of plain vectors; clocks and locations are never touched by these expressions.
class ValueState final : public model::PublicState {
public:
  // Points into the vector, so resizing it invalidates pointers handed out earlier.
  int32_t* getIntegers() override { return integers.data(); }
  int32_t* getMetaVariables() override { return metas.data(); }
  int32_t* getStatics() override { return nullptr; }
  bool constrain(const ClockConstraint*, uint32_t) override { return true; }
  void resetClock(uint32_t, int32_t) override {}
  const model::ControlState* getLocation(uint32_t) override { return nullptr; }
  model::GlobalState* getGlobalState() override { return nullptr; }

  std::vector<int32_t> integers{0, 0};
  std::vector<int32_t> metas{0};
};

// Sets integer 0 to a value and returns it: an update with an observable effect.
class SetInteger final : public Expression {
public:
  explicit SetInteger(int32_t value) : value(value) {}
  void accept(ExpressionVisitor&) override {}
  // The assignment's own value is returned, so the effect and the result agree.
  int32_t evaluate(model::PublicState& state) override { return state.getIntegers()[0] = value; }
  int32_t value;
};

// Reads integer 0.
class ReadInteger final : public Expression {
public:
  void accept(ExpressionVisitor&) override {}
  int32_t evaluate(model::PublicState& state) override { return state.getIntegers()[0]; }
};

TEST(Expression, CommaRunsLeftFirstAndReturnsRight) {
  ValueState state;
  ExpressionRef comma = new CommaExpression(new SetInteger(5), new ReadInteger);
  // Running right first would read the initial 0.
  EXPECT_EQ(comma->evaluate(state), 5);
}

TEST(Expression, ProductWrapsAndRangesOverCorners) {
  ValueState state;
  // The exact product is 2^32, whose low 32 bits are all zero.
  ExpressionRef wrap = new Product(new Constant(65536), new Constant(65536));
  EXPECT_EQ(wrap->evaluate(state), 0);
  // The range depends only on the intervals passed in, so these operands play no part.
  Product p(new Constant(0), new Constant(0));
  struct Case {
    Interval a, b, expected;
  };
  // For [-3, -2] and [-5, -4] the corners are 15, 12, 10 and 8: with two negative intervals the
  // lower ends give the upper bound.
  const Case cases[] = {
      {{-2, 3}, {-5, 4}, {-15, 12}},
      {{-3, -2}, {-5, -4}, {8, 15}},
      {{0, 0}, {-5, 4}, {0, 0}},
      {{65536, 65536}, {65536, 65536}, {INT32_MAX, INT32_MAX}},  // saturates, never wraps
  };
  for (const Case& c : cases) {
    const Interval r = p.range(c.a, c.b);
    EXPECT_EQ(r.lower, c.expected.lower);
    EXPECT_EQ(r.upper, c.expected.upper);
  }
}

TEST(Expression, BinaryEvaluatesRightBeforeLeft) {
  ValueState state;
  // Right sets the integer to 3, then left sets it to 2: the state ends with the left's value.
  ExpressionRef product = new Product(new SetInteger(2), new SetInteger(3));
  // The product is 6 in either order, so only the integer left behind tells which side ran last.
  EXPECT_EQ(product->evaluate(state), 6);
  EXPECT_EQ(state.integers[0], 2);
}

TEST(Expression, NotAndProgress) {
  ValueState state;
  for (int32_t v : {-7, 1, 42}) {
    EXPECT_EQ(ExpressionRef(new NotExpression(new Constant(v)))->evaluate(state), 0);
  }
  EXPECT_EQ(ExpressionRef(new NotExpression(new Constant(0)))->evaluate(state), 1);
  ExpressionRef off = new ProgressExpression(new Constant(0), new SetInteger(9));
  EXPECT_EQ(off->evaluate(state), -1073741823);
  EXPECT_EQ(state.integers[0], 0);  // the measure was not evaluated
  // The condition 2 shows that a non-zero value other than 1 also enables the measure.
  ExpressionRef on = new ProgressExpression(new Constant(2), new Constant(9));
  EXPECT_EQ(on->evaluate(state), 9);
}

TEST(Expression, IncrementMetaWorksOnAnyState) {
  ValueState state;
  state.metas[0] = 4;
  ExpressionRef inc = new IncrementMeta(0);
  // The result is 0, not the new count.
  EXPECT_EQ(inc->evaluate(state), 0);
  EXPECT_EQ(state.metas[0], 5);
  // A recording state has no GlobalState: only its private copy changes.
  model::RegionRecorder recorder(&state, 2, 1);
  inc->evaluate(recorder);
  // The recorder's copy started from 5, the value after the first increment.
  EXPECT_EQ(recorder.metaVariables[0], 6);
  EXPECT_EQ(state.metas[0], 5);
}

class RecordingVisitor : public ExpressionVisitor {
public:
  void visitProduct(Product&) override { trail += "*"; }
  void visitComma(CommaExpression&) override { trail += ","; }
  void visitConstant(Constant& c) override { trail += std::to_string(c.value); }
  void visitNot(NotExpression&) override { trail += "!"; }
  std::string trail;
};

TEST(Expression, VisitorSeesChildrenBeforeParent) {
  ExpressionRef e =
      new CommaExpression(new Product(new Constant(1), new NotExpression(new Constant(2))),
                          new ProgressExpression(new Constant(3), new Constant(4)));
  RecordingVisitor visitor;
  e->accept(visitor);
  // The product gives "12!*", with the negation visited after its 2. ProgressExpression has no
  // visit of its own, so it adds just "34" before the comma of the root.
  EXPECT_EQ(visitor.trail, "12!*34,");
}

}  // namespace
}  // namespace compiler

/*
 * Checks the evaluation of constant expressions to 32-bit integers. The tests declare constants in
 * a system, whose valuation maps symbols to their initialisers, and hand that valuation to an
 * Interpreter. A scalar gives one value, while an array or record gives a flat list of cells.
 * Whatever has no value raises InterpreterException. Later tests cover shared subterms, cycles,
 * long chains and deep nesting, where a naive evaluator would run too long or exhaust the stack.
 */
#include "parser/ast/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/ast/system.h"

namespace Quill {
namespace {

position_t nowhere;

expression_t number(int32_t v) { return expression_t::createConstant(nowhere, v); }
expression_t id(const symbol_t& s) { return expression_t::createIdentifier(nowhere, s); }
expression_t binary(int32_t op, const expression_t& l, const expression_t& r) {
  return expression_t::createBinary(nowhere, op, l, r, type_t::INT);
}
expression_t list(const std::vector<expression_t>& elements) {
  return expression_t::createNary(nowhere, LIST, elements, type_t::UNKNOWN);
}
type_t constant(const type_t& t) { return t.setPrefix(true, type_t::CONSTANT); }

class InterpreterTest : public ::testing::Test {
protected:
  // The initialiser may name constants declared earlier, which is how the chains below are built.
  // The returned symbol stands for the constant in later expressions.
  symbol_t declareConstant(const std::string& name, const type_t& type, const expression_t& init) {
    return system.addVariable(&system.getGlobals(), constant(type), name, init)->uid;
  }
  // A new interpreter for each call picks up the constants declared so far and carries no
  // remembered values over from an earlier call.
  int32_t evaluate(const expression_t& e) {
    Interpreter interpreter(system.getConstantValuation());
    return interpreter.evaluate(e);
  }
  TimedAutomataSystem system;
};

TEST_F(InterpreterTest, EvaluatesConstantsAndOperators) {
  const symbol_t n = declareConstant("N", type_t::INT, number(3));
  struct Case {
    const char* text;
    expression_t e;
    int32_t value;
  };
  // Sums, products and negation wrap at 32 bits: INT32_MIN * -1 would be 2^31 and comes back as
  // INT32_MIN. A shift count of 33 acts as 33 - 32 = 1, so 1 becomes 2. The logical and of 5 and
  // -2 gives 1, where a bitwise and would give 4. Division truncates toward zero, so -7 / 2 is -3
  // and the remainder is -7 - (-3 * 2) = -1.
  const Case cases[] = {
      {"N * 2 + 1", binary(PLUS, binary(MULT, id(n), number(2)), number(1)), 7},
      {"N > 2", binary(GT, id(n), number(2)), 1},
      {"-7 / 2 truncates", binary(DIV, number(-7), number(2)), -3},
      {"-7 % 2 keeps the sign", binary(MOD, number(-7), number(2)), -1},
      {"max + 1 wraps", binary(PLUS, number(INT32_MAX), number(1)), INT32_MIN},
      {"min * -1 wraps", binary(MULT, number(INT32_MIN), number(-1)), INT32_MIN},
      {"shift counts modulo 32", binary(BIT_LSHIFT, number(1), number(33)), 2},
      {"arithmetic right shift", binary(BIT_RSHIFT, number(-8), number(1)), -4},
      {"logical and of non-zeros", binary(AND, number(5), number(-2)), 1},
      {"minimum", binary(MIN, number(5), number(-2)), -2},
      {"negated minimum wraps",
       expression_t::createUnary(nowhere, UNARY_MINUS, number(INT32_MIN), type_t::INT), INT32_MIN},
      {"inline if takes the else branch",
       expression_t::createTernary(nowhere, INLINEIF, number(0), number(1), number(2), type_t::INT),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(evaluate(c.e), c.value);
  }
}

TEST_F(InterpreterTest, FailuresRaiseInterpreterException) {
  // Neither constant nor initialised, so there is no value to find for v.
  const symbol_t v = system.addVariable(&system.getGlobals(), type_t::INT, "v", {})->uid;
  struct Case {
    const char* text;
    expression_t e;
  };
  // Unlike the product, INT32_MIN / -1 fails instead of wrapping, since 2^31 does not fit. The
  // matching remainder fails too, although its mathematical value is 0.
  const Case cases[] = {
      {"division by zero", binary(DIV, number(1), number(0))},
      {"remainder by zero", binary(MOD, number(1), number(0))},
      {"overflowing division", binary(DIV, number(INT32_MIN), number(-1))},
      {"overflowing remainder", binary(MOD, number(INT32_MIN), number(-1))},
      {"a variable", id(v)},
      {"an assignment", expression_t::createBinary(nowhere, ASSIGN, id(v), number(1), type_t::INT)},
      {"an empty list", list({})},
      {"an empty expression", expression_t()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THROW(evaluate(c.e), InterpreterException);
  }
}

TEST_F(InterpreterTest, ArraysAndRecordsYieldTheirCells) {
  const type_t array3 = type_t::createArray(number(3), type_t::INT);
  const symbol_t a = declareConstant("a", array3, list({number(4), number(5), number(6)}));
  auto at = [&](const expression_t& index) {
    return expression_t::createBinary(nowhere, ARRAY_ACCESS, id(a), index, type_t::INT);
  };
  EXPECT_EQ(evaluate(at(number(1))), 5);
  // Three elements allow the indices 0 to 2, so both 3 and -1 are refused.
  EXPECT_THROW(evaluate(at(number(3))), InterpreterException);
  EXPECT_THROW(evaluate(at(number(-1))), InterpreterException);

  frame_t fields = frame_t::createFrame();
  fields.addSymbol("x", type_t::INT);
  fields.addSymbol("y", type_t::createArray(number(2), type_t::BOOL));
  const type_t recordType = type_t::createRecord(fields);
  // The nested initialiser mirrors the type: 7 for x, then a list of two for y.
  const symbol_t r =
      declareConstant("r", recordType, list({number(7), list({number(0), number(1)})}));
  // Index 1 selects y, whose array type makes the result two cells, {0, 1}, without the 7 of x.
  const expression_t ry = expression_t::createDot(nowhere, id(r), 1, fields[1].getType());
  Interpreter interpreter(system.getConstantValuation());
  std::vector<int32_t> cells;
  interpreter.evaluate(ry, cells);
  EXPECT_EQ(cells, (std::vector<int32_t>{0, 1}));
  // Sizes count scalar cells: one for x and two for y make 3, and two arrays of three make 6.
  EXPECT_EQ(interpreter.sizeOf(recordType), 3);
  EXPECT_EQ(interpreter.sizeOf(type_t::createArray(number(2), array3)), 6);
  // An array of length zero has no size and is rejected.
  EXPECT_THROW(interpreter.sizeOf(type_t::createArray(number(0), type_t::INT)),
               InterpreterException);
}

TEST_F(InterpreterTest, DoublingChainIsEvaluatedOncePerConstant) {
  // Without remembering values, c40 would take 2^40 steps.
  symbol_t previous = declareConstant("c0", type_t::INT, number(1));
  // Each constant doubles the one before it by naming it twice. With c0 = 1, c31 wraps to
  // INT32_MIN and c32 is already 0, which then stays 0 up to c40.
  for (int i = 1; i <= 40; ++i) {
    previous = declareConstant("c" + std::to_string(i), type_t::INT,
                               binary(PLUS, id(previous), id(previous)));
  }
  EXPECT_EQ(evaluate(id(previous)), 0);  // 2^40 wraps to 0
  EXPECT_EQ(evaluate(binary(MINUS, id(previous), number(1))), -1);
}

TEST_F(InterpreterTest, CyclesFailAndChainsDoNotRecurse) {
  // The initialiser 0 plays no part here, because the interpreter receives the hand-made valuation
  // in which p is defined as p + 1.
  const symbol_t p =
      system.addVariable(&system.getGlobals(), constant(type_t::INT), "p", number(0))->uid;
  valuation_t cyclic{{p, binary(PLUS, id(p), number(1))}};
  Interpreter loop(cyclic);
  EXPECT_THROW(loop.evaluate(id(p)), InterpreterException);

  // A long chain of constants is evaluated without nesting one evaluation per link.
  symbol_t previous = declareConstant("d0", type_t::INT, number(0));
  // Every link adds 1 to the one before, so d20000 evaluates to 20000.
  for (int i = 1; i <= 20000; ++i) {
    previous = declareConstant("d" + std::to_string(i), type_t::INT,
                               binary(PLUS, id(previous), number(1)));
  }
  EXPECT_EQ(evaluate(id(previous)), 20000);

  // One expression nested beyond the evaluator's limit does not evaluate.
  expression_t deep = number(0);
  // The bound is inclusive, which puts MAX_EVALUATION_DEPTH + 1 sums on top of the leaf and so
  // passes the limit. Here the depth lies within a single expression, while in the chain above
  // each initialiser is shallow.
  for (uint32_t i = 0; i <= Interpreter::MAX_EVALUATION_DEPTH; ++i) {
    deep = binary(PLUS, deep, number(1));
  }
  EXPECT_THROW(evaluate(deep), InterpreterException);
}

TEST_F(InterpreterTest, AddedValuationDoesNotOverrideExistingPairs) {
  const symbol_t n = declareConstant("N", type_t::INT, number(3));
  const symbol_t k = declareConstant("K", type_t::INT, number(4));
  Interpreter interpreter(system.getConstantValuation());
  // N keeps its value 3, giving 3 + 4 = 7; had the added pair won, the sum would be 13.
  interpreter.addValuation(valuation_t{{n, number(9)}});
  EXPECT_EQ(interpreter.evaluate(binary(PLUS, id(n), id(k))), 7);
}

}  // namespace
}  // namespace Quill

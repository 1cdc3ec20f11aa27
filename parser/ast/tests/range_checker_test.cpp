/*
 * Checks the intervals computed for the values of integer expressions. A RangeChecker starts from
 * the declared bounds of variables and combines them operator by operator; where no interval can
 * be given it throws UndefinedRangeException. Two tests compare whole expressions with expected
 * outcomes, and the last one calls binaryRange directly and tries all operand values. An interval
 * may be wider than the exact set of results, but it must not leave one out.
 */
#include "parser/ast/range_checker.h"

#include <gtest/gtest.h>

#include <cstdio>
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
expression_t unary(int32_t op, const expression_t& e) {
  return expression_t::createUnary(nowhere, op, e, type_t::INT);
}
// Both bounds belong to the range: ranged(0, 5) admits 0 and 5.
type_t ranged(int32_t lower, int32_t upper) {
  return type_t::createInteger(number(lower), number(upper));
}

class RangeCheckerTest : public ::testing::Test {
protected:
  // Without an initialiser the variable gets an empty expression.
  symbol_t declare(const char* name, const type_t& type, const expression_t& init = {}) {
    return system.addVariable(&system.getGlobals(), type, name, init)->uid;
  }
  TimedAutomataSystem system;
};

TEST_F(RangeCheckerTest, IntervalsOfVariablesAndOperators) {
  const symbol_t x = declare("x", ranged(0, 5));
  const symbol_t y = declare("y", ranged(-2, 3));
  const symbol_t b = declare("b", type_t::BOOL);
  // Being constant, the array has known elements, so a[1] can be narrowed to exactly 5.
  const symbol_t a = declare(
      "a", type_t::createArray(number(3), type_t::INT).setPrefix(true, type_t::CONSTANT),
      expression_t::createNary(nowhere, LIST, {number(4), number(5), number(6)}, type_t::UNKNOWN));
  auto elementOfA = [&](const expression_t& index) {
    return expression_t::createBinary(nowhere, ARRAY_ACCESS, id(a), index, type_t::INT);
  };
  struct Case {
    const char* text;
    expression_t e;
    range_t range;
  };
  // With x in [0, 5] and y in [-2, 3], the product has its extremes at 5 * -2 = -10 and 5 * 3 =
  // 15. Writing to x keeps the result within its declared bounds: ++x gives [1, 5] and not [1, 6],
  // and x = 9 gives [0, 5]. The index x can exceed the last element, yet a[x] still covers the
  // existing elements, 4 to 6. For x % 3 the upper bound is 3, wider than the largest remainder,
  // 2.
  const Case cases[] = {
      {"x + 1", binary(PLUS, id(x), number(1)), range_t(1, 6)},
      {"-x", unary(UNARY_MINUS, id(x)), range_t(-5, 0)},
      {"++x", unary(PREINCREMENT, id(x)), range_t(1, 5)},
      {"x < 3", binary(LT, id(x), number(3)), range_t(0, 1)},
      {"x * y", binary(MULT, id(x), id(y)), range_t(-10, 15)},
      {"b", id(b), range_t(0, 1)},
      {"a[1]", elementOfA(number(1)), range_t(5, 5)},
      {"a[x]", elementOfA(id(x)), range_t(4, 6)},
      {"x & 4", binary(BIT_AND, id(x), number(4)), range_t(0, 4)},
      {"x = 9", binary(ASSIGN, id(x), number(9)), range_t(0, 5)},
      {"x % 3", binary(MOD, id(x), number(3)), range_t(0, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RangeChecker checker(system);
    EXPECT_EQ(checker.getRange(c.e), c.range);
  }
}

TEST_F(RangeCheckerTest, UndefinedRanges) {
  const symbol_t c = declare("c", type_t::CLOCK);
  const symbol_t x = declare("x", ranged(0, 5));
  // The sum big + big can reach 2 * (2^31 - 1) = 4294967294, which no 32-bit interval can hold.
  const symbol_t big = declare("big", ranged(0, INT32_MAX));
  struct Case {
    const char* text;
    expression_t e;
  };
  const Case cases[] = {
      {"a clock", id(c)},
      {"division by exactly zero", binary(DIV, id(x), number(0))},
      {"a single remainder by zero", binary(MOD, number(3), number(0))},
      {"a sum beyond 32 bits", binary(PLUS, id(big), id(big))},
      {"a shift by a negative count", binary(BIT_LSHIFT, id(x), number(-1))},
      {"a deadlock", expression_t::createDeadlock(nowhere)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RangeChecker checker(system);
    EXPECT_THROW(checker.getRange(c.e), UndefinedRangeException);
  }
}

// Every result of the operator over the two intervals, computed value by value, must lie in
// the interval that binaryRange gives. Division and remainder by zero have no result.
TEST(BinaryRange, ContainsEveryValueOfTheOperator) {
  const int32_t ops[] = {PLUS,   MINUS,   MULT,       DIV,        MOD, BIT_AND,
                         BIT_OR, BIT_XOR, BIT_LSHIFT, BIT_RSHIFT, MIN, MAX};
  // The operands lie below, above, across and at zero, and some hold a single value. They are
  // small enough that the plain int arithmetic below cannot overflow; the largest product is 81.
  const range_t operands[] = {{-9, -3}, {-6, 0},  {-4, 4}, {0, 0}, {0, 4}, {1, 1},
                              {3, 9},   {-1, -1}, {-8, 8}, {5, 5}, {0, 7}};
  // Counts stay between 0 and 5, because a negative count, or one of 32 and more, is undefined for
  // the C++ shifts used below.
  const range_t shifts[] = {{0, 0}, {0, 3}, {2, 5}, {1, 1}};
  for (int32_t op : ops) {
    const bool shift = op == BIT_LSHIFT || op == BIT_RSHIFT;
    for (const range_t& l : operands) {
      // The two arrays differ in length and so in type; copying them into vectors gives both
      // branches of the conditional one type. The chosen vector lives until the loop ends.
      for (const range_t& r :
           shift ? std::vector<range_t>(std::begin(shifts), std::end(shifts))
                 : std::vector<range_t>(std::begin(operands), std::end(operands))) {
        range_t result;
        try {
          result = binaryRange(op, l, r);
        } catch (const UndefinedRangeException&) {
          continue;  // no claim made
        }
        for (int32_t a = l.lower; a <= l.upper; ++a) {
          for (int32_t b = r.lower; b <= r.upper; ++b) {
            int32_t v = 0;
            switch (op) {
            case PLUS: v = a + b; break;
            case MINUS: v = a - b; break;
            case MULT: v = a * b; break;
            case DIV:
              // Inside the switch, continue applies to the loop over b, so a zero divisor skips
              // the containment check as well.
              if (b == 0) continue;
              v = a / b;
              break;
            case MOD:
              if (b == 0) continue;
              v = a % b;
              break;
            case BIT_AND: v = a & b; break;
            case BIT_OR: v = a | b; break;
            case BIT_XOR: v = a ^ b; break;
            // Shifting a negative signed value left is undefined before C++20, hence the detour
            // through unsigned: -4 shifted by 1 comes back as -8.
            case BIT_LSHIFT: v = static_cast<int32_t>(static_cast<uint32_t>(a) << b); break;
            // For negative values this expects a shift that copies the sign bit, so that -9 >> 1
            // is -5.
            case BIT_RSHIFT: v = a >> b; break;
            case MIN: v = std::min(a, b); break;
            case MAX: v = std::max(a, b); break;
            }
            if (!result.contains(v)) {
              ADD_FAILURE() << "op " << op << " over [" << l.lower << ", " << l.upper << "] and ["
                            << r.lower << ", " << r.upper << "] gives " << v << " outside ["
                            << result.lower << ", " << result.upper << "]";
              // Leaves the whole test at the first value outside its interval, so later
              // combinations go unchecked.
              return;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace Quill

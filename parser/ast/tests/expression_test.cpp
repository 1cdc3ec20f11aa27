/*
 * Checks expression trees built by hand: how they print, which symbol they designate and when two
 * of them are equal. The fixture supplies three integer symbols from one frame and short helpers
 * for building nodes. The helpers for operators leave the type UNKNOWN, so the expected results
 * rest on kinds, operands, values and symbols. The last test repeats the walks on a tree 20000
 * levels deep, which would strain the call stack if they recursed once per level.
 */
#include "parser/ast/expression.h"

#include <gtest/gtest.h>

namespace Quill {
namespace {

class ExpressionTest : public ::testing::Test {
protected:
  // The frame must stay declared before the symbols: member initialisers run in order of
  // declaration, and a, b and c are added to it.
  frame_t frame = frame_t::createFrame();
  symbol_t a = frame.addSymbol("a", type_t::INT);
  symbol_t b = frame.addSymbol("b", type_t::INT);
  symbol_t c = frame.addSymbol("c", type_t::INT);
  position_t at;

  expression_t id(const symbol_t& s) { return expression_t::createIdentifier(at, s); }
  expression_t num(int32_t v) { return expression_t::createConstant(at, v); }
  expression_t bin(int32_t kind, const expression_t& l, const expression_t& r) {
    return expression_t::createBinary(at, kind, l, r, type_t::UNKNOWN);
  }
  expression_t un(int32_t kind, const expression_t& e) {
    return expression_t::createUnary(at, kind, e, type_t::UNKNOWN);
  }
};

TEST_F(ExpressionTest, PrintingUsesTheFewestParentheses) {
  struct Case {
    expression_t e;
    const char* text;
  };
  // Parentheses appear where dropping them would regroup the tree: a - (b - c) keeps them, while
  // the left-nested a - b - c needs none. A nested assignment on the right keeps them too.
  // Negating the constant -3 prints two minus signs. The second argument of createSync selects the
  // mark, 1 for "!" and 0 for "?". In a FUNCALL operand 0 is the function, so the operands a, 1, b
  // print as a(1, b). An empty expression prints as "null".
  const Case cases[] = {
      {bin(MINUS, id(a), bin(MINUS, id(b), id(c))), "a - (b - c)"},
      {bin(MINUS, bin(MINUS, id(a), id(b)), id(c)), "a - b - c"},
      {bin(MULT, bin(PLUS, id(a), id(b)), id(c)), "(a + b) * c"},
      {bin(PLUS, id(a), bin(MULT, id(b), id(c))), "a + b * c"},
      {bin(ASSIGN, id(a), bin(ASSIGN, id(b), id(c))), "a = (b = c)"},
      {bin(LT, id(a), bin(MIN, id(b), id(c))), "a < b <? c"},
      {bin(OR, un(NOT, id(a)), id(b)), "!a || b"},
      {un(NOT, bin(EQ, id(a), id(b))), "!(a == b)"},
      {un(UNARY_MINUS, num(-3)), "--3"},
      {un(POSTINCREMENT, bin(ARRAY_ACCESS, id(a), num(1))), "a[1]++"},
      {un(PREDECREMENT, id(a)), "--a"},
      {un(RATE, id(a)), "a'"},
      {bin(ARRAY_ACCESS, bin(PLUS, id(a), id(b)), bin(PLUS, id(c), num(1))), "(a + b)[c + 1]"},
      {expression_t::createTernary(at, INLINEIF, id(a), id(b), bin(ASSIGN, id(a), id(c)),
                                   type_t::UNKNOWN),
       "a ? b : (a = c)"},
      {bin(COMMA, bin(ASSIGN, id(a), num(1)), bin(ASSIGN, id(b), num(2))), "a = 1, b = 2"},
      {expression_t::createSync(at, 1, id(a)), "a!"},
      {expression_t::createSync(at, 0, bin(ARRAY_ACCESS, id(a), num(0))), "a[0]?"},
      {expression_t::createNary(at, FUNCALL, {id(a), num(1), id(b)}, type_t::INT), "a(1, b)"},
      {expression_t::createNary(at, FUNCALL, {id(a)}, type_t::INT), "a()"},
      {expression_t::createNary(at, LIST, {num(1), num(2)}, type_t::UNKNOWN), "1, 2"},
      {expression_t::createDeadlock(at), "deadlock"},
      {expression_t(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.e.toString(), c.text);
  }
}

TEST_F(ExpressionTest, AssignmentPrintsDifferentlyOnlyInOldSyntax) {
  expression_t e = bin(ASSIGN, id(a), num(1));
  EXPECT_EQ(e.toString(), "a = 1");
  EXPECT_EQ(e.toString(true), "a := 1");
  // The flag affects plain assignment; the compound += stays as it is.
  EXPECT_EQ(bin(ASSPLUS, id(a), num(1)).toString(true), "a += 1");
}

TEST_F(ExpressionTest, DotPrintsTheFieldNameOfRecordsOnly) {
  frame_t fields = frame_t::createFrame();
  fields.addSymbol("x", type_t::INT);
  symbol_t field = fields.addSymbol("y", type_t::BOOL);
  symbol_t r = frame.addSymbol("r", type_t::createRecord(fields));
  // Index 1 selects the second field, y. The symbol of the dot expression is that of the field,
  // not that of r.
  expression_t dot = expression_t::createDot(at, id(r), 1, type_t::BOOL);
  EXPECT_EQ(dot.toString(), "r.y");
  EXPECT_EQ(dot.getSymbol(), field);
  // An integer has no fields, so nothing follows the dot.
  EXPECT_EQ(expression_t::createDot(at, id(a), -1, type_t::UNKNOWN).toString(), "a.");
  // With index -1 no field is selected, and even a record yields the empty symbol.
  EXPECT_TRUE(expression_t::createDot(at, id(r), -1, type_t::UNKNOWN).getSymbol().empty());
}

TEST_F(ExpressionTest, LvalueSymbol) {
  struct Case {
    expression_t e;
    symbol_t symbol;
  };
  // Array accesses are followed down to the array, so b[0][a] gives b. Prefix increment and
  // compound assignment give their target, while postfix increment gives none. A comma gives its
  // right operand. An inline if gives the symbol of its first branch, b, although c could be the
  // target as well, so one symbol does not describe every possible write.
  const Case cases[] = {
      {id(a), a},
      {bin(ARRAY_ACCESS, bin(ARRAY_ACCESS, id(b), num(0)), id(a)), b},
      {un(PREINCREMENT, id(c)), c},
      {un(POSTINCREMENT, id(c)), symbol_t()},
      {bin(ASSPLUS, id(a), id(b)), a},
      {bin(COMMA, id(a), id(b)), b},
      {expression_t::createTernary(at, INLINEIF, id(a), id(b), id(c), type_t::INT), b},
      {expression_t::createSync(at, 1, id(c)), c},
      {bin(PLUS, id(a), id(b)), symbol_t()},
      {num(1), symbol_t()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e.toString());
    EXPECT_EQ(c.e.getSymbol(), c.symbol);
  }
}

TEST_F(ExpressionTest, StructuralEquality) {
  expression_t e = bin(PLUS, id(a), num(1));
  EXPECT_TRUE(e.equal(e));
  // The right side is a separately built tree, so equality has to compare contents and not node
  // identity.
  EXPECT_TRUE(e.equal(bin(PLUS, id(a), num(1))));
  EXPECT_FALSE(e.equal(bin(PLUS, id(b), num(1))));   // other symbol
  EXPECT_FALSE(e.equal(bin(PLUS, id(a), num(2))));   // other value
  EXPECT_FALSE(e.equal(bin(MINUS, id(a), num(1))));  // other kind
  EXPECT_FALSE(e.equal(expression_t()));
  // Two empty expressions are equal, whereas an empty one differs from the sum above.
  EXPECT_TRUE(expression_t().equal(expression_t()));
}

TEST_F(ExpressionTest, DeepChainsSurviveEveryWalk) {
  // A left-deep chain as "a + a + ... + a" builds; the builders stop well before this depth.
  const uint32_t depth = 20000;
  expression_t chain = id(a);
  // Built alongside chain with its own sums, so that the comparison below has to go through both
  // trees.
  expression_t other = id(a);
  for (uint32_t i = 1; i < depth; ++i) {
    chain = bin(PLUS, chain, id(a));
    other = bin(PLUS, other, id(a));
  }
  // A lone identifier has depth 1 and the 19999 sums add one each.
  EXPECT_EQ(chain.getDepth(), depth);
  EXPECT_TRUE(chain.equal(other));
  // The symbol of an assignment comes from its left side, here a sum, which designates nothing.
  EXPECT_TRUE(bin(ASSIGN, chain, id(b)).getSymbol().empty());
  const std::string text = chain.toString();
  // That is 20000 + 3 * 19999 = 79997 characters.
  EXPECT_EQ(text.size(), depth + 3 * (depth - 1));  // "a" and " + a" repeated
  chain = expression_t();                           // releasing does not recurse
  other = expression_t();
}

}  // namespace
}  // namespace Quill

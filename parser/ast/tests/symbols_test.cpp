/*
 * Exercises integer ranges, symbol frames and types through their public operations. The frame
 * tests build small scopes and check which symbol a name resolves to, when lookup falls back to a
 * parent, and which frame a symbol reports after it was added to another one. The type tests check
 * that prefixes go onto copies, how types print, and that nested types far deeper than the limit
 * can still be built and released. Each test makes its own frames; shared constants such as
 * type_t::BOOL are only read.
 */
#include "parser/ast/symbols.h"

#include <gtest/gtest.h>

#include "parser/ast/exceptions.h"
#include "parser/ast/expression.h"
#include "parser/ast/position.h"

namespace Quill {
namespace {

expression_t number(int32_t value) { return expression_t::createConstant(position_t(), value); }

TEST(RangeT, IntervalOperations) {
  const range_t empty;
  EXPECT_TRUE(empty.isEmpty());
  // Bounds are inclusive at both ends: 1..5 and 3..9 share 3, 4 and 5.
  EXPECT_EQ(range_t(1, 5).intersect(range_t(3, 9)), range_t(3, 5));
  EXPECT_EQ(range_t(1, 5).join(range_t(3, 9)), range_t(1, 9));
  EXPECT_EQ(empty.join(range_t(4)), range_t(4, 4));  // the empty range is neutral for join
  // 1..2 and 3..4 are neighbours but share no integer, so the result must count as empty.
  EXPECT_TRUE(range_t(1, 2).intersect(range_t(3, 4)).isEmpty());
  EXPECT_TRUE(range_t(1, 5).contains(5));
  EXPECT_FALSE(range_t(1, 5).contains(6));
}

TEST(FrameT, NewestSymbolShadowsButBothStay) {
  frame_t frame = frame_t::createFrame();
  symbol_t first = frame.addSymbol("x", type_t::INT);
  symbol_t second = frame.addSymbol("x", type_t::BOOL);
  frame.addSymbol("", type_t::INT);
  EXPECT_EQ(frame.getSize(), 3);
  // Of the two symbols called x, at indices 0 and 1, the newer one is found. The unnamed symbol at
  // index 2 adds to the size only.
  EXPECT_EQ(frame.getIndexOf("x"), 1);
  EXPECT_EQ(frame.getIndexOf(""), -1);  // unnamed symbols are never found
  symbol_t found;
  ASSERT_TRUE(frame.resolve("x", found));
  EXPECT_EQ(found, second);
  // Access by index still reaches the shadowed symbol.
  EXPECT_EQ(frame[0], first);
  EXPECT_EQ(first.getFrame(), frame);
  EXPECT_EQ(second.getIndex(), 1);
}

TEST(FrameT, LookupFallsBackToParent) {
  frame_t global = frame_t::createFrame();
  symbol_t g = global.addSymbol("g", type_t::INT);
  frame_t local = frame_t::createFrame(global);
  symbol_t l = local.addSymbol("g", type_t::BOOL);
  symbol_t found;
  ASSERT_TRUE(local.resolve("g", found));
  EXPECT_EQ(found, l);
  ASSERT_TRUE(global.resolve("g", found));
  EXPECT_EQ(found, g);
  // h is in neither frame. A failed lookup returns false, while asking a root frame for its parent
  // throws.
  EXPECT_FALSE(local.resolve("h", found));
  EXPECT_EQ(local.getParent(), global);
  EXPECT_THROW(global.getParent(), NoParentException);
}

// A child does not keep its parent alive. Once the block ends and the last handle to the outer
// frame is gone, the child behaves like a root frame.
TEST(FrameT, ChildOutlivingItsParentLosesOnlyTheParent) {
  frame_t local;
  {
    frame_t global = frame_t::createFrame();
    global.addSymbol("g", type_t::INT);
    local = frame_t::createFrame(global);
  }
  symbol_t found;
  EXPECT_FALSE(local.resolve("g", found));
  EXPECT_THROW(local.getParent(), NoParentException);
}

TEST(FrameT, AppendedSymbolsKeepTheirOwnFrame) {
  frame_t parameters = frame_t::createFrame();
  symbol_t p = parameters.addSymbol("p", type_t::INT);
  frame_t scope = frame_t::createFrame();
  scope.addSymbol("q", type_t::INT);
  // The symbols themselves are appended, not copies of them. p lands at index 1 of scope, after q,
  // yet still reports index 0 in parameters, so getIndex is only meaningful together with the
  // symbol's own frame.
  scope.add(parameters);
  EXPECT_EQ(scope.getIndexOf("p"), 1);
  EXPECT_EQ(scope[1], p);
  EXPECT_EQ(p.getFrame(), parameters);
  EXPECT_EQ(p.getIndex(), 0);
}

TEST(TypeT, PrefixCopiesKeepTheKind) {
  type_t constant = type_t::BOOL.setPrefix(true, type_t::CONSTANT);
  EXPECT_TRUE(constant.is(type_t::BOOL));
  // The argument is a mask, and one matching bit is enough: CONSTANT is set here, META is not.
  EXPECT_TRUE(constant.hasPrefix(type_t::CONSTANT | type_t::META));
  EXPECT_FALSE(type_t::BOOL.hasPrefix(type_t::CONSTANT));  // the original is unchanged
  type_t cleared = constant.setPrefix(false, type_t::CONSTANT);
  EXPECT_FALSE(cleared.hasPrefix(type_t::CONSTANT));
  EXPECT_TRUE(cleared.is(type_t::BOOL));
  // Both are of kind BOOL yet compare unequal, so equality cannot stand in for is() when only the
  // kind matters.
  EXPECT_NE(cleared, constant);
}

TEST(TypeT, Printing) {
  frame_t fields = frame_t::createFrame();
  fields.addSymbol("a", type_t::INT);
  fields.addSymbol("b", type_t::createArray(number(2), type_t::BOOL));
  const type_t constInt = type_t::INT.setPrefix(true, type_t::CONSTANT);
  struct Case {
    type_t type;
    const char* text;
  };
  // Printing keeps const but drops urgent, and the bounds of an integer do not appear.
  const Case cases[] = {
      {type_t(), "null"},
      {type_t::INT, "int"},
      {type_t::createInteger(number(0), number(3)), "int"},
      {constInt, "const int"},
      {type_t::CHANNEL.setPrefix(true, type_t::URGENT), "channel"},
      {type_t::CLOCK, "clock"},
      {type_t::GUARD, "guard"},
      {type_t::createRecord(fields), "struct { int a; bool[2] b; }"},
      // "const" once, before the element type; one group per dimension, outermost first.
      {type_t::createArray(number(2), type_t::createArray(number(3), constInt)), "const int[2][3]"},
      {type_t::createArray(number(2), type_t::INT).setPrefix(true, type_t::CONSTANT),
       "const int[2]"},
      {type_t::createTemplate(frame_t::createFrame()), "unknown"},
      {type_t::VOID, "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.type.toString(), c.text);
  }
}

TEST(TypeT, DeepTypeChainsPrintAndRelease) {
  // Alternating arrays and records, as typedef chains build them.
  auto chain = [](uint32_t depth) {
    type_t t = type_t::INT;
    // Counting starts at 1 because the plain INT is already one level. For depth 3, i = 1 wraps it
    // in a record and i = 2 puts that record into an array.
    for (uint32_t i = 1; i < depth; ++i) {
      if (i % 2 == 0) {
        t = type_t::createArray(number(1), t);
      } else {
        frame_t fields = frame_t::createFrame();
        fields.addSymbol("f", t);
        t = type_t::createRecord(fields);
      }
    }
    return t;
  };
  type_t limit = chain(type_t::MAX_TYPE_DEPTH);
  EXPECT_EQ(limit.getDepth(), type_t::MAX_TYPE_DEPTH);
  EXPECT_FALSE(limit.toString().empty());
  limit = type_t();
  // Building past the limit raises no exception, so code that walks types has to mind the depth
  // itself.
  type_t beyond = chain(10 * type_t::MAX_TYPE_DEPTH);
  beyond = type_t();  // releasing does not recurse, whatever the depth
}

}  // namespace
}  // namespace Quill

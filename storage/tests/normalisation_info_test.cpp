/*
 * Checks how clock constraints are condensed into the data that extrapolation needs: a largest
 * lower and upper constant per clock, and a set of clock differences to split along. Constraints
 * enter either one by one through addConstraint or by visiting a whole system, whose invariants
 * and guards are then recorded. Bounds may be ranges when they depend on the state, so the cases
 * concentrate on range ends, 32-bit extremes and the refusal of ranges too wide to split.
 */
#include "storage/normalisation_info.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"
#include "dbm/extrapolation.h"
#include "model/tests/test_system.h"
#include "property/and_or_expr.h"
#include "property/clock_expr.h"

namespace storage {
namespace {

constexpr int32_t NONE = DBM_NO_CONSTANT;
// Constants too large for a zone bound are recorded as this one value, as the cases with 2^21 and
// the 32-bit extremes show.
constexpr int32_t LIMIT = DBM_MAX_CONSTANT + 1;

using Differences = std::set<DifferenceConstraint>;

// Clocks x = 1 and y = 2.
TEST(NormalisationInfo, AddConstraintRaisesConstantsAndRecordsDifferences) {
  struct Case {
    const char* constraint;
    // The fields are strictness, the clocks added, the clocks subtracted and the two ends of the
    // bound's range. So {true, {}, {1}, -4, -4} reads 0 - x < -4, which is x > 4.
    ClockConstraintDescription d;
    std::vector<int32_t> lower;  // for x and y
    std::vector<int32_t> upper;
    Differences differences;
  };
  // Differences use the encoded bound, 2c for < c and 2c + 1 for <= c: x - y < 3 becomes {1, 2,
  // 6}, and the complement of x - y < -2, y - x <= 2, becomes {2, 1, 5}. The bound itself is
  // recorded when the range reaches 0 or above, the complement when it reaches 0 or below. With e
  // in [-1, 1] both hold, so three values give six entries. The constant goes to x from the upper
  // end and to y from the negated lower end.
  const Case cases[] = {
      {"x - y < 3: the complement only for constants <= 0",
       {true, {1}, {2}, 3, 3},
       {3, NONE},
       {3, NONE},
       {{1, 2, 6}}},
      {"x - y <= 0", {false, {1}, {2}, 0, 0}, {0, 0}, {0, 0}, {{1, 2, 1}, {2, 1, 0}}},
      {"x - y < -2", {true, {1}, {2}, -2, -2}, {NONE, 2}, {NONE, 2}, {{2, 1, 5}}},
      {"x <= e, e in [2, 5]", {false, {1}, {}, 2, 5}, {NONE, NONE}, {5, NONE}, {}},
      {"x <= e, e in [5, 2]: the range the other way round",
       {false, {1}, {}, 5, 2},
       {NONE, NONE},
       {5, NONE},
       {}},
      {"x > 4", {true, {}, {1}, -4, -4}, {4, NONE}, {NONE, NONE}, {}},
      {"x - y < e, e in [-1, 1]: every value, both ways",
       {true, {1}, {2}, -1, 1},
       {1, 1},
       {1, 1},
       {{1, 2, -2}, {1, 2, 0}, {1, 2, 2}, {2, 1, 3}, {2, 1, 1}, {2, 1, -1}}},
      {"x - y < e, e in [1, -1]",
       {true, {1}, {2}, 1, -1},
       {1, 1},
       {1, 1},
       {{1, 2, -2}, {1, 2, 0}, {1, 2, 2}, {2, 1, 3}, {2, 1, 1}, {2, 1, -1}}},
      {"x <= e over all 32-bit values",
       {false, {1}, {}, INT_MIN, INT_MAX},
       {NONE, NONE},
       {LIMIT, NONE},
       {}},
      {"x >= e over all 32-bit values: -INT_MIN needs 64 bits",
       {false, {}, {1}, INT_MIN, INT_MAX},
       {LIMIT, NONE},
       {NONE, NONE},
       {}},
      {"x - y < 2^21: no zone bound is that large, no split",
       {true, {1}, {2}, 1 << 21, 1 << 21},
       {LIMIT, NONE},
       {LIMIT, NONE},
       {}},
      {"x - y < -2^21: the bound builder's empty bound",
       {true, {1}, {2}, -(1 << 21), -(1 << 21)},
       {NONE, LIMIT},
       {NONE, LIMIT},
       {{2, 1, dbmComplement(DBM_EMPTY_BOUND)}}},
      {"x - x < 1 compares nothing", {true, {1}, {1}, 1, 1}, {1, NONE}, {1, NONE}, {}},
      {"a clock outside the tables is ignored",
       {false, {1, 7}, {}, 4, 4},
       {NONE, NONE},
       {4, NONE},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraint);
    NormalisationInfo info(3);
    info.addConstraint(c.d);
    // Slot 0 is the reference clock, whose constant is 0 from the start.
    EXPECT_EQ(info.lowerBounds, (std::vector<int32_t>{0, c.lower[0], c.lower[1]}));
    EXPECT_EQ(info.upperBounds, (std::vector<int32_t>{0, c.upper[0], c.upper[1]}));
    EXPECT_EQ(info.differences, c.differences);
  }
}

TEST(NormalisationInfo, WideDifferenceRangesAreRefusedByName) {
  base::Ref<model::ModelContext> context{new model::ModelContext};
  // The order matters: the constraint below uses the indices 1 and 2, which the message has to
  // show as x and y.
  for (const char* name : {"t(0)", "x", "y"}) context->clocks.addClock(name);
  struct Case {
    int32_t lower, upper;
    bool accepted;
  };
  // The limit is 256 values: 0..255 and -128..127 pass, while 0..256 has 257 and is refused.
  const Case cases[] = {
      {0, 255, true},         {-128, 127, true},         {0, 256, false},
      {-32768, 32767, false}, {INT_MIN, INT_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper));
    NormalisationInfo info(*context);
    // The copy shows that a refusal happens before any table or set has been touched.
    const NormalisationInfo before = info;
    try {
      info.addConstraint({true, {1}, {2}, c.lower, c.upper});
      EXPECT_TRUE(c.accepted);
      EXPECT_FALSE(info.differences.empty());
    } catch (const base::ProtocolError& e) {
      EXPECT_FALSE(c.accepted);
      const std::string expected =
          "x - y < c with c in [" + std::to_string(c.lower) + ", " + std::to_string(c.upper) + "]";
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
      EXPECT_TRUE(info == before) << "a refused constraint changes nothing";
    }
  }
}

TEST(NormalisationInfo, EqualityComparesAllThreeParts) {
  NormalisationInfo a(3);
  a.addConstraint({false, {1}, {}, 4, 4});    // x <= 4
  a.addConstraint({false, {}, {1}, -4, -4});  // x >= 4
  NormalisationInfo b = a;
  EXPECT_TRUE(a == b);
  b.addConstraint({true, {}, {2}, -1, -1});  // y > 1: only the lower table changes
  EXPECT_FALSE(a == b);
  b = a;
  // x already has 4 in both tables, and y gets nothing because the negated bound is -4, so the set
  // of differences alone tells a and b apart.
  b.addConstraint({false, {1}, {2}, 4, 4});  // constants already as high: only a difference
  EXPECT_EQ(b.lowerBounds, a.lowerBounds);
  EXPECT_EQ(b.upperBounds, a.upperBounds);
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(NormalisationInfo(3) == NormalisationInfo(4));
}

TEST(NormalisationInfo, ClocksAreThoseWithAConstantOrADifference) {
  NormalisationInfo info(70);
  info.addConstraint({false, {3}, {}, 1, 1});
  info.addConstraint({true, {40}, {65}, 0, 0});
  // Seventy clocks need three 32-bit words.
  std::vector<uint32_t> set(3, 0);
  info.addClocksTo(set.data(), 70);
  // Clock 40 is bit 8 of the second word (32 + 8) and clock 65 bit 1 of the third (64 + 1). The
  // reference clock's bit is set as well.
  EXPECT_EQ(set, (std::vector<uint32_t>{1u | 1u << 3, 1u << 8, 1u << 1}));  // 0, 3, 40, 65
}

TEST(NormalisationInfo, VisitOfASystemRecordsInvariantsAndGuards) {
  using model::test::EdgeDesc;
  using model::test::TestSystem;
  TestSystem t;
  const int32_t x = t.clock("x");
  const int32_t y = t.clock("y");
  t.clock("z");
  const int32_t i = t.integer("i", 0, 3, 0);
  t.process("P", {{"A", false, false, TestSystem::clockBound(x, 0, 5, false)}, {"B"}});
  t.edge(0, EdgeDesc(0, 1, {}, TestSystem::clockBound(0, y, -2, true)));  // y > 2
  t.edge(0, EdgeDesc(1, 0, {},
                     new verifier::AndExpr(TestSystem::clockBound(x, y, 3, true),
                                           TestSystem::clockBound(y, x, 1, false))));
  // A clock chosen on the state, compared with 7: every clock may be the one.
  t.process("Q", {{"C"}});
  // The clock's index is the value of i, so the constraint reads "clock i <= 7" and raises the
  // upper constant of x, y and z alike.
  t.edge(1, EdgeDesc(0, 0, {},
                     new verifier::ClockExpr(t.code({{compiler::OP_LID, i}}),
                                             new compiler::Constant(0), new compiler::Constant(7),
                                             false)));
  base::Ref<model::System> system = t.build();
  NormalisationInfo info(*t.context);
  system->accept(info);
  // The lower 3 of x comes from x - y < 3 and the 2 of y from y > 2, which beats the 1 from y - x
  // <= 1. The upper constants would be 5 for x and 1 for y without the comparison with 7, and z
  // has no other constraint at all.
  EXPECT_EQ(info.lowerBounds, (std::vector<int32_t>{0, 3, 2, NONE}));
  EXPECT_EQ(info.upperBounds, (std::vector<int32_t>{0, 7, 7, 7}));
  EXPECT_EQ(info.differences, (Differences{{1, 2, 6}, {2, 1, 3}}));
}

}  // namespace
}  // namespace storage

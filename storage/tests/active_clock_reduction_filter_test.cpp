/*
 * Checks which clocks the filter considers active in each location, and what put then does to the
 * zones of passing states. The activity tests read the filter's table after initialise; the zone
 * tests push states through put and inspect what the collector received. Everything the analysis
 * depends on, such as the system, the property's constraints or the hidden clock, is set before
 * initialise.
 */
#include "storage/active_clock_reduction_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bit_set.h"
#include "model/tests/test_system.h"
#include "property/property_keys.h"
#include "storage/tests/normalisation_fixture.h"

namespace storage {
namespace {

using compiler::OP_ASSIGN;
using compiler::OP_HALT;
using compiler::OP_JMPZ;
using compiler::OP_LID;
using compiler::OP_POP;
using compiler::OP_PUSH;
using model::test::EdgeDesc;
using model::test::TestSystem;
using test::Collector;
using test::makeState;
using test::zoneOf;

// Names follow the order in which the clocks are declared, so x is clock 1 and y is clock 2 in the
// isActive calls.
const std::vector<std::string> XY = {"x", "y"};

bool isActive(const ActiveClockReductionFilter& f, uint32_t location, uint32_t clock) {
  return base::testBit(f.getActiveClocks(location), clock);
}

// x is read by the guard of C -> A. The update of A -> B decides whether x is active in A.
TEST(ActiveClocks, OnlyASureAssignmentStopsAReadFromFlowingBack) {
  enum Update { NONE, RESET, CONDITIONAL_RESET };
  struct Case {
    const char* update;
    Update kind;
    bool activeInA;
  };
  // B needs x because B -> C leaves it alone and C reads it. With no update that need flows back
  // to A; x = 0 overwrites the old value and stops it. The conditional reset leaves x untouched
  // when i is 0, so x must stay active in A.
  const Case cases[] = {
      {"none", NONE, true},
      {"x = 0", RESET, false},
      {"if (i) x = 0", CONDITIONAL_RESET, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    TestSystem t;
    const int32_t x = t.clock("x");
    t.clock("y");
    const int32_t i = t.integer("i", 0, 1, 0);
    t.process("P", {{"A"}, {"B"}, {"C"}});
    compiler::ExpressionRef update;
    if (c.kind == RESET) update = t.assign(t.clockVariable(x), 0);
    if (c.kind == CONDITIONAL_RESET) {
      // lid i; jmpz end; push x; push 0; assign; pop; end: push 0; halt
      const auto end = static_cast<int32_t>(t.program->getCode().size()) + 10;
      // The jump target is an absolute code position. The instructions it skips end after 2 + 2 +
      // 2 + 2 + 1 + 1 = 10 words, so with 6 words already in the program, end is 16, the final
      // push. Both paths therefore leave a value on the stack.
      update = t.code({{OP_LID, i},
                       {OP_JMPZ, end},
                       {OP_PUSH, t.clockVariable(x)},
                       {OP_PUSH, 0},
                       {OP_ASSIGN},
                       {OP_POP},
                       {OP_PUSH, 0}});
    }
    t.edge(0, EdgeDesc(0, 1, {}, {}, 0, update));
    t.edge(0, EdgeDesc(1, 2));
    // A lower bound is written as a difference from clock 0 with its sign turned: 0 - x < -2 means
    // x > 2. The last argument makes the bound strict.
    t.edge(0, EdgeDesc(2, 0, {}, TestSystem::clockBound(0, x, -2, true)));  // x > 2
    base::Ref<model::System> system = t.build();
    ActiveClockReductionFilter f;
    f.setProperty(verifier::KEY_SYSTEM, system.get());
    f.initialise();
    EXPECT_EQ(isActive(f, 0, 1), c.activeInA);
    EXPECT_TRUE(isActive(f, 1, 1));
    EXPECT_TRUE(isActive(f, 2, 1));
    EXPECT_FALSE(isActive(f, 0, 2) || isActive(f, 1, 2) || isActive(f, 2, 2)) << "y is never read";
  }
}

// A (invariant y <= 10) resets x on both its edges; B reads x in its guard back to A.
class ResetEverywhere : public ::testing::Test {
protected:
  // Leaves initialise to the tests, since some of them first add a property or a hidden clock. C
  // has no outgoing edge, so nothing is read after entering it.
  void SetUp() override {
    x = t.clock("x");
    y = t.clock("y");
    t.process("P", {{"A", false, false, TestSystem::clockBound(y, 0, 10, false)}, {"B"}, {"C"}});
    t.edge(0, EdgeDesc(0, 1, {}, {}, 0, t.assign(t.clockVariable(x), 0)));
    t.edge(0, EdgeDesc(0, 2, {}, {}, 0, t.assign(t.clockVariable(x), 0)));
    t.edge(0, EdgeDesc(1, 0, {}, TestSystem::clockBound(0, x, -3, false)));  // x >= 3
    system = t.build();
    filter.setProperty(verifier::KEY_SYSTEM, system.get());
    filter.connect(&out);
  }

  TestSystem t;
  int32_t x = 0, y = 0;
  base::Ref<model::System> system;
  ActiveClockReductionFilter filter;
  Collector out;
};

TEST_F(ResetEverywhere, StatesDifferingInADeadClockBecomeEqual) {
  filter.initialise();
  // The first two states are in A and agree on y but not on x: x equals y in one and lies in 5..6
  // in the other. Once x is released, only the bounds on y remain and the zones coincide.
  filter.put(makeState(*system, {0}, "x-y==0, y>=2, y<=3", XY));
  filter.put(makeState(*system, {0}, "x>=5, x<=6, y>=2, y<=3", XY));
  filter.put(makeState(*system, {1}, "x>=5, x<=6, y>=2, y<=3", XY));
  ASSERT_EQ(out.states.size(), 3u);
  EXPECT_EQ(zoneOf(*out.states[0], XY), TestZone::parse("y>=2, y<=3", XY));
  EXPECT_EQ(zoneOf(*out.states[1], XY), zoneOf(*out.states[0], XY));
  EXPECT_EQ(zoneOf(*out.states[2], XY), TestZone::parse("x>=5, x<=6, y>=2, y<=3", XY))
      << "in B both clocks are read later";
}

TEST_F(ResetEverywhere, ThePropertysClocksAreActiveEverywhere) {
  NormalisationInfo property(3);
  property.addConstraint({false, {static_cast<uint32_t>(x)}, {}, 1, 1});
  filter.setProperty(verifier::KEY_EXPRESSION_INFO, &property);
  filter.initialise();
  // Without the property, x would be inactive in A, where both edges reset it, and in C, which
  // reads nothing. B needs it in any case.
  for (uint32_t location = 0; location < 3; ++location) EXPECT_TRUE(isActive(filter, location, 1));
  EXPECT_FALSE(isActive(filter, 2, 2)) << "y is read in A only, and C has no way back";
}

TEST_F(ResetEverywhere, TheClockOfFastestTracesIsNeverReleased) {
  // In C neither clock is read again, so y loses its bounds 2..3, while x keeps 5..6 only because
  // it is the hidden clock.
  t.context->hiddenClock = x;
  filter.initialise();
  filter.put(makeState(*system, {2}, "x>=5, x<=6, y>=2, y<=3", XY));
  EXPECT_EQ(zoneOf(*out.states[0], XY), TestZone::parse("x>=5, x<=6", XY));
}

// With no clocks there is nothing to release; put must still hand the state on and return the
// receiver's answer.
TEST(ActiveClocksWithoutClocks, PutChangesNothing) {
  TestSystem t;
  t.process("P", {{"A"}});
  base::Ref<model::System> system = t.build();
  ActiveClockReductionFilter f;
  Collector out;
  f.setProperty(verifier::KEY_SYSTEM, system.get());
  f.connect(&out);
  f.initialise();
  model::GlobalState* s = makeState(*system, {0}, "", {});
  EXPECT_TRUE(f.put(s));
  EXPECT_EQ(zoneOf(*out.states[0], {}), TestZone::parse("", {}));
}

}  // namespace
}  // namespace storage

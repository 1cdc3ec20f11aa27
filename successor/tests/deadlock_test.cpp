// The deadlocked parts of states and the two deadlock expressions, on hand-built systems.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dbm/cdd/cdd.h"
#include "dbm/dbm.h"
#include "model/tests/test_system.h"
#include "property/and_or_expr.h"
#include "state/clock_registry.h"
#include "successor/deadlock_expr.h"
#include "successor/tests/diagram_package.h"
#include "successor/tests/transition_recorder.h"

namespace verifier {
namespace {

using model::test::EdgeDesc;
using model::test::LocationDesc;
using model::test::TestSystem;

// A model with clock x (and y); its state is the initial locations with every clock
// non-negative and otherwise free, restricted by the invariants.
struct Scenario {
  const char* name;
  // Receives the indexes of the clocks; y is -1 when twoClocks is false, so such a scenario must
  // not use it.
  std::function<void(TestSystem&, int32_t x, int32_t y)> build;
  bool twoClocks;
  std::vector<std::string> deadlocked;  // the zones of the deadlocked part, in order
};

std::vector<std::string> zonesOf(const StateList& states) {
  std::vector<std::string> zones;
  for (model::GlobalState* s : states) zones.push_back(test::zoneText(*s));
  return zones;
}

TEST(Deadlock, DeadlockedPartsOfAState) {
  // A zone prints as entries of two clock indexes and a bound on their difference, with index 0
  // standing for zero. A bound c prints as 2c when weak and 2c + 1 when strict: after 1 and 0, 6
  // means x <= 3 and 11 means x < 5; after 0 and 1, -5 means x > 3.
  const std::string nonNegative = "0\n1\n0\n.\n";
  const Scenario scenarios[] = {
      {"a location without edges is deadlocked in its whole zone",
       [](TestSystem& t, int32_t, int32_t) { t.process("P", {{"A"}}); },
       false,
       {nonNegative}},
      {"an edge enabled after some delay leaves nothing deadlocked",
       [](TestSystem& t, int32_t x, int32_t) {
         // Lower bounds are written as 0 - x <= -5. Every point below 5 can wait until the guard
         // holds, and no invariant stops it.
         t.process("P", {{"A"}});
         t.edge(0, EdgeDesc(0, 0, {}, TestSystem::clockBound(0, x, -5, false)));  // x >= 5
       },
       false,
       {}},
      {"committed: only points where an edge is enabled now are not deadlocked",
       [](TestSystem& t, int32_t x, int32_t) {
         t.process("P", {LocationDesc("A", /*committed=*/true)});
         t.edge(0, EdgeDesc(0, 0, {}, TestSystem::clockBound(0, x, -5, false)));
       },
       false,
       {"0\n1\n0\n.\n1\n0\n11\n.\n"}},  // x < 5
      {"an invariant that forbids waiting for the guard is a time-lock",
       [](TestSystem& t, int32_t x, int32_t) {
         // Waiting ends at x = 3, short of the 5 the guard asks for, so no point of the zone ever
         // gets the edge.
         t.process("P", {LocationDesc("A", false, false, TestSystem::clockBound(x, 0, 3, false))});
         t.edge(0, EdgeDesc(0, 0, {}, TestSystem::clockBound(0, x, -5, false)));
       },
       false,
       {"0\n1\n0\n.\n1\n0\n6\n.\n"}},  // the whole zone x <= 3
      {"points past the guard's upper bound are deadlocked",
       [](TestSystem& t, int32_t x, int32_t) {
         // Time only raises x, so a point past 3 cannot come back under the guard, though the
         // invariant still lets it wait up to 10.
         t.process("P", {LocationDesc("A", false, false, TestSystem::clockBound(x, 0, 10, false))});
         t.edge(0, EdgeDesc(0, 0, {}, TestSystem::clockBound(x, 0, 3, false)));  // x <= 3
       },
       false,
       {"0\n1\n-5\n.\n1\n0\n20\n.\n"}},  // 3 < x <= 10
      {"the target's invariant limits where an edge is enabled",
       [](TestSystem& t, int32_t x, int32_t) {
         // The edge has no guard and no update, so x enters B unchanged and B's invariant acts as
         // a guard x <= 2.
         t.process("P", {LocationDesc("A", false, false, TestSystem::clockBound(x, 0, 10, false)),
                         LocationDesc("B", false, false, TestSystem::clockBound(x, 0, 2, false))});
         t.edge(0, EdgeDesc(0, 1));
       },
       false,
       {"0\n1\n-3\n.\n1\n0\n20\n.\n"}},  // 2 < x <= 10
      {"a reset does not hide where the edge is enabled",
       [](TestSystem& t, int32_t x, int32_t) {
         // B's x <= 0 holds after the reset whatever x was before, which leaves the guard alone to
         // decide. Tested against the old value, it would enable x = 0 only, and the deadlocked
         // part would grow to 0 < x <= 10.
         t.process("P", {LocationDesc("A", false, false, TestSystem::clockBound(x, 0, 10, false)),
                         LocationDesc("B", false, false, TestSystem::clockBound(x, 0, 0, false))});
         // x <= 4, x := 0
         t.edge(0, EdgeDesc(0, 1, {}, TestSystem::clockBound(x, 0, 4, false), 0,
                            t.code({{compiler::OP_PUSH, t.clockVariable(x)},
                                    {compiler::OP_PUSH, 0},
                                    {compiler::OP_ASSIGN}})));
       },
       false,
       {"0\n1\n-7\n.\n1\n0\n20\n.\n"}},  // 4 < x <= 10
      {"an edge whose update fails is not enabled",
       [](TestSystem& t, int32_t, int32_t) {
         const int32_t v = t.integer("v", 0, 1, 0);
         t.process("P", {{"A"}});
         t.edge(0, EdgeDesc(0, 0, {}, {}, 0, t.assign(v, 2)));
       },
       false,
       {nonNegative}},
      {"two clocks: what is left of the zone comes out as several zones",
       [](TestSystem& t, int32_t x, int32_t y) {
         // Cutting the box x <= 3, y <= 3 out of the quadrant leaves an L shape that no single
         // zone can hold. The split runs along x = 3, so the parts do not overlap, and their order
         // is checked too.
         t.process("P", {LocationDesc("A", true)});
         // x <= 3 and y <= 3
         t.edge(0, EdgeDesc(0, 0, {},
                            new AndExpr(TestSystem::clockBound(x, 0, 3, false),
                                        TestSystem::clockBound(y, 0, 3, false))));
       },
       true,
       {"0\n1\n0\n.\n0\n2\n-5\n.\n1\n0\n6\n.\n",  // 0 <= x <= 3, y > 3
        "0\n1\n-5\n.\n0\n2\n0\n.\n"}},            // x > 3, y >= 0
  };
  for (const Scenario& c : scenarios) {
    SCOPED_TRACE(c.name);
    TestSystem t;
    const int32_t x = t.clock("x");
    const int32_t y = c.twoClocks ? t.clock("y") : -1;
    c.build(t, x, y);
    base::Ref<model::System> system = t.build();
    // Built after the system, whose clocks it counts, and destroyed before it, since its
    // destructor still reaches into the system's pool.
    test::DiagramPackage package(*system);
    base::Ref<DeadlockHelper> helper = new DeadlockHelper(*system);
    base::Ref<CDDDeadlockExpr> deadlock = new CDDDeadlockExpr(helper);

    model::GlobalState* s = system->createInitialState();
    // Widens the initial point to all non-negative clock values; checkInvariants then cuts the
    // zone down to what the location allows, so this order matters.
    dbmMakeUnconstrained(s->getZone(), s->getDim());
    ASSERT_TRUE(system->checkInvariants(*s));
    EXPECT_EQ(deadlock->evaluate(*s), !c.deadlocked.empty());
    TCTLExpressionRef notDeadlock = deadlock->negate();
    EXPECT_EQ(notDeadlock->evaluate(*s), c.deadlocked.empty());

    const std::string whole = test::zoneText(*s);
    // Works on a clone because restrict rewrites the list it is given, while s is needed whole for
    // the negation below.
    StateList parts{s->clone()};
    deadlock->restrict(parts);
    EXPECT_EQ(zonesOf(parts), c.deadlocked);
    for (model::GlobalState* part : parts) {
      EXPECT_TRUE(part->discreteEqual(*s));
      part->release();
    }
    StateList rest{s};
    notDeadlock->restrict(rest);
    // With nothing deadlocked, the negation must hand back the zone unsplit; a wholly deadlocked
    // zone must leave the list empty.
    if (c.deadlocked.empty()) {
      EXPECT_EQ(zonesOf(rest), std::vector<std::string>{whole});
    }
    if (c.deadlocked == std::vector<std::string>{whole}) {
      EXPECT_TRUE(rest.empty());
    }
    for (model::GlobalState* part : rest) part->release();
  }
}

TEST(Deadlock, TheTwoExpressionsNegateIntoEachOther) {
  TestSystem t;
  t.process("P", {{"A"}});
  base::Ref<model::System> system = t.build();
  base::Ref<DeadlockHelper> helper = new DeadlockHelper(*system);
  base::Ref<NotDeadlockExpr> notDeadlock = new NotDeadlockExpr(helper);
  TCTLExpressionRef deadlock = notDeadlock->negate();
  TCTLExpressionRef again = deadlock->negate();
  auto* asDeadlock = dynamic_cast<CDDDeadlockExpr*>(deadlock.get());
  auto* asNot = dynamic_cast<NotDeadlockExpr*>(again.get());
  ASSERT_NE(asDeadlock, nullptr);
  ASSERT_NE(asNot, nullptr);
  // Negating passes the same helper on instead of building another one, in both directions.
  EXPECT_EQ(asDeadlock->helper, helper);
  EXPECT_EQ(asNot->helper, helper);
  std::ostringstream text;
  notDeadlock->print(text);
  text << '/';
  deadlock->print(text);
  EXPECT_EQ(text.str(), "not deadlock/deadlock");
  EXPECT_TRUE(deadlock->kindFlag());
  EXPECT_FALSE(notDeadlock->kindFlag());
  EXPECT_EQ(notDeadlock->self().get(), notDeadlock.get());
}

}  // namespace
}  // namespace verifier

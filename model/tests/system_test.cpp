/*
 * Builds small systems by hand and checks what they answer about states: initial contents,
 * invariants, committed and urgent locations, whether time may pass, the zone that enables a set
 * of edges, and guards that fail. Apart from the capacity test, each test declares its parts in a
 * TestSystem, calls build(), takes a state from createInitialState() and queries the System or its
 * edges, sometimes after moving processes with setLocationIndex(). Such a state is a raw pointer
 * that the test gives back with release(). Location indices in a state run across the whole
 * system, while edges name locations within their own process.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dbm/dbm.h"
#include "model/tests/test_system.h"
#include "property/clock_expr.h"
#include "property/tctl_expression_adaptor.h"
#include "state/model_context.h"
#include "state/runtime_error.h"

namespace model {
namespace {

using compiler::OP_EQ;
using compiler::OP_LE;
using compiler::OP_LT;
using test::EdgeDesc;
using test::LocationDesc;
using test::TestSystem;

// The limit shows up in two ways: a full system answers one more addLocation() with a null
// pointer, while a capacity above the limit makes the constructor throw.
TEST(System, AtMost65535Locations) {
  base::Ref<System> largest = new System(new ModelContext, 1, MAX_LOCATIONS);
  for (uint32_t k = 0; k < MAX_LOCATIONS; ++k) {
    // ASSERT stops at the first failed add; with EXPECT the loop could report thousands of
    // failures and then ask for a location that was never added.
    ASSERT_NE(largest->addLocation(0, static_cast<int32_t>(k), "", false, false), nullptr);
  }
  EXPECT_EQ(largest->addLocation(0, 0, "", false, false), nullptr);  // capacity reached
  // Global indices count from 0, so the last of 65535 locations has index 65534.
  EXPECT_EQ(largest->getLocation(MAX_LOCATIONS - 1)->globalIndex, 65534);
  try {
    base::Ref<System> tooLarge = new System(new ModelContext, 1, MAX_LOCATIONS + 1);
    // Reached only when the constructor did not throw; without it a missing exception would let
    // the test pass.
    FAIL() << "65536 locations accepted";
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Cannot handle systems with more than 65535 locations");
  }
}

TEST(System, InitialStateUsesInitialLocationsZeroClocksAndInitialValues) {
  TestSystem t;
  t.clock("x");
  const int32_t i = t.integer("i", 0, 10, 4);
  t.integer("j", -5, 5, -2);
  t.meta("m", 0, 9, 7);
  t.process("P", {{"A"}, {"B"}}, 1);
  t.process("Q", {{"C"}});
  base::Ref<System> system = t.build();
  // Runs on top of the declared initial values, so i starts at 6 and not 4, while j and m keep
  // theirs. It must be set before the state is created.
  system->setInitialUpdate(t.assign(i, 6));
  GlobalState* s = system->createInitialState();
  std::ostringstream out;
  s->print(out, false);
  // First the locations, numbered within their process: 1 for B, and 0 for C although its global
  // index is 2. Then the four zone entries as row, column and bound, with bound 0 throughout
  // because x equals the reference clock. Last the values of i, j and m. A dot ends each entry and
  // each part.
  EXPECT_EQ(out.str(), "1\n0\n.\n0\n0\n0\n.\n0\n1\n0\n.\n1\n0\n0\n.\n1\n1\n0\n.\n.\n6\n-2\n7\n.\n");
  EXPECT_EQ(s->getSystem(), system.get());
  EXPECT_EQ(s->traceId, -1);
  s->release();
}

TEST(System, InvariantsConstrainTheZoneAndFailuresAreReported) {
  TestSystem t;
  const int32_t x = t.clock("x");
  const int32_t i = t.integer("i", 0, 10, 0);
  // Index 0 is the reference clock, so this reads x - 0 <= 5.
  verifier::TCTLExpressionRef upTo5 = TestSystem::clockBound(x, 0, 5, false);
  // x <= -1 contradicts x >= 0, so the zone becomes empty: the invariant fails, but without a
  // message, as nothing went wrong in evaluating it.
  verifier::TCTLExpressionRef negative = TestSystem::clockBound(x, 0, -1, false);
  // x <= 5 / i, which cannot be evaluated while i = 0.
  compiler::ExpressionRef quotient =
      t.code({{compiler::OP_PUSH, 5}, {compiler::OP_LID, i}, {compiler::OP_DIV}});
  // Built directly because clockBound() takes only a constant as its bound.
  verifier::TCTLExpressionRef failing = new verifier::ClockExpr(
      new compiler::Constant(x), new compiler::Constant(0), quotient, false);
  // The constant-true invariant of a location without one is skipped; a constant false is not.
  verifier::TCTLExpressionRef alwaysTrue =
      new verifier::TCTLExpressionAdaptor(new compiler::Constant(1));
  verifier::TCTLExpressionRef alwaysFalse =
      new verifier::TCTLExpressionAdaptor(new compiler::Constant(0));
  t.process("P", {{"A", false, false, upTo5},
                  {"B", false, false, negative},
                  {"C", false, false, failing},
                  {"D", false, false, alwaysTrue},
                  {"E", false, false, alwaysFalse}});
  base::Ref<System> system = t.build();
  struct Case {
    uint32_t location;
    bool holds;
    const char* diagnostic;
  };
  const Case cases[] = {
      {0, true, ""},
      {1, false, ""},
      {2, false, "Cannot evaluate invariant: Division by zero at line 1\n"},
      {3, true, ""},
      {4, false, ""},
  };
  t.context->diagnostics = true;
  for (const Case& c : cases) {
    GlobalState* s = system->createInitialState();
    // With a single process, the global index equals the position in the list above.
    s->setLocationIndex(0, c.location);
    // Lifts the upper bound of x first, so that the 5 checked below can only come from the
    // invariant; without the delay x would still be pinned to 0.
    s->delay();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(system->checkInvariants(*s), c.holds);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.diagnostic);
    if (c.location == 0) {
      // Row 1, column 0 of the 2 by 2 matrix bounds x from above. checkInvariants() thus narrows
      // the state's own zone besides giving an answer.
      EXPECT_EQ(s->getZone()[1 * 2 + 0], dbmWeakBound(5));
    }
    s->release();
  }
  t.context->diagnostics = false;
}

TEST(System, CommittedAndUrgentLocations) {
  TestSystem t;
  t.process("P", {{"A"}, {"B", true, false}});
  t.process("Q", {{"C"}, {"D", false, true}});
  t.process("R", {{"E", true, false}});
  base::Ref<System> system = t.build();
  GlobalState* s = system->createInitialState();
  // Only R's E is committed at the start; it stays so below, where P's B brings the count to 2.
  EXPECT_EQ(system->countCommitted(*s), 1);
  EXPECT_FALSE(system->anyUrgent(*s));
  s->setLocationIndex(0, 1);
  // Q's locations follow P's two, so C is 2 and D is 3.
  s->setLocationIndex(1, 3);
  EXPECT_EQ(system->countCommitted(*s), 2);
  EXPECT_TRUE(system->anyUrgent(*s));
  s->release();
}

// Urgent synchronisations that forbid delay: only integer guards count.
TEST(System, UrgentSynchronisationRules) {
  struct Case {
    const char* name;
    bool urgent;
    bool broadcast;
    int32_t senderGuardValue;  // the sender's guard is i == this (i is 1)
    int32_t receiverChannel;   // signed channel of the receiver's edge; 0 for no receiver
    int32_t receiverGuardValue;
    bool expected;
  };
  const Case cases[] = {
      {"urgent handshake with partner", true, false, 1, -1, 1, true},
      {"partner's guard false", true, false, 1, -1, 0, false},
      {"sender's guard false", true, false, 0, -1, 1, false},
      {"partner on another channel", true, false, 1, -2, 1, false},
      {"no partner", true, false, 1, 0, 1, false},
      {"plain handshake", false, false, 1, -1, 1, false},
      {"urgent broadcast without receivers", true, true, 1, 0, 1, true},
      {"urgent broadcast with false guard", true, true, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSystem t;
    const int32_t i = t.integer("i", 0, 3, 1);
    const int32_t a = t.channel("a", c.urgent, c.broadcast);
    // b is urgent too, so the case with receiver channel -2 fails because the channels differ, not
    // for lack of urgency. The literals -1 and -2 in the table rely on a and b being numbered 1
    // and 2 in order of declaration.
    t.channel("b", true, false);
    const uint32_t sender = t.process("S", {{"A"}, {"B"}});
    t.edge(sender, {0, 1, t.compare(i, OP_EQ, c.senderGuardValue), {}, a, {}});
    const uint32_t receiver = t.process("R", {{"C"}, {"D"}});
    // For 0, R exists but has no edge: a handshake then lacks its partner, while a broadcast needs
    // none.
    if (c.receiverChannel != 0) {
      t.edge(receiver,
             {0, 1, t.compare(i, OP_EQ, c.receiverGuardValue), {}, c.receiverChannel, {}});
    }
    base::Ref<System> system = t.build();
    GlobalState* s = system->createInitialState();
    EXPECT_EQ(system->urgentSynchronisationEnabled(*s), c.expected);
    s->release();
  }
}

// More processes in locations with urgent handshakes than the candidate list holds: every pair
// is still looked at, the enabled one being among the last.
TEST(System, UrgentSynchronisationAmongManyProcesses) {
  for (const bool partnerReady : {true, false}) {
    SCOPED_TRACE(partnerReady ? "one receiver ready" : "no receiver ready");
    TestSystem t;
    const int32_t i = t.integer("i", 0, 3, 1);
    const int32_t a = t.channel("a", true, false);
    for (uint32_t k = 0; k < 70; ++k) {
      const uint32_t receiver = t.process("R" + std::to_string(k), {{"C"}, {"D"}});
      // i is 1, so the guard i == 1 holds for R68 alone and i == 0 fails for the others. In the
      // second round no receiver is ready, which would expose an answer given without checking the
      // guards.
      const bool ready = partnerReady && k == 68;
      t.edge(receiver, {0, 1, t.compare(i, OP_EQ, ready ? 1 : 0), {}, -a, {}});
    }
    const uint32_t sender = t.process("S", {{"A"}, {"B"}});
    t.edge(sender, {0, 1, t.compare(i, OP_EQ, 1), {}, a, {}});
    base::Ref<System> system = t.build();
    GlobalState* s = system->createInitialState();
    EXPECT_EQ(system->urgentSynchronisationEnabled(*s), partnerReady);
    s->release();
  }
}

// Time may pass unless a location is urgent or committed or an urgent synchronisation is
// enabled; the guards of the urgent edges are not evaluated once a location forbids the delay
// (the sender's guard divides by zero and would be reported).
TEST(System, MayDelay) {
  struct Case {
    const char* name;
    uint32_t senderLocation, receiverLocation;
    bool expected;
    const char* diagnostic;
  };
  const Case cases[] = {
      {"nothing urgent", 1, 0, true, ""},
      {"urgent handshake enabled", 0, 0, false, ""},
      {"committed location", 2, 0, false, ""},
      {"urgent location, failing guard not evaluated", 3, 1, false, ""},
      {"failing guard evaluated", 3, 0, true,
       "Cannot evaluate guard: Division by zero at line 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSystem t;
    const int32_t i = t.integer("i", 0, 3, 0);
    const int32_t a = t.channel("a", true, false);
    const uint32_t sender = t.process("S", {{"A"}, {"B"}, {"C", true, false}, {"F"}});
    // Unguarded, so from A the handshake is enabled whenever R can receive; B has no edge at all
    // and serves as the quiet location.
    t.edge(sender, {0, 1, {}, {}, a, {}});
    t.edge(sender, {3,
                    1,
                    t.code({{compiler::OP_PUSH, 1}, {compiler::OP_LID, i}, {compiler::OP_DIV}}),
                    {},
                    a,
                    {}});
    const uint32_t receiver = t.process("R", {{"C"}, {"U", false, true}});
    t.edge(receiver, {0, 1, {}, {}, -a, {}});
    // Gives U a receiving edge as well, so that a partner exists while S is in F. An empty stderr
    // then shows that the urgent location settled the answer before the guards, not that no
    // partner was found.
    t.edge(receiver, {1, 1, {}, {}, -a, {}});
    base::Ref<System> system = t.build();
    GlobalState* s = system->createInitialState();
    s->setLocationIndex(0, c.senderLocation);
    // S occupies global indices 0 to 3, so R's C is 4 and its U is 5.
    s->setLocationIndex(1, 4 + c.receiverLocation);
    t.context->diagnostics = true;
    ::testing::internal::CaptureStderr();
    // A guard that cannot be evaluated counts as not enabled: with S in F and R in C the division
    // is reported, yet time may pass.
    EXPECT_EQ(system->mayDelay(*s), c.expected);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.diagnostic);
    t.context->diagnostics = false;
    s->release();
  }
}

// Both self-loops are unguarded and match on a, so the handshake itself is possible; only the
// channel's missing urgency makes the answer false.
TEST(System, NoUrgentChannelMeansNoUrgentSynchronisation) {
  TestSystem t;
  const int32_t a = t.channel("a");
  const uint32_t p = t.process("P", {{"A"}});
  t.edge(p, {0, 0, {}, {}, a, {}});
  const uint32_t q = t.process("Q", {{"B"}});
  t.edge(q, {0, 0, {}, {}, -a, {}});
  base::Ref<System> system = t.build();
  GlobalState* s = system->createInitialState();
  EXPECT_FALSE(system->urgentSynchronisationEnabled(*s));
  s->release();
}

// P cycles between A and B, while Q goes from C to D and ends there, so only P has a loop to
// enter.
TEST(System, NoLoopEntry) {
  TestSystem t;
  const uint32_t p = t.process("P", {{"A"}, {"B"}});
  t.edge(p, {0, 1});
  t.edge(p, {1, 0});
  const uint32_t q = t.process("Q", {{"C"}, {"D"}});
  t.edge(q, {0, 1});
  base::Ref<System> system = t.build();
  GlobalState* s = system->createInitialState();  // P in A (a loop entry), Q in C
  // Edge arrays end with a null pointer; one that starts with it is empty and gets the same answer
  // as a default-constructed array.
  const Edge* pEdge[] = {system->getProcess(0)->edges[0].get(), nullptr};
  const Edge* qEdge[] = {system->getProcess(1)->edges[0].get(), nullptr};
  const Edge* empty[] = {nullptr};
  EXPECT_FALSE(system->noLoopEntry(ConstEdgeArray(), *s));
  EXPECT_FALSE(system->noLoopEntry(ConstEdgeArray(empty), *s));
  EXPECT_FALSE(system->noLoopEntry(ConstEdgeArray(pEdge), *s));
  // P still stands in A here, but its edge is not among those given: only processes that take part
  // are looked at.
  EXPECT_TRUE(system->noLoopEntry(ConstEdgeArray(qEdge), *s));
  s->release();
}

// The order matters because the edge both requires x >= 2 and resets x to 0: applying the guard
// while x is still pinned to 0 would leave an empty zone.
TEST(System, EnablingZoneFreesResetClocksBeforeApplyingGuards) {
  TestSystem t;
  const int32_t x = t.clock("x");
  t.clock("y");
  const uint32_t p =
      t.process("P", {{"A", false, false, TestSystem::clockBound(x, 0, 9, false)}, {"B"}});
  // guard x >= 2, update x := 0
  t.edge(p, {0,
             1,
             {},
             TestSystem::clockBound(0, x, -2, false),
             0,
             t.code({{compiler::OP_PUSH, t.clockVariable(x)},
                     {compiler::OP_PUSH, 0},
                     {compiler::OP_ASSIGN}})});
  base::Ref<System> system = t.build();
  GlobalState* s = system->createInitialState();
  s->delay();  // x = y >= 0
  // Three clocks counting the reference clock. enablingZone() writes its result into this block,
  // so it gets a copy of the state's zone, and the test must release it separately from the state.
  ZoneBlock* zone = ZoneBlock::create(3, false);
  zone->assign(*s->getZoneBlock());
  const Edge* edges[] = {system->getProcess(0)->edges[0].get(), nullptr};
  EXPECT_TRUE(system->enablingZone(*s, ConstEdgeArray(edges), *zone));
  // Pinning x := 0 on x = y leaves y = 0; x is then free, and the guard and invariant bound it.
  const int32_t* d = zone->getMatrix();
  EXPECT_EQ(d[2 * 3 + 0], dbmWeakBound(0));          // y <= 0
  EXPECT_EQ(d[0 * 3 + 1], dbmWeakBound(-2));         // x >= 2
  EXPECT_EQ(d[1 * 3 + 0], dbmWeakBound(9));          // x <= 9
  EXPECT_EQ(s->getZone()[1 * 3 + 0], DBM_INFINITY);  // the state itself is untouched
  ZoneBlock::release(zone);
  s->release();
}

// The order is visible in the result: from 1, multiplying first gives 1 * 10 + 2 = 12, whereas
// adding first would give (1 + 2) * 10 = 30.
TEST(System, GlobalUpdatesChainInOrder) {
  TestSystem t;
  const int32_t i = t.integer("i", 0, 100, 1);
  t.process("P", {{"A"}});
  base::Ref<System> system = t.build();
  // i := i * 10, then i := i + 2
  system->addAfterUpdate(t.code({{compiler::OP_PUSH, i},
                                 {compiler::OP_LID, i},
                                 {compiler::OP_PUSH, 10},
                                 {compiler::OP_MULT},
                                 {compiler::OP_ASSIGN}}));
  // PUSH puts the id of i on the stack as the target to change, where LID in the update above
  // fetches its value.
  system->addAfterUpdate(
      t.code({{compiler::OP_PUSH, i}, {compiler::OP_PUSH, 2}, {compiler::OP_INCREMENT}}));
  GlobalState* s = system->createInitialState();
  system->getAfterUpdate()->evaluate(*s);
  EXPECT_EQ(s->getIntegers()[0], 12);
  // Adding after-updates leaves the before-update unset, and an unset expression tests as false.
  EXPECT_FALSE(system->getBeforeUpdate());
  s->release();
}

// i is 0 throughout, so i < 1 holds, i <= -1 does not, and 1 % i cannot be evaluated. The last two
// both disable their edge, but only the failed evaluation leaves a message.
TEST(Edge, GuardFailuresDisableTheEdge) {
  TestSystem t;
  const int32_t i = t.integer("i", 0, 3, 0);
  const uint32_t p = t.process("P", {{"A"}});
  t.edge(p, {0, 0, t.compare(i, OP_LT, 1)});
  t.edge(p, {0, 0, t.compare(i, OP_LE, -1)});
  t.edge(p, {0, 0, t.code({{compiler::OP_PUSH, 1}, {compiler::OP_LID, i}, {compiler::OP_MOD}})});
  t.edge(p, {0, 0});
  // Constant guards, as an edge without a guard label gets: the true one is not evaluated, the
  // false one disables the edge as any other.
  t.edge(p, {0, 0, new compiler::Constant(1)});
  t.edge(p, {0, 0, new compiler::Constant(0)});
  base::Ref<System> system = t.build();
  GlobalState* s = system->createInitialState();
  const auto& edges = system->getProcess(0)->edges;
  t.context->diagnostics = true;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(edges[0]->guardHolds(*s));
  EXPECT_FALSE(edges[1]->guardHolds(*s));
  EXPECT_FALSE(edges[2]->guardHolds(*s));
  EXPECT_TRUE(edges[3]->guardHolds(*s));
  // Without a clock guard there is nothing to constrain, so applying it succeeds.
  EXPECT_TRUE(edges[3]->applyClockGuard(*s));
  EXPECT_TRUE(edges[4]->guardIsTrue);
  EXPECT_TRUE(edges[4]->guardHolds(*s));
  EXPECT_FALSE(edges[5]->guardIsTrue);
  EXPECT_FALSE(edges[5]->guardHolds(*s));
  // The capture spans the checks on every edge, so this one message also proves that plainly false
  // guards, the constant 0 included, are silent.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Cannot evaluate guard: Division by zero at line 1\n");
  t.context->diagnostics = false;
  s->release();
}

}  // namespace
}  // namespace model

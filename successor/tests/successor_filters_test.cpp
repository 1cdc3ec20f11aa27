// Successor computation, delay and the passed-list marks, on hand-built systems.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dbm/dbm.h"
#include "model/edge_array_table.h"
#include "model/tests/test_system.h"
#include "property/filter_configuration.h"
#include "property/property_keys.h"
#include "successor/delay_filter.h"
#include "successor/evaluate_clock_guard_filter.h"
#include "successor/new_successor_filter.h"
#include "successor/new_transition_filter.h"
#include "successor/successor_filters.h"
#include "successor/successor_to_global_state_filter.h"
#include "successor/tests/transition_recorder.h"

namespace verifier {
namespace {

using compiler::OP_ASSIGN;
using compiler::OP_LID;
using compiler::OP_MULT;
using compiler::OP_PLUS;
using compiler::OP_PUSH;
using model::test::EdgeDesc;
using model::test::LocationDesc;
using model::test::TestSystem;

// Pruning function of the cost test, which therefore declares its cost variable first.
int32_t firstInteger(model::GlobalState* state) { return state->getIntegers()[0]; }

// v := v * 10 + digit
compiler::ExpressionRef appendDigit(TestSystem& t, int32_t v, int32_t digit) {
  // Each call leaves its digit at the right end, so the value spells out the order of the calls:
  // from 0, digits 1, 2 and 3 give 123. The first push is the variable to assign to; the value is
  // computed on top of it and OP_ASSIGN takes both.
  return t.code({{OP_PUSH, v},
                 {OP_LID, v},
                 {OP_PUSH, 10},
                 {OP_MULT},
                 {OP_PUSH, digit},
                 {OP_PLUS},
                 {OP_ASSIGN}});
}

// transition filter -> successor filter -> recorder, over `system`.
struct SuccessorChain {
  explicit SuccessorChain(model::System& system) {
    transitions.connect(&successors);
    successors.connect(&recorder);
    for (pipeline::Connectable* element :
         std::initializer_list<pipeline::Connectable*>{&transitions, &successors}) {
      // NewSuccessorFilter fetches the global updates at this moment, so they have to be in the
      // system before the chain is built.
      element->setProperty(KEY_SYSTEM, &system);
    }
    transitions.initialise();
    recorder.keepCopies = true;
  }
  NewTransitionFilter transitions;
  NewSuccessorFilter successors;
  test::TransitionRecorder recorder;
};

// The sender is process 1, between its two receivers, so that sender-first differs from process
// order. Plain process order would run digits 1, 3, 2, 4, 5 and give 13245 instead of 12345.
TEST(NewSuccessorFilter, UpdatesRunSenderFirstBetweenTheGlobalUpdates) {
  TestSystem t;
  const int32_t v = t.integer("v", 0, 100000, 0);
  const int32_t b = t.channel("b", false, true);
  t.process("R2", {{"A"}, {"B"}});
  t.process("S", {{"A"}, {"B"}});
  t.process("R1", {{"A"}, {"B"}});
  t.edge(1, EdgeDesc(0, 1, {}, {}, b, appendDigit(t, v, 2)));
  t.edge(0, EdgeDesc(0, 1, {}, {}, -b, appendDigit(t, v, 3)));
  t.edge(2, EdgeDesc(0, 1, {}, {}, -b, appendDigit(t, v, 4)));
  base::Ref<model::System> system = t.build();
  system->addBeforeUpdate(appendDigit(t, v, 1));
  system->addAfterUpdate(appendDigit(t, v, 5));
  SuccessorChain chain(*system);
  chain.transitions.put(system->createInitialState());
  ASSERT_EQ(chain.recorder.seen, (std::vector<std::string>{"1.0 0.0 2.0"}));
  model::GlobalState* successor = chain.recorder.kept[0];
  EXPECT_EQ(successor->getIntegers()[0], 12345);  // before, sender, receivers 0 and 2, after
  for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(successor->getLocation(p)->name, "B");
}

TEST(NewSuccessorFilter, DiscardsWhatCannotBeTaken) {
  struct Case {
    const char* name;
    int32_t edge;  // the edge of P taken
    // Only expressions that fail are reported; a guard that empties the zone drops the state
    // silently, hence the empty text in that row.
    const char* diagnostic;
  };
  const Case cases[] = {
      {"clock guard empties the zone", 0, ""},
      {"update out of range", 1,
       "State discarded: Assignment to variable v at line 1 is out of "
       "range\n"},
      {"division by zero in an update", 2, "State discarded: Division by zero at line 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSystem t;
    const int32_t x = t.clock("x");
    const int32_t v = t.integer("v", 0, 3, 0);
    t.process("P", {{}});
    // No time has passed since the initial state, so x is 0 and x >= 1 leaves nothing.
    t.edge(0, EdgeDesc(0, 0, {}, TestSystem::clockBound(0, x, -1, false)));  // x >= 1
    t.edge(0, EdgeDesc(0, 0, {}, {}, 0, t.assign(v, 4)));
    // v := 1 / v, which divides by the initial value 0.
    t.edge(0,
           EdgeDesc(
               0, 0, {}, {}, 0,
               t.code({{OP_PUSH, v}, {OP_PUSH, 1}, {OP_LID, v}, {compiler::OP_DIV}, {OP_ASSIGN}})));
    base::Ref<model::System> system = t.build();
    NewSuccessorFilter successors;
    test::TransitionRecorder recorder;
    successors.connect(&recorder);
    successors.setProperty(KEY_SYSTEM, system.get());
    model::GlobalState* s = system->createInitialState();  // x = 0
    // Edge list and transition are made by hand, without the transition filter, so that each case
    // fires exactly the edge it names. The list ends in null, where the loops of put stop.
    const model::Edge* const edges[] = {system->getProcess(0)->edges[c.edge].get(), nullptr};
    model::Transition transition{s, model::ConstEdgeArray(edges)};
    // Diagnostics are on for this one put alone, so stderr holds nothing but its message.
    t.context->diagnostics = true;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(successors.put(&transition));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.diagnostic);
    t.context->diagnostics = false;
    EXPECT_TRUE(recorder.seen.empty());
    model::GlobalState* reused = system->createState();
    EXPECT_EQ(reused, s);  // released
    reused->release();
  }
}

TEST(NewSuccessorFilter, CostPruningAtTheBound) {
  struct Case {
    bool withFunction;
    int32_t minCost;
    // The initial state costs 0 in each row; the edge assigns this value on the way, so the
    // verdict shows that the cost is tested after the update.
    int32_t costAfterUpdate;
    bool kept;
  };
  const Case cases[] = {
      {false, 5, 9, true},  // no function: the bound alone prunes nothing
      {true, 5, 4, true},
      {true, 5, 5, false},
      {true, 5, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.withFunction << " " << c.costAfterUpdate);
    TestSystem t;
    const int32_t cost = t.integer("cost", 0, 10, 0);
    t.process("P", {{}});
    t.edge(0, EdgeDesc(0, 0, {}, {}, 0, t.assign(cost, c.costAfterUpdate)));
    base::Ref<model::System> system = t.build();
    SuccessorChain chain(*system);
    int32_t bound = c.minCost;
    // The bound goes to the successor filter only; the transition filter has a cost check of its
    // own and must not interfere.
    chain.successors.setProperty(KEY_MINCOST, &bound);
    if (c.withFunction) {
      chain.successors.setProperty(KEY_PRUNING, reinterpret_cast<void*>(&firstInteger));
    }
    chain.transitions.put(system->createInitialState());  // its own cost 0 is below the bound
    EXPECT_EQ(chain.recorder.seen.size(), c.kept ? 1u : 0u);
  }
}

TEST(EvaluateClockGuardFilter, RestrictsTheSourceToTheGuards) {
  TestSystem t;
  const int32_t x = t.clock("x");
  t.process("P", {{}});
  t.edge(0, EdgeDesc(0, 0, {}, TestSystem::clockBound(x, 0, 3, true)));    // x < 3
  t.edge(0, EdgeDesc(0, 0, {}, TestSystem::clockBound(0, x, -5, false)));  // x >= 5
  base::Ref<model::System> system = t.build();
  EvaluateClockGuardFilter guards;
  test::TransitionRecorder recorder;
  recorder.keepCopies = true;
  guards.connect(&recorder);
  for (uint32_t e = 0; e < 2; ++e) {
    model::GlobalState* s = system->createInitialState();
    // Time first lifts x = 0 to x >= 0, and the cap x <= 4 follows. The guard x < 3 then leaves 0
    // <= x < 3, whereas x >= 5 has no point in common with the zone.
    s->delay();
    // Only x <= 4 remains, so the second guard empties the zone.
    ASSERT_TRUE(s->constrain(std::vector<ClockConstraint>{{x, 0, dbmWeakBound(4)}}.data(), 1));
    const model::Edge* const edges[] = {system->getProcess(0)->edges[e].get(), nullptr};
    model::Transition transition{s, model::ConstEdgeArray(edges)};
    EXPECT_EQ(guards.put(&transition), e == 0);
  }
  ASSERT_EQ(recorder.kept.size(), 1u);
  // 7 is 2 * 3 + 1, the printed form of the strict bound x < 3; a weak one would print as 6.
  EXPECT_EQ(test::zoneText(*recorder.kept[0]), "0\n1\n0\n.\n1\n0\n7\n.\n");  // 0 <= x < 3
}

TEST(DelayFilter, UrgencyStopsTimeAndInvariantsAlwaysApply) {
  struct Case {
    const char* name;
    LocationDesc location;
    bool atLeastOne;  // the invariant is x >= 1 instead of x <= 5
    // Gives P and Q matching edges on the urgent channel; declaring the channel alone does not
    // stop time.
    bool urgentChannelEnabled;
    const char* zone;  // after the filter, minimal form; null when the state was dropped
  };
  const char* delayed = "0\n1\n0\n.\n1\n0\n10\n.\n";  // 0 <= x <= 5
  const char* stopped = "0\n1\n0\n.\n1\n0\n0\n.\n";   // x = 0
  // The last two rows pin the order of delay and invariant. Starting from x = 0 with the invariant
  // x >= 1, an ordinary location first delays to x >= 0 and is then cut to x >= 1, printed as -2;
  // a committed one stays at x = 0, which violates the invariant, and the state is dropped.
  const Case cases[] = {
      {"ordinary location", LocationDesc("A"), false, false, delayed},
      {"urgent location", LocationDesc("U", false, true), false, false, stopped},
      {"committed location", LocationDesc("C", true), false, false, stopped},
      {"enabled urgent handshake", LocationDesc("A"), false, true, stopped},
      {"delay reaches the invariant", LocationDesc("A"), true, false, "0\n1\n-2\n.\n"},
      {"no delay, invariant violated", LocationDesc("C", true), true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSystem t;
    const int32_t x = t.clock("x");
    const int32_t hurry = t.channel("hurry", /*urgent=*/true);
    LocationDesc location = c.location;
    location.invariant = c.atLeastOne ? TestSystem::clockBound(0, x, -1, false)
                                      : TestSystem::clockBound(x, 0, 5, false);
    t.process("P", {location});
    t.process("Q", {{}});
    if (c.urgentChannelEnabled) {
      t.edge(0, EdgeDesc(0, 0, {}, {}, hurry));
      t.edge(1, EdgeDesc(0, 0, {}, {}, -hurry));
    }
    base::Ref<model::System> system = t.build();
    DelayFilter delay;
    test::TransitionRecorder recorder;
    recorder.keepCopies = true;
    delay.connect(&recorder);
    model::Transition transition{system->createInitialState(), model::emptyEdgeArray()};
    EXPECT_EQ(delay.put(&transition), c.zone != nullptr);
    if (c.zone == nullptr) {
      EXPECT_TRUE(recorder.kept.empty());
      continue;
    }
    ASSERT_EQ(recorder.kept.size(), 1u);
    EXPECT_EQ(test::zoneText(*recorder.kept[0]), c.zone);
  }
}

TEST(SuccessorToGlobalStateFilter, ReductionMarks) {
  struct Case {
    model::Reduction mode;
    bool committed;  // the successor has a process in a committed location
    bool loopEntry;  // the participating process is now in a loop entry
    bool noEdges;
    int32_t mark;
  };
  // Conservative mode looks at loop entries only when a process is committed. With none the mark
  // is 1 at once; with Q committed it depends on P, 0 in D and 1 in B. Aggressive mode skips the
  // committed test, so the same D gives 0 even without one.
  const Case cases[] = {
      {model::Reduction::NONE, true, false, false, 1},
      {model::Reduction::CONSERVATIVE, false, false, false, 1},
      {model::Reduction::CONSERVATIVE, true, false, false, 0},
      {model::Reduction::CONSERVATIVE, true, true, false, 1},
      {model::Reduction::AGGRESSIVE, false, false, false, 0},
      {model::Reduction::AGGRESSIVE, false, true, false, 1},
      {model::Reduction::AGGRESSIVE, false, false, true, 1},
      {static_cast<model::Reduction>(7), false, false, false,
       0},  // any other value reduces aggressively
  };
  // P: A -> B -> B, so B is a loop entry and A is not; Q sits in a committed location or not.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << static_cast<int>(c.mode) << " committed " << c.committed
                 << " loop entry " << c.loopEntry << " no edges " << c.noEdges);
    TestSystem t;
    t.process("P", {{"A"}, {"B"}, {"D"}});
    t.edge(0, EdgeDesc(0, 1));
    t.edge(0, EdgeDesc(1, 1));
    t.edge(0, EdgeDesc(0, 2));
    // Q takes no edge, so its location can affect the committed count but not the loop-entry test,
    // which looks at the processes of the taken edges.
    t.process("Q", {{"N"}, LocationDesc("C", true)}, c.committed ? 1 : 0);
    base::Ref<model::System> system = t.build();
    // Premise of the table: B counts as a loop entry because of its self-loop. If this failed, the
    // marks below would prove nothing.
    ASSERT_EQ(system->getProcess(0)->locationsByNumber[1]->loopEntry, 1);

    SuccessorToGlobalStateFilter filter;
    struct StateSink : pipeline::Sink<model::GlobalState> {
      bool put(model::GlobalState* state) override {
        mark = state->searchMark;
        state->release();
        return true;
      }
      // -1 is no valid mark, so a state that never arrives cannot pass for a marked one.
      int32_t mark = -1;
    } sink;
    filter.connect(&sink);
    filter.setProperty(KEY_SYSTEM, system.get());
    // The filter takes the mode from the context behind the state, not from a property.
    t.context->reduction = c.mode;
    model::GlobalState* s = system->createInitialState();
    // The filter under test moves no process, so P is placed by hand at the target of the edge
    // handed in with the state: B for edge 0, D for edge 2.
    s->setLocationIndex(
        0, static_cast<uint32_t>(
               system->getProcess(0)->locationsByNumber[c.loopEntry ? 1 : 2]->globalIndex));
    const model::Edge* const taken[] = {system->getProcess(0)->edges[c.loopEntry ? 0 : 2].get(),
                                        nullptr};
    model::Transition transition{s, c.noEdges ? model::emptyEdgeArray()
                                              : model::ConstEdgeArray(taken)};
    EXPECT_TRUE(filter.put(&transition));
    EXPECT_EQ(sink.mark, c.mark);
  }
}

TEST(SuccessorFilters, RegisteredByName) {
  base::Ref<FilterConfiguration> configuration = new FilterConfiguration;
  registerSuccessorFilters(*configuration);
  struct Case {
    const char* name;
    // dynamic_cast needs a concrete type for each row, hence a function per name instead of a
    // shared comparison.
    bool (*isExpected)(pipeline::Connectable*);
  };
  const Case cases[] = {
      {"new-transition-filter",
       [](pipeline::Connectable* e) { return dynamic_cast<NewTransitionFilter*>(e) != nullptr; }},
      {"new-successor-filter",
       [](pipeline::Connectable* e) { return dynamic_cast<NewSuccessorFilter*>(e) != nullptr; }},
      {"delay-filter",
       [](pipeline::Connectable* e) { return dynamic_cast<DelayFilter*>(e) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // create hands out a raw pointer, which the test owns and deletes through the base class.
    std::unique_ptr<pipeline::Connectable> element(configuration->create(c.name));
    EXPECT_TRUE(c.isExpected(element.get()));
  }
}

}  // namespace
}  // namespace verifier

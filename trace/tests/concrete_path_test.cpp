// Replaying traces from a start state on a small system, and choosing the path to show.
#include "trace/concrete_path.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "dbm/dbm.h"
#include "model/edge_array_table.h"
#include "model/tests/test_system.h"
#include "model/transition.h"
#include "pipeline/roles.h"
#include "property/tctl_expression_adaptor.h"
#include "successor/delay_filter.h"
#include "successor/successor_filters.h"

namespace verifier {
namespace {

using compiler::OP_ASSIGN;
using compiler::OP_EQ;
using compiler::OP_LID;
using compiler::OP_PLUS;
using compiler::OP_PUSH;
using model::GlobalState;
using model::test::EdgeDesc;
using model::test::LocationDesc;
using model::test::TestSystem;

// P: A (x <= 5) --[x >= 2, v := v + 1]--> B --[v == 1, c!]--> C
// Q: S --[c?]--> T
// From the initial state the trace [A->B], [B->C with S->T] ends in C, T with v = 1, x >= 2.
class ReplayTest : public ::testing::Test {
protected:
  ReplayTest() {
    configuration = new FilterConfiguration;
    registerSuccessorFilters(*configuration);
    x = t.clock("x");
    v = t.integer("v", 0, 3, 0);
    const int32_t c = t.channel("c");
    t.process(
        "P",
        {LocationDesc("A", false, false, TestSystem::clockBound(x, 0, 5, false)), {"B"}, {"C"}});
    t.process("Q", {{"S"}, {"T"}});
    // Postfix code for v := v + 1: the target v is pushed first, then v's value and 1 are added,
    // and the assignment takes both.
    const compiler::ExpressionRef increment =
        t.code({{OP_PUSH, v}, {OP_LID, v}, {OP_PUSH, 1}, {OP_PLUS}, {OP_ASSIGN}});
    // The guard x >= 2 is written as the difference 0 - x <= -2.
    t.edge(0, EdgeDesc(0, 1, {}, TestSystem::clockBound(0, x, -2, false), 0, increment));
    t.edge(0, EdgeDesc(1, 2, t.compare(v, OP_EQ, 1), {}, c));
    t.edge(1, EdgeDesc(0, 1, {}, {}, -c));
    system = t.build();
    // Kept as members so that the tests can compare a path node's edge array with them by pointer.
    toB = transition({edge(0, 0)});
    toC = transition({edge(0, 1), edge(1, 0)});
  }

  // Runs after the test body, when the paths held there are gone, and before the members are
  // destroyed, so the system can still be asked. Each test must therefore have released its start
  // state by its end.
  ~ReplayTest() override { EXPECT_EQ(system->getPool().outstandingStates(), 0u); }

  const model::Edge* edge(uint32_t process, uint32_t number) {
    return system->getProcess(process)->edges[number].get();
  }
  model::ConstEdgeArray transition(std::vector<const model::Edge*> edges) {
    // Edge arrays are read up to a null pointer, so the terminator has to be there before
    // interning.
    edges.push_back(nullptr);
    return system->getEdgeArrays().intern(edges.data());
  }
  static TraceRef traceOf(const std::vector<model::ConstEdgeArray>& steps) {
    auto* trace = new MTSTrace;
    // A trace grows only at its front here, so the steps go in from last to first.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) trace->prepend(*it);
    return trace;
  }
  // States store a location by its index in the whole system, while the tests name it by its
  // number within the process.
  uint32_t locationIndex(uint32_t process, uint32_t number) {
    return static_cast<uint32_t>(
        system->getProcess(process)->locationsByNumber[number]->globalIndex);
  }
  TCTLExpressionRef vEquals(int32_t value) {
    return new TCTLExpressionAdaptor(t.compare(v, OP_EQ, value));
  }
  // Locations and v, as "A S v=0".
  static std::string discrete(GlobalState& state) {
    return state.getLocation(0)->name + " " + state.getLocation(1)->name +
           " v=" + std::to_string(state.getIntegers()[0]);
  }
  // The bounds on x: lower "x - 0 >= -(bound)" and upper, raw.
  static std::pair<int32_t, int32_t> xBounds(GlobalState& state) {
    // Row 0, column 1 bounds 0 - x and row 1, column 0 bounds x - 0, x being the only clock. For x
    // >= 2 the first is dbmWeakBound(-2).
    const int32_t* d = state.getZone();
    const uint32_t dim = state.getDim();
    return {d[0 * dim + 1], d[1 * dim + 0]};
  }

  TestSystem t;
  int32_t x = 0;
  int32_t v = 0;
  base::Ref<model::System> system;
  base::Ref<FilterConfiguration> configuration;
  model::ConstEdgeArray toB;
  model::ConstEdgeArray toC;
};

// Checks locations, v, edges and the bounds on x at each node. Delay in A stops at the invariant,
// giving 0 <= x <= 5. The guard then raises the lower bound to 2, and B has no invariant, so delay
// removes the upper bound. No edge resets x, so C keeps x >= 2.
TEST_F(ReplayTest, PathFollowsTheTraceStepByStep) {
  GlobalState* start = system->createInitialState();
  TraceRef trace = traceOf({toB, toC});
  ConcretePath result = concretePath(*configuration, *start, *trace, vEquals(1).get());
  // Released before the path is looked at: the nodes own their states and must not depend on the
  // start state.
  start->release();
  ASSERT_EQ(result.outcome, REPLAY_FOUND);
  struct Step {
    const char* discrete;
    model::ConstEdgeArray edges;
    std::pair<int32_t, int32_t> x;
  };
  const Step expected[] = {
      {"A S v=0",
       model::emptyEdgeArray(),
       {dbmWeakBound(0), dbmWeakBound(5)}},  // delayed, invariant
      {"B S v=1", toB, {dbmWeakBound(-2), DBM_INFINITY}},
      {"C T v=1", toC, {dbmWeakBound(-2), DBM_INFINITY}},
  };
  Path* node = linkForward(result.last.get());
  for (const Step& step : expected) {
    SCOPED_TRACE(step.discrete);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(discrete(*node->state), step.discrete);
    EXPECT_EQ(node->edges.get(), step.edges.get());
    EXPECT_EQ(xBounds(*node->state), step.x);
    node = node->next;
  }
  EXPECT_EQ(node, nullptr);
}

// Each refusal blocks a different point. With P already in B, the edge from A cannot be taken.
// With v = 1 at the start, the first step makes it 2 and the guard v == 1 of the second fails.
// With Q in T nobody can receive on c. In the swapped order the first step needs P in B while it
// is still in A.
TEST_F(ReplayTest, TraceThatDoesNotFitTheStartStateIsRefused) {
  struct Case {
    const char* name;
    std::function<void(GlobalState&)> change;  // turns the initial state into the start state
    std::vector<model::ConstEdgeArray> steps;
    int32_t goal;  // v == goal must hold at the end; -1 for no goal
    ReplayOutcome outcome;
    const char* end;  // the last state, when found
  };
  const Case cases[] = {
      {"from the initial state", [](GlobalState&) {}, {toB, toC}, 1, REPLAY_FOUND, "C T v=1"},
      {"without a goal", [](GlobalState&) {}, {toB, toC}, -1, REPLAY_FOUND, "C T v=1"},
      {"no step at all", [](GlobalState&) {}, {}, 0, REPLAY_FOUND, "A S v=0"},
      {"P elsewhere",
       [&](GlobalState& s) { s.setLocationIndex(0, locationIndex(0, 1)); },
       {toB, toC},
       1,
       REPLAY_NOT_ENABLED,
       nullptr},
      {"integer guard fails",
       [](GlobalState& s) { s.getIntegers()[0] = 1; },
       {toB, toC},
       -1,
       REPLAY_NOT_ENABLED,
       nullptr},
      {"no receiver",
       [&](GlobalState& s) { s.setLocationIndex(1, locationIndex(1, 1)); },
       {toB, toC},
       -1,
       REPLAY_NOT_ENABLED,
       nullptr},
      {"steps out of order", [](GlobalState&) {}, {toC, toB}, -1, REPLAY_NOT_ENABLED, nullptr},
      {"start violates its invariant",
       [&](GlobalState& s) {
         // The initial zone is the single point x = 0, so delay has to open it before 0 - x <= -6
         // can hold. The result, x >= 6, lies wholly outside the invariant x <= 5, and the replay
         // must fail even without a step.
         s.delay();
         const ClockConstraint above5{0, x, dbmWeakBound(-6)};
         ASSERT_TRUE(s.constrain(&above5, 1));
       },
       {},
       -1,
       REPLAY_NOT_ENABLED,
       nullptr},
      {"goal not reached", [](GlobalState&) {}, {toB, toC}, 2, REPLAY_GOAL_NOT_REACHED, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlobalState* start = system->createInitialState();
    c.change(*start);
    TraceRef trace = c.steps.empty() ? TraceRef(new NullTrace) : traceOf(c.steps);
    // -1 stands for a null goal, which accepts the first end; 0 is a real goal, used by the case
    // without steps.
    const TCTLExpressionRef goal = c.goal < 0 ? nullptr : vEquals(c.goal);
    ConcretePath result = concretePath(*configuration, *start, *trace, goal.get());
    start->release();
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(static_cast<bool>(result.last), c.end != nullptr);
    if (c.end != nullptr && result.last) {
      EXPECT_EQ(discrete(*result.last->state), c.end);
    }
    // A message must exist for each failure and be null for success.
    EXPECT_EQ(replayFailureMessage(c.outcome) == nullptr, c.outcome == REPLAY_FOUND);
  }
}

// Both the order of the ends and the handling of the zones matter: x <= 1 excludes the first two
// ends, while x <= 4 already overlaps the first one's 2 <= x <= 5.
TEST_F(ReplayTest, GoalPicksTheFirstPathWhoseEndSatisfiesIt) {
  // Three hand-made one-node paths: v = 1 with 2 <= x <= 5, v = 2 with x >= 3, v = 2 with x = 0.
  struct End {
    int32_t v;
    std::vector<ClockConstraint> zone;  // applied after delay; the origin when empty
  };
  const End made[] = {
      {1, {{x, 0, dbmWeakBound(5)}, {0, x, dbmWeakBound(-2)}}},
      {2, {{0, x, dbmWeakBound(-3)}}},
      {2, {}},
  };
  std::vector<PathRef> ends;
  for (const End& end : made) {
    GlobalState* state = system->createInitialState();
    state->getIntegers()[0] = end.v;
    // Without delay the zone is just x = 0, and x >= 2 or x >= 3 would empty it. The third end
    // skips this to stay at the origin.
    if (!end.zone.empty()) state->delay();
    EXPECT_TRUE(end.zone.empty() ||
                state->constrain(end.zone.data(), static_cast<uint32_t>(end.zone.size())));
    // The new node takes over the state, so the loop does not release it.
    ends.push_back(new Path(nullptr, model::emptyEdgeArray(), state));
  }
  struct Case {
    const char* name;
    TCTLExpressionRef goal;
    int chosen;  // -1 for none
  };
  const Case cases[] = {
      {"no goal", nullptr, 0},
      {"v == 2 skips the first", vEquals(2), 1},
      {"x <= 1 only at the last", TestSystem::clockBound(x, 0, 1, false), 2},
      {"x <= 4 restricts a copy only", TestSystem::clockBound(x, 0, 4, false), 0},
      {"v == 3 nowhere", vEquals(3), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathRef chosen = choosePathEnd(ends, c.goal.get());
    EXPECT_EQ(chosen, c.chosen < 0 ? nullptr : ends[static_cast<size_t>(c.chosen)]);
  }
  // The goal x <= 4 was evaluated on end 0; an upper bound of 4 here would show that it had
  // restricted the path's own state instead of a copy.
  EXPECT_EQ(xBounds(*ends[0]->state), std::make_pair(dbmWeakBound(-2), dbmWeakBound(5)));
  EXPECT_EQ(choosePathEnd({}, nullptr), nullptr);
}

// The delay element, failing on its n-th state.
class FailingDelayFilter : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  // `failAt` counts from 0: with 1, the first state passes to the real delay element and the
  // second throws.
  explicit FailingDelayFilter(int failAt) : remaining(failAt) {}
  void connect(pipeline::Sink<model::Transition>* sink) override { delay.connect(sink); }
  bool put(model::Transition* transition) override {
    if (remaining-- == 0) {
      // The element that receives a transition is responsible for its state, so it releases it
      // before throwing; otherwise the test would count this state as left behind by the replay.
      transition->state->release();
      throw std::bad_alloc();
    }
    return delay.put(transition);
  }

private:
  DelayFilter delay;
  int remaining;
};

// A replay of two steps delays three states: the start state and the successor of each step.
// Failing at 0, 1 and 2 thus interrupts it before the first node exists, after one step's
// predecessor is stored, and at the last step.
TEST_F(ReplayTest, FailureInsideTheReplayLeavesNoStateBehind) {
  for (int failAt : {0, 1, 2}) {
    SCOPED_TRACE(failAt);
    configuration->registerFilter(FILTER_DELAY, [failAt]() -> pipeline::Connectable* {
      return new FailingDelayFilter(failAt);
    });
    GlobalState* start = system->createInitialState();
    TraceRef trace = traceOf({toB, toC});
    EXPECT_THROW(concretePath(*configuration, *start, *trace, nullptr), std::bad_alloc);
    start->release();
    // Checked in every round, so that a leftover state is reported with the `failAt` that caused
    // it.
    EXPECT_EQ(system->getPool().outstandingStates(), 0u);
  }
}

// The trace is a NullTrace, so base::Bug is expected even when there is no step to replay.
TEST_F(ReplayTest, ReplayNeedsItsThreeElements) {
  for (const char* name : {FILTER_NEW_TRANSITION, FILTER_NEW_SUCCESSOR, FILTER_DELAY}) {
    SCOPED_TRACE(name);
    base::Ref<FilterConfiguration> lacking = new FilterConfiguration;
    lacking->registerFilter(name, nullptr);
    GlobalState* start = system->createInitialState();
    NullTrace trace;
    EXPECT_THROW(concretePath(*lacking, *start, trace, nullptr), base::Bug);
    start->release();
  }
}

}  // namespace
}  // namespace verifier

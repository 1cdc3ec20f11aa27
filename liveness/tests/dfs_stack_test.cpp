// The depth-first stack of the liveness search: which returns to a state on the path close a
// cycle that can be taken for ever, and who releases the states.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "liveness/dfs_stack.h"
#include "liveness/tests/liveness_fixture.h"
#include "model/edge_array_table.h"
#include "property/property_keys.h"
#include "storage/list_factories.h"
#include "storage/passed_list.h"

namespace verifier {
namespace {

using test::atLeast;
using test::atMost;
using test::CompiledModel;

// x_i - x_j <= c.
ClockConstraint difference(int32_t i, int32_t j, int32_t c) { return {i, j, dbmWeakBound(c)}; }

// Edge `number` of process 0 as a transition's edge array.
model::ConstEdgeArray edgeOf(model::System& system, uint32_t number) {
  const model::Edge* edges[] = {system.getProcess(0)->edges[number].get(), nullptr};
  return system.getEdgeArrays().intern(edges);
}

struct Step {
  const char* location;  // the state's location (process 0)
  std::vector<ClockConstraint> zone;
  int32_t edge;    // the edge of process 0 that entered it, -1 for none
  int32_t source;  // the step it was reached from, -1 for none
};

struct Case {
  const char* name;
  std::string model;
  std::vector<Step> path;  // pushed in order; the last one is the new state
  bool closes;
};

// y is never reset, and the invariant y <= 3 lets the loop (which needs x >= 1 and resets x)
// be taken at most three times.
const std::string BOUNDED_LOOP = "clock x, y; process P() { state a { y <= 3 }; init a;"
                                 " trans a -> a { guard x >= 1; assign x = 0; }; } system P;";

TEST(DFSStack, ACycleClosesWhenItCanBeTakenForEver) {
  const Case cases[] = {
      {"the new state includes the one on the path",
       "clock x; process P() { state a; init a; trans a -> a { assign x = 0; }; } system P;",
       {{"a", {atMost(1, 5)}, -1, -1}, {"a", {atMost(1, 5)}, 0, 0}},
       true},
      {"a loop without reset that needs no time (a zero-time cycle is still a cycle)",
       "clock x; process P() { state a; init a; trans a -> a { guard x >= 1; }; } system P;",
       {{"a", {atMost(1, 5)}, -1, -1}, {"a", {atLeast(1, 1), atMost(1, 5)}, 0, 0}},
       true},
      {"each round needs time that the invariant does not leave",
       BOUNDED_LOOP,
       {{"a", {difference(2, 1, 3), difference(1, 2, -1), atMost(2, 3)}, -1, -1},
        {"a", {difference(2, 1, 3), difference(1, 2, -2), atMost(2, 3)}, 0, 0}},
       false},
      {"through two locations, back to a smaller zone",
       "clock x; process P() { state a { x <= 4 }, b { x <= 2 }; init a;"
       " trans a -> b { guard x >= 1; assign x = 0; }, b -> a { guard x >= 1; }; } system P;",
       {{"a", {atMost(1, 4)}, -1, -1},
        {"b", {atMost(1, 2)}, 0, 0},
        {"a", {atLeast(1, 1), atMost(1, 4)}, 1, 1}},
       true},
      // Two pieces of one successor lie one above the other on the stack, but the later one in
      // time (pushed first) is not on the path of the earlier one: coming back to it is no
      // cycle, whatever the zones.
      {"a sibling piece is not an ancestor",
       "clock x; process P() { state a { x <= 10 }, b; init a;"
       " trans a -> b { guard x <= 5; }, b -> a { guard x > 5; }; } system P;",
       {{"a", {atLeast(1, 6), atMost(1, 10)}, -1, -1},
        {"a", {atMost(1, 5)}, -1, -1},
        {"b", {atMost(1, 5)}, 0, 1},
        {"a", {atLeast(1, 6), atMost(1, 10)}, 1, 2}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompiledModel m(c.model);
    model::System& system = m.system();
    const uint32_t before = m.outstandingStates();
    {
      DFSStack stack;
      test::PairRecorder reports;
      stack.setProperty(KEY_SYSTEM, &system);
      stack.connect(&reports);
      int32_t traceId = 0;
      std::vector<model::GlobalState*> states;
      for (const Step& step : c.path) {
        model::GlobalState* s = m.state(step.zone);
        uint32_t location = 0;
        while (system.getLocation(location)->name != step.location) ++location;
        s->setLocationIndex(0, location);
        s->traceId = traceId++;
        stack.setSource(step.source < 0 ? DFSStack::NO_SOURCE : static_cast<uint32_t>(step.source));
        states.push_back(s);
        model::ConstEdgeArray edges =
            step.edge < 0 ? model::emptyEdgeArray() : edgeOf(system, step.edge);
        model::Transition item{s, edges};
        EXPECT_TRUE(stack.put(&item));
      }
      const bool reported = !reports.pairs.empty();
      EXPECT_EQ(reported, c.closes);
      if (reported) {
        EXPECT_EQ(reports.pairs.back(), TraceIdPair(0, traceId - 1));
        EXPECT_EQ(stack.depth(), c.path.size() - 1) << "the closing state is not pushed";
      } else {
        EXPECT_EQ(stack.depth(), c.path.size());
      }
      // The stack owns everything it was given, pushed or kept aside.
    }
    EXPECT_EQ(m.outstandingStates(), before);
  }
}

TEST(DFSStack, PoppedStatesGoToThePassedListWhichThenRefusesThem) {
  CompiledModel m("clock x; process P() { state a; init a; } system P;");
  const uint32_t before = m.outstandingStates();
  {
    std::unique_ptr<storage::PassedList> passed(storage::ListFactory().createPassedList());
    passed->initialise();
    DFSStack stack;
    test::PairRecorder reports;
    stack.setProperty(KEY_SYSTEM, &m.system());
    stack.setProperty(KEY_PASSEDLIST, passed.get());
    stack.connect(&reports);

    model::Transition first{m.state({atMost(1, 5)}), model::emptyEdgeArray()};
    ASSERT_TRUE(stack.put(&first));
    stack.pop();
    EXPECT_EQ(stack.depth(), 0u);
    model::Transition covered{m.state({atMost(1, 3)}), model::emptyEdgeArray()};
    EXPECT_FALSE(stack.put(&covered)) << "covered by an explored state";
    model::Transition larger{m.state({atMost(1, 7)}), model::emptyEdgeArray()};
    EXPECT_TRUE(stack.put(&larger));
    EXPECT_EQ(stack.depth(), 1u);
    stack.clear();
    EXPECT_EQ(stack.depth(), 0u);
    EXPECT_TRUE(reports.pairs.empty());
  }
  EXPECT_EQ(m.outstandingStates(), before);
}

}  // namespace
}  // namespace verifier

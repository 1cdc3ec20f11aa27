// The liveness search on small compiled models: which of the three kinds of run it reports,
// with trace identifiers that name a path in the trace store, and that it gives back every
// state it took, also when it stops at the first run.
#include <gtest/gtest.h>

#include <string>

#include "checker/tests/parsed_model.h"
#include "checker/tests/test_job.h"
#include "liveness/liveness_checker.h"
#include "liveness/tests/liveness_fixture.h"
#include "property/property_keys.h"
#include "property/statistics.h"
#include "storage/list_factories.h"
#include "storage/normalisation_info.h"
#include "trace/trace_store.h"
#include "trace/trace_store_filter.h"

namespace verifier {
namespace {

using test::always;
using test::clockAtMost;
using test::CompiledModel;

enum class Run { NONE, CYCLE, END };  // END: a deadlocked or time-unbounded state

struct Case {
  const char* name;
  const char* model;
  TCTLExpressionRef property;
  Run expected;
  int32_t cycleLength;  // transitions from the first identifier to the second
};

TEST(LivenessChecker, FindsTheRunsAlongWhichThePropertyHolds) {
  const Case cases[] = {
      {"a location without edges", "clock x; process P() { state a; init a; } system P;", always(),
       Run::END, 0},
      {"a resetting self-loop inside x <= 5",
       "clock x; process P() { state a; init a; trans a -> a { assign x = 0; }; } system P;",
       clockAtMost(1, 5), Run::CYCLE, 1},
      {"the only edge needs x > 10, outside x <= 5",
       "clock x; process P() { state a, b; init a; trans a -> b { guard x > 10; }; } system P;",
       clockAtMost(1, 5), Run::NONE, 0},
      {"a cycle through two committed locations takes no time and still counts",
       "clock x; process P() { state a, b; commit a, b; init a; trans a -> b {}, b -> a {}; } "
       "system P;",
       always(), Run::CYCLE, 2},
      {"a loop that needs time the invariant runs out of ends in a time-lock",
       "clock x, y; process P() { state a { y <= 3 }; init a;"
       " trans a -> a { guard x >= 1; assign x = 0; }; } system P;",
       always(), Run::END, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompiledModel m(c.model);
    const uint32_t before = m.outstandingStates();
    storage::NormalisationInfo info(
        m.system().getContext());  // the property's constants, as the checker gathers them
    c.property->accept(info);
    base::Ref<MemoryTraceStore> store = new MemoryTraceStore;
    {
      LivenessChecker search(*m.configuration);
      TraceStopSink sink(&search);
      search.connect(&sink);
      storage::ListFactory lists;
      search.setProperty(KEY_PASSEDLISTFACTORY, &lists);
      search.setProperty(KEY_SYSTEM, &m.system());
      search.setProperty(KEY_TRACESTORE, store.get());
      search.setProperty(KEY_EXPRESSION_INFO, &info);
      search.setProperty(KEY_EXPRESSION, c.property.get());
      int32_t passedSize = 1 << 16;
      search.setProperty(KEY_PASSEDSIZE, &passedSize);
      search.initialise();
      model::GlobalState* start = m.system().createInitialState();
      start->traceId = store->add(model::ConstEdgeArray(), NO_TRACE);
      search.put(start);
      search.finish();
      start->release();

      ASSERT_EQ(sink.found, c.expected != Run::NONE);
      if (sink.found) {
        EXPECT_EQ(sink.first == sink.second, c.expected == Run::END);
        EXPECT_EQ(store->createTrace(sink.first, sink.second)->length(), c.cycleLength);
        EXPECT_GE(store->createTraceFromRoot(sink.first)->length(), 0);
      }
    }
    EXPECT_EQ(m.outstandingStates(), before) << "every state taken is given back";
  }
}

// A front end's progress line reads the search's counters while it runs; they follow the
// search and are withdrawn when it finishes.
TEST(LivenessChecker, PublishesItsCountersUntilItFinishes) {
  CompiledModel m("clock x; int[0,3] n; process P() { state a { x <= 1 }; init a;"
                  " trans a -> a { guard n < 3; assign n = n + 1, x = 0; }; } system P;");
  storage::NormalisationInfo info(m.system().getContext());
  const TCTLExpressionRef property = always();
  property->accept(info);
  base::Ref<DefaultStatisticsCollector> collector = new DefaultStatisticsCollector;
  auto value = [&](const char* name) {
    for (const StatisticDescriptor& d : collector->statistics) {
      if (d.group == "Liveness" && d.name == name) return d.provider->statisticValue(d.id);
    }
    return -1;
  };
  LivenessChecker search(*m.configuration);
  TraceStopSink sink(&search);
  search.connect(&sink);
  storage::ListFactory lists;
  search.setProperty(KEY_PASSEDLISTFACTORY, &lists);
  search.setProperty(KEY_SYSTEM, &m.system());
  search.setProperty(KEY_EXPRESSION_INFO, &info);
  search.setProperty(KEY_EXPRESSION, property.get());
  search.setProperty(KEY_STATISTICS, collector.get());
  int32_t passedSize = 1 << 16;
  search.setProperty(KEY_PASSEDSIZE, &passedSize);
  search.initialise();
  model::GlobalState* start = m.system().createInitialState();
  search.put(start);
  start->release();
  EXPECT_TRUE(sink.found);  // the last state, n == 3, is time-locked
  EXPECT_EQ(value("Explored"), static_cast<int32_t>(search.getExploredCount()));
  EXPECT_EQ(value("Explored"), 4);
  EXPECT_EQ(value("Stored"), static_cast<int32_t>(search.getStoredCount()));
  EXPECT_EQ(value("Depth"), 0);  // the stacks are emptied when a run is reported
  search.finish();
  EXPECT_TRUE(collector->statistics.empty());
}

}  // namespace
}  // namespace verifier

namespace verifier {
namespace {

// The checker's own choice of extrapolation for the liveness searches (lower/upper constants)
// against the local constants, which keep every run: in each model an invariant bounds a clock
// that the lower/upper extrapolation frees, so a state looks time-unbounded or stuck unless the
// detectors look at the points inside the invariants only.
TEST(LivenessSearch, VerdictsAreTheSameUnderBothExtrapolations) {
  struct Case {
    const char* model;
    const char* property;
    const char* verdict;
  };
  // req must be left by x = 2, wait is left after x > 2; in both x is reset.
  const char* const handOver = "clock x;\n"
                               "process P() { state req { x <= 2 }, wait; init req;\n"
                               "  trans req -> wait { guard x <= 2; assign x = 0; },\n"
                               "        wait -> req { guard x > 2; assign x = 0; }; }\n"
                               "system P;";
  // As before, but wait has no way out: a real deadlock after the hand-over.
  const char* const stuck = "clock x;\n"
                            "process P() { state req { x <= 2 }, wait; init req;\n"
                            "  trans req -> wait { guard x <= 2; assign x = 0; }; }\n"
                            "system P;";
  const Case cases[] = {
      {handOver, "P.req --> P.wait", "T"}, {handOver, "A<> P.wait", "T"},
      {handOver, "E[] P.req", "F"},        {handOver, "E[] not P.wait", "F"},
      {handOver, "E[] x <= 2", "F"},       {stuck, "P.req --> P.wait", "T"},
      {stuck, "A<> P.wait", "T"},          {stuck, "E[] P.req or P.wait", "T"},
      {stuck, "P.wait --> P.req", "F"},    {stuck, "E[] not P.wait", "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " in\n" + c.model);
    for (int32_t extrapolation : {0, 2}) {  // the checker's choice, local
      test::Parsed model(c.model);
      CheckerOptions options;
      options.extrapolation = static_cast<Extrapolation>(extrapolation);
      base::Ref<ModelChecker> checker = new ModelChecker(model.system, options);
      EXPECT_EQ(test::verdict(*checker, model.system, c.property), c.verdict) << extrapolation;
    }
  }
}

}  // namespace
}  // namespace verifier

// Reachability searches shared among workers: the oracle's verdicts on random networks under
// every representation, order, extrapolation and reduction; a target found by one worker stops
// them all; a search stopped by the memory budget or by its job leaves the checker ready for
// the next job; continuing a stored exploration works across the workers' lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/memory_budget.h"
#include "checker/model_checker.h"
#include "checker/tests/oracle_verdicts.h"
#include "checker/tests/parsed_model.h"
#include "checker/tests/test_job.h"
#include "trace/trace.h"

namespace verifier {
namespace {

using test::Parsed;
using test::verdict;

TEST(ParallelSearch, VerdictsAgreeWithTheBruteForceExplorer) {
  test::compareWithOracle(150, [](uint32_t seed) { return seed % 2 == 0 ? 2u : 4u; });
}

// Three counters that each of three processes may raise to 20: 9,261 discrete states, far
// more than one level, spread over every worker.
const char* const COUNTERS =
    "int[0,20] a, b, c; clock x;\n"
    "process P() { state s { x <= 1 };  init s;\n"
    "  trans s -> s { guard x == 1 && a < 20; assign a = a + 1, x = 0; },\n"
    "        s -> s { guard b < 20; assign b = b + 1; },\n"
    "        s -> s { guard c < 20; assign c = c + 1; }; }\n"
    "system P;";

CheckerOptions withWorkers(uint32_t workers, SearchOrder order = SearchOrder::BREADTH_FIRST) {
  CheckerOptions options;
  options.workers = workers;
  options.order = order;
  options.reuse = true;
  options.progress = true;
  // Every state is stored, so the stored counts of two orders compare.
  options.reduction = Reduction::NONE;
  return options;
}

TEST(ParallelSearch, FoundTargetStopsEveryWorkerAndCountsAddUp) {
  Parsed model(COUNTERS);
  for (const SearchOrder order :
       {SearchOrder::BREADTH_FIRST, SearchOrder::DEPTH_FIRST, SearchOrder::RANDOM_DEPTH_FIRST}) {
    SCOPED_TRACE(static_cast<int>(order));
    base::Ref<ModelChecker> sequential = new ModelChecker(model.system, withWorkers(1, order));
    base::Ref<ModelChecker> parallel = new ModelChecker(model.system, withWorkers(4, order));
    EXPECT_EQ(verdict(*sequential, model.system, "A[] a + b + c < 61"), "T");
    const SearchCounts all = sequential->getLastSearchCounts();
    // A target near the start: the search ends long before it explored everything.
    EXPECT_EQ(verdict(*parallel, model.system, "E<> a == 1 and b == 1"), "T");
    EXPECT_EQ(parallel->getLastSearchCounts().workers, 4u);
    EXPECT_LT(parallel->getLastSearchCounts().explored, all.explored);
    // The whole space, continuing the stopped exploration: the same states, every one stored
    // by exactly one worker.
    EXPECT_EQ(verdict(*parallel, model.system, "A[] a + b + c < 61"), "T");
    const SearchCounts counts = parallel->getLastSearchCounts();
    EXPECT_TRUE(counts.reused);
    EXPECT_EQ(counts.stored, all.stored);
    ASSERT_EQ(counts.storedPerWorker.size(), 4u);
    uint32_t sum = 0;
    for (const uint32_t stored : counts.storedPerWorker) {
      EXPECT_GT(stored, 0u);
      sum += stored;
    }
    EXPECT_EQ(sum, counts.stored);
    EXPECT_GT(counts.sent, 0u);
  }
}

TEST(ParallelSearch, SearchesThatFailLeaveTheCheckerReady) {
  Parsed model(COUNTERS);
  base::Ref<ModelChecker> checker = new ModelChecker(model.system, withWorkers(3));
  // The job's own failure, as a client's cancellation, thrown on worker 0.
  base::Ref<test::TestJob> cancelled = new test::TestJob(model.system, "A[] a < 30");
  cancelled->failInProgress = true;
  EXPECT_THROW(checker->check(*cancelled), std::runtime_error);
  // The memory budget, met by whichever worker charges past it.
  base::setMemoryLimit(base::getMemoryCharged() + 1);
  EXPECT_THROW(verdict(*checker, model.system, "A[] a < 30"), base::MemoryBudgetExceeded);
  base::setMemoryLimit(0);
  EXPECT_EQ(verdict(*checker, model.system, "A[] a < 30"), "T");
  EXPECT_FALSE(checker->getLastSearchCounts().reused);
  EXPECT_EQ(verdict(*checker, model.system, "E<> a == 20 and b == 20 and c == 20"), "T");
}

// Liveness searches run on one worker and say so; the next reachability search
// does not continue an exploration made by another number of workers.
TEST(ParallelSearch, LivenessSearchesRunOnOneWorker) {
  Parsed model(COUNTERS);
  base::Ref<ModelChecker> checker = new ModelChecker(model.system, withWorkers(2));
  EXPECT_EQ(verdict(*checker, model.system, "E<> a == 3"), "T");
  EXPECT_EQ(checker->getLastSearchCounts().workers, 2u);
  EXPECT_EQ(verdict(*checker, model.system, "a == 3 --> a == 4"), "T");
  EXPECT_EQ(checker->getLastSearchCounts().workers, 1u);
  EXPECT_EQ(verdict(*checker, model.system, "E<> a == 4"), "T");
  EXPECT_EQ(checker->getLastSearchCounts().workers, 2u);
  EXPECT_FALSE(checker->getLastSearchCounts().reused);
}

// Each worker prunes by the cheapest goal it found itself, and the cheapest of all is the
// answer: as short, or as fast, as the sequential search's in every order. Raising a takes a
// time unit each; b and c take none.
TEST(ParallelSearch, ShortestAndFastestGoalsCostWhatTheSequentialOnesCost) {
  Parsed model(COUNTERS);
  struct Case {
    TraceKind trace;
    const char* property;
    int32_t cost;  // transitions, or time units
  };
  const Case cases[] = {{TraceKind::SHORTEST, "E<> a == 2 and c == 3", 5},
                        {TraceKind::SHORTEST, "E<> b == 4 and c == 1 and a == 1", 6},
                        {TraceKind::FASTEST, "E<> a == 3 and b == 2", 3},
                        {TraceKind::FASTEST, "E<> c == 5 and a == 1", 1}};
  for (const SearchOrder order : {SearchOrder::BREADTH_FIRST, SearchOrder::DEPTH_FIRST}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.property) + " order " + std::to_string(static_cast<int>(order)));
      for (const uint32_t workers : {1u, 3u}) {
        CheckerOptions options = withWorkers(workers, order);
        options.trace = c.trace;
        base::Ref<ModelChecker> checker = new ModelChecker(model.system, options);
        base::Ref<Trace> trace;
        EXPECT_EQ(verdict(*checker, model.system, c.property, &trace), "T");
        EXPECT_EQ(checker->getLastSearchCounts().workers, workers);
        EXPECT_EQ(checker->getLastSearchCounts().goalCost, c.cost) << workers << " workers";
        ASSERT_TRUE(trace);
        if (c.trace == TraceKind::SHORTEST) {
          EXPECT_EQ(trace->length(), c.cost);
        }
      }
    }
  }
}

}  // namespace
}  // namespace verifier

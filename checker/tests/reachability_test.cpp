// The checker's reachability search seen from a job: continuing a stored exploration, the
// random depth-first order repeated from its seed, and the checker left ready for the next
// job after one that failed.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checker/model_checker.h"
#include "checker/tests/parsed_model.h"
#include "checker/tests/test_job.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "state/model_context.h"
#include "trace/trace.h"

namespace verifier {
namespace {

using test::Parsed;
using test::TestJob;
using test::verdict;

// g is one step away after ten time units, or three steps away at once; c is committed.
const char* const ROUTES = "clock x; int n;\n"
                           "process P() { state s, m1, m2, g; commit m1;\n"
                           "  init s;\n"
                           "  trans s -> g { guard x >= 10; }, s -> m1 { assign n = 1; },\n"
                           "        m1 -> m2 { assign n = 2; }, m2 -> g { assign n = 3; }; }\n"
                           "system P;";

TEST(ReachabilitySearch, ReuseContinuesTheStoredExploration) {
  Parsed model(ROUTES);
  struct Case {
    const char* property;
    const char* verdict;
    bool reused;
  };
  const Case cases[] = {
      {"E<> P.m2", "T", false},            // stops before g is explored
      {"E<> P.g and n == 3", "T", true},   // the waiting states are explored further
      {"E<> P.m1 and n == 1", "T", true},  // only in a state the reduction may not keep
      {"E<> P.g and n == 0", "T", true},   // a stored state
      {"A[] n <= 3", "T", true},           // everything explored, nothing found
      {"E<> deadlock", "T", false},        // no LU extrapolation: explored afresh
      {"E<> P.g and n == 5", "F", false},  // and again, as the extrapolation changes back
      {"E<> P.s", "T", true},
      {"E<> P.s and x > 20", "T", false},  // a new clock constant
  };
  for (const int32_t reduction : {0, 1, 2}) {
    CheckerOptions options;
    options.reuse = 1;
    options.reduction = static_cast<Reduction>(reduction);
    base::Ref<ModelChecker> checker = new ModelChecker(model.system, options);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.property) + " reduction " + std::to_string(reduction));
      EXPECT_EQ(verdict(*checker, model.system, c.property), c.verdict);
      EXPECT_EQ(checker->getLastSearchCounts().reused, c.reused);
    }
  }
}

TEST(ReachabilitySearch, WithoutReuseEverySearchStartsAfresh) {
  Parsed model(ROUTES);
  base::Ref<ModelChecker> checker = new ModelChecker(model.system, CheckerOptions());
  EXPECT_EQ(verdict(*checker, model.system, "E<> P.m2"), "T");
  EXPECT_EQ(verdict(*checker, model.system, "E<> P.g"), "T");
  EXPECT_FALSE(checker->getLastSearchCounts().reused);
}

TEST(ReachabilitySearch, AClockComparedWithItself) {
  // Clock indices computed at run time can name the same clock on both sides: x - x is 0, so
  // the guard or property holds in the whole zone or nowhere.
  Parsed model("clock c[2]; int[0,1] a; int[0,1] b;\n"
               "process P() { state s, t, u; init s;\n"
               "  trans s -> t { guard c[a] - c[b] < 1; }, s -> u { guard c[a] - c[b] > 0; }; }\n"
               "system P;");
  base::Ref<ModelChecker> checker = new ModelChecker(model.system, CheckerOptions());
  struct Case {
    const char* property;
    const char* verdict;
  };
  const Case cases[] = {
      {"E<> P.t", "T"},
      {"E<> P.u", "F"},
      {"E<> c[a] - c[b] > 0", "F"},
      {"A[] c[a] - c[b] <= 0", "T"},
      {"E<> c[0] > c[0]", "F"},
      {"A[] c[1] >= c[1]", "T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    EXPECT_EQ(verdict(*checker, model.system, c.property), c.verdict);
  }
}

TEST(ReachabilitySearch, AClockBoundedByAnIntegerExpressionIsExtrapolated) {
  // h is never reset and is compared with n + 1 only; g goes round a loop that widens h - g by
  // two time units each time. Once h exceeds the largest value of n + 1 every zone of the loop
  // is covered, so the search ends after a handful of states in every extrapolation; with h's
  // constant taken from the whole integer domain it went round the loop a million times.
  Parsed model("clock g, h; int[0,3] n;\n"
               "process S() { state a, b; init a; trans a -> b { guard h >= n + 1; }; }\n"
               "process T() { state c, d { g < 2 }; init d;\n"
               "  trans c -> d { }, d -> c { assign g = 0; }; }\n"
               "system S, T;");
  for (int32_t extrapolation : {0, 1, 2, 3}) {  // automatic, difference, local, LU
    SCOPED_TRACE(extrapolation);
    CheckerOptions options;
    options.extrapolation = static_cast<Extrapolation>(extrapolation);
    base::Ref<ModelChecker> checker = new ModelChecker(model.system, options);
    EXPECT_EQ(verdict(*checker, model.system, "E<> S.b && h < 0", nullptr, 1000), "F");
    EXPECT_EQ(verdict(*checker, model.system, "E<> S.b && T.c && h > 1000", nullptr, 1000), "T");
  }
}

// Two processes that each count to three in any interleaving.
const char* const INTERLEAVED = "int a, b;\n"
                                "process A() { state s; init s; trans s -> s { guard a < 3; "
                                "assign a = a + 1; }; }\n"
                                "process B() { state s; init s; trans s -> s { guard b < 3; "
                                "assign b = b + 1; }; }\n"
                                "system A, B;";

// The edges of a trace, as process and number pairs.
std::string edgesOf(Trace& trace) {
  std::string text;
  for (trace.reset(); !trace.atEnd(); trace.advance()) {
    for (uint32_t k = 0; trace.current()[k] != nullptr; ++k) {
      text += std::to_string(trace.current()[k]->process) + ":" +
              std::to_string(trace.current()[k]->number) + " ";
    }
  }
  return text;
}

TEST(ReachabilitySearch, RandomOrderRepeatsFromItsSeed) {
  Parsed model(INTERLEAVED);
  CheckerOptions options;
  options.order = SearchOrder::RANDOM_DEPTH_FIRST;
  options.trace = TraceKind::SOME;
  std::vector<std::string> traces;
  for (const uint32_t seed : {7u, 7u, 8u, 9u, 10u, 11u}) {
    options.seed = seed;
    base::Ref<ModelChecker> checker = new ModelChecker(model.system, options);
    base::Ref<Trace> trace;
    EXPECT_EQ(verdict(*checker, model.system, "E<> a == 3 and b == 3", &trace), "T");
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->length(), 6);
    traces.push_back(edgesOf(*trace));
  }
  EXPECT_EQ(traces[0], traces[1]);
  // Some seed among the others leads elsewhere: the order is not fixed.
  bool differs = false;
  for (size_t k = 2; k < traces.size(); ++k) differs = differs || traces[k] != traces[0];
  EXPECT_TRUE(differs);
}

TEST(ReachabilitySearch, AFailedJobLeavesTheCheckerReady) {
  Parsed model(ROUTES);
  CheckerOptions options;
  options.reuse = 1;
  options.progress = 1;
  base::Ref<ModelChecker> checker = new ModelChecker(model.system, options);
  EXPECT_EQ(verdict(*checker, model.system, "E<> P.m1"), "T");
  base::Ref<TestJob> failing = new TestJob(model.system, "E<> P.g and n == 5");
  failing->failInProgress = true;
  EXPECT_THROW(checker->check(*failing), std::runtime_error);
  EXPECT_EQ(verdict(*checker, model.system, "E<> P.g"), "T");
  EXPECT_FALSE(checker->getLastSearchCounts().reused);
}

}  // namespace
}  // namespace verifier

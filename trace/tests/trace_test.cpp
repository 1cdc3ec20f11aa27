// Walking traces and joining them.
#include "trace/trace.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/edge_array_table.h"
#include "trace/tests/trace_helpers.h"

namespace verifier {
namespace {

using test::edgeList;
using test::walk;

// A trace of the stand-in arrays with these numbers.
TraceRef traceOf(const std::vector<int>& numbers) {
  // An empty list gives a NullTrace, so the join cases also cover that class and not just an
  // MTSTrace without elements.
  if (numbers.empty()) return new NullTrace;
  auto* trace = new MTSTrace;
  // prepend() puts each array in front, so the numbers go in backwards: {3, 1, 4} is added as 4,
  // 1, 3 and walks as 3, 1, 4.
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) trace->prepend(edgeList(*it));
  trace->reset();
  return trace;
}

TEST(Trace, NullTraceIsAlwaysAtItsEndOnTheSharedEmptyArray) {
  NullTrace trace;
  trace.reset();
  trace.advance();
  EXPECT_TRUE(trace.atEnd());
  EXPECT_EQ(trace.length(), 0);
  // Compares addresses, since the empty array must be the one shared instance and not merely an
  // equal one.
  EXPECT_EQ(trace.current().get(), model::emptyEdgeArray().get());
}

TEST(Trace, WalkStopsAtTheEndAndResetStartsAgain) {
  TraceRef single = traceOf({3, 1, 4});
  // Both parts are non-empty, so this is a ConcatTrace, and the loop holds it to the same walking
  // rules as the plain MTSTrace.
  TraceRef joined = joinTraces(traceOf({3, 1}), traceOf({4}));
  for (Trace* trace : {single.get(), joined.get()}) {
    EXPECT_EQ(walk(*trace), (std::vector<int>{3, 1, 4}));
    trace->advance();  // already past the end: stays there
    EXPECT_TRUE(trace->atEnd());
    EXPECT_EQ(walk(*trace), (std::vector<int>{3, 1, 4}));
  }
}

TEST(JoinTraces, EmptyPartsAreDroppedAndTheRestConcatenated) {
  struct Case {
    std::vector<int> first;
    std::vector<int> second;
    bool isFirst;   // the join is the first trace itself
    bool isSecond;  // the join is the second trace itself
  };
  // The first row joins two empty traces, where the result must be the second one and not the
  // first, although both have length 0.
  const Case cases[] = {
      {{}, {}, false, true},     {{1, 2, 3}, {}, true, false},
      {{}, {4, 5}, false, true}, {{1, 2, 3}, {4, 5}, false, false},
      {{7}, {8}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first.size() << " + " << c.second.size());
    TraceRef first = traceOf(c.first);
    TraceRef second = traceOf(c.second);
    TraceRef joined = joinTraces(first, second);
    // These two checks are about identity: a join with an empty part must hand back the other
    // trace object itself, not a new one.
    EXPECT_EQ(joined == first, c.isFirst);
    EXPECT_EQ(joined == second, c.isSecond);
    std::vector<int> expected = c.first;
    expected.insert(expected.end(), c.second.begin(), c.second.end());
    EXPECT_EQ(joined->length(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(walk(*joined), expected);
  }
}

}  // namespace
}  // namespace verifier

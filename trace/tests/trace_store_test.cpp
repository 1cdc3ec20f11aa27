// Building traces from the parent links of a memory trace store.
#include "trace/trace_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/errors.h"
#include "trace/tests/trace_helpers.h"

namespace verifier {
namespace {

using test::edgeList;
using test::walk;

bool isNullTrace(const TraceRef& trace) { return dynamic_cast<NullTrace*>(trace.get()) != nullptr; }

// Two search trees in one store (a reused exploration can hold several roots):
//   0 (root) -1-> 1 -2-> 2 -4-> 4      5 (root) -5-> 6
//            -3-> 3
// The number on an arrow is the stand-in edge array of the entry it leads to.
class TraceStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    EXPECT_EQ(store.add(model::ConstEdgeArray(), NO_TRACE), 0);
    EXPECT_EQ(store.add(edgeList(1), 0), 1);
    EXPECT_EQ(store.add(edgeList(2), 1), 2);
    EXPECT_EQ(store.add(edgeList(3), 0), 3);
    EXPECT_EQ(store.add(edgeList(4), 2), 4);
    EXPECT_EQ(store.add(model::ConstEdgeArray(), NO_TRACE), 5);
    EXPECT_EQ(store.add(edgeList(5), 5), 6);
  }

  MemoryTraceStore store;
};

TEST_F(TraceStoreTest, TraceFromRootFollowsTheParentsOfItsOwnTree) {
  struct Case {
    int32_t to;
    bool nullTrace;
    std::vector<int> edges;
  };
  const Case cases[] = {
      {NO_TRACE, true, {}}, {7, true, {}},   {100, true, {}},       {0, false, {}},
      {5, false, {}},  // a root: empty, but no NullTrace
      {1, false, {1}},      {3, false, {3}}, {4, false, {1, 2, 4}}, {6, false, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    TraceRef trace = store.createTraceFromRoot(c.to);
    EXPECT_EQ(isNullTrace(trace), c.nullTrace);
    EXPECT_EQ(trace->length(), static_cast<int32_t>(c.edges.size()));
    EXPECT_EQ(walk(*trace), c.edges);
  }
}

TEST_F(TraceStoreTest, TraceBetweenEntriesHoldsTheStepsAfterTheAncestor) {
  struct Case {
    int32_t from;
    int32_t to;
    bool nullTrace;
    std::vector<int> edges;
  };
  const Case cases[] = {
      {2, 2, true, {}},         {0, 0, true, {}},      {4, NO_TRACE, true, {}},  // reachability
      {NO_TRACE, 4, true, {}},  {0, 7, true, {}},      {7, 4, true, {}},
      {0, 4, false, {1, 2, 4}}, {1, 4, false, {2, 4}}, {2, 4, false, {4}},
      {0, 3, false, {3}},       {5, 6, false, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    TraceRef trace = store.createTrace(c.from, c.to);
    EXPECT_EQ(isNullTrace(trace), c.nullTrace);
    EXPECT_EQ(walk(*trace), c.edges);
  }
}

TEST_F(TraceStoreTest, TraceFromANonAncestorIsAnInternalError) {
  struct Case {
    int32_t from;
    int32_t to;
  };
  const Case cases[] = {
      {3, 4},  // a sibling branch
      {4, 1},  // a descendant
      {5, 4},  // the root of another tree
      {0, 6},  // into another tree
      {1, 5},  // to a root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    try {
      store.createTrace(c.from, c.to);
      ADD_FAILURE() << "no error";
    } catch (const base::Bug& e) {
      EXPECT_STREQ(e.what(), "Invalid arguments in call to MemoryTraceStore::createTrace");
    }
  }
}

TEST_F(TraceStoreTest, RemovingTheLastEntryFreesItsIdentifier) {
  const int32_t id = store.add(edgeList(6), 4);
  store.removeLast(id);
  EXPECT_EQ(store.size(), 7);
  EXPECT_EQ(store.add(edgeList(7), 3), id);
  EXPECT_EQ(walk(*store.createTraceFromRoot(id)), (std::vector<int>{3, 7}));
}

// A chain long enough to span several of the store's blocks.
TEST(MemoryTraceStore, LongChainAcrossBlocksKeepsEveryEntry) {
  MemoryTraceStore store;
  int32_t last = store.add(model::ConstEdgeArray(), NO_TRACE);
  std::vector<int> expected;
  for (int k = 0; k < 10000; ++k) {
    last = store.add(edgeList(k % 16), last);
    expected.push_back(k % 16);
  }
  EXPECT_EQ(walk(*store.createTraceFromRoot(last)), expected);
  expected.erase(expected.begin(), expected.begin() + 4500);
  EXPECT_EQ(walk(*store.createTrace(4500, last)), expected);
}

}  // namespace
}  // namespace verifier

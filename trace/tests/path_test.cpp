// Path nodes: forward links and the release of a whole path.
#include "trace/path.h"

#include <gtest/gtest.h>

#include "trace/tests/trace_helpers.h"

namespace verifier {
namespace {

using test::edgeList;

TEST(Path, LinkForwardConnectsEveryNodeToItsSuccessor) {
  PathRef first = new Path(nullptr, edgeList(0), nullptr);
  PathRef second = new Path(first, edgeList(1), nullptr);
  PathRef third = new Path(second, edgeList(2), nullptr);
  EXPECT_EQ(linkForward(third.get()), first.get());
  EXPECT_EQ(first->next, second.get());
  EXPECT_EQ(second->next, third.get());
  EXPECT_EQ(third->next, nullptr);
  EXPECT_EQ(linkForward(first.get()), first.get());  // a one-node path
}

TEST(Path, AVeryLongPathIsReleasedWithoutDeepRecursion) {
  PathRef last;
  for (int k = 0; k < 1000000; ++k) last = new Path(last, edgeList(k % 16), nullptr);
  PathRef middle = last;
  for (int k = 0; k < 500000; ++k) middle = middle->predecessor;
  last = nullptr;  // frees the later half; the part `middle` holds stays intact
  int length = 0;
  for (Path* node = middle.get(); node != nullptr; node = node->predecessor.get()) ++length;
  EXPECT_EQ(length, 500000);
}

}  // namespace
}  // namespace verifier

#include "dbm/minimal_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dbm/dbm.h"
#include "dbm/tests/test_zone.h"

namespace {

using Graph = std::vector<std::pair<uint32_t, uint32_t>>;

// The graph's constraints as (i, j) pairs in row-major order; the bits start all set so that a
// bit the function forgets to clear shows.
Graph graphOf(const TestZone& z, bool stored, uint32_t& count) {
  const uint32_t dim = z.dim();
  std::vector<uint32_t> bits(dbmBitMatrixWords(dim), 0xffffffff);
  count = stored ? minimalStoredConstraints(z.data(), dim, bits.data())
                 : minimalConstraints(z.data(), dim, bits.data());
  Graph graph;
  for (uint32_t e = 0; e < dim * dim; ++e)
    if (base::testBit(bits.data(), e)) graph.emplace_back(e / dim, e % dim);
  return graph;
}

// The clock names of z without the reference clock, as TestZone's constructors take them.
std::vector<std::string> clocksOf(const TestZone& z) {
  return {z.clockNames().begin() + 1, z.clockNames().end()};
}

// The textbook closure of the graph's entries of z, starting from `start` (every other entry
// of the result comes from the closure).
TestZone closeGraph(const TestZone& z, const Graph& graph, std::vector<int32_t> start) {
  for (const auto& [i, j] : graph) start[i * z.dim() + j] = z.at(i, j);
  TestZone closed = TestZone::fromMatrix(std::move(start), clocksOf(z));
  naiveClose(closed.data(), closed.dim());
  return closed;
}

std::vector<int32_t> nothingKnown(uint32_t dim) {
  std::vector<int32_t> m(size_t{dim} * dim, DBM_INFINITY);
  for (uint32_t i = 0; i < dim; ++i) m[i * dim + i] = DBM_LE_ZERO;
  return m;
}

TEST(MinimalGraph, KeepsOneCycleAndTheUnimpliedBoundsOfEachClass) {
  struct Case {
    const char* zone;
    std::vector<std::string> clocks;
    Graph graph;
  };
  const Case cases[] = {
      // Classes {0} and {x, y}: the representative x carries the bounds, the class a cycle.
      {"x-y==0, x>=1, x<=3", {"x", "y"}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}},
      // x joins the class of 0; the representative 0 keeps its trivial bound on y.
      {"x==0, y<=2", {"x", "y"}, {{0, 1}, {0, 2}, {1, 0}, {2, 0}}},
      {"x<=5", {"x"}, {{0, 1}, {1, 0}}},
      {"true", {"x"}, {{0, 1}}},
      {"true", {}, {}},
      // x - y <= -1 follows from x <= 1 and y >= 2 with an equal bound, and is left out.
      {"x<=1, y>=2", {"x", "y"}, {{0, 1}, {0, 2}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    uint32_t count = 0;
    const Graph graph = graphOf(TestZone::parse(c.zone, c.clocks), false, count);
    EXPECT_EQ(graph, c.graph);
    EXPECT_EQ(count, graph.size());
  }
}

// On random zones the graph gives the zone back, none of its constraints can be dropped, and
// the stored form differs only by the trivial lower bounds that every zone has. In every other
// zone some clocks lose their upper bounds (delayed, then released or raised beyond every
// constant), as extrapolation leaves most clocks of a model.
TEST(MinimalGraph, ClosesToTheZoneWithoutARedundantConstraint) {
  std::mt19937 rng(11);
  for (uint32_t round = 0; round < 600; ++round) {
    const uint32_t dim = 2 + round % 6;
    TestZone z = TestZone::random(rng, dim, 6);
    if (round % 2 == 1) {
      if (rng() % 3 == 0) dbmDelay(z.data(), dim);
      for (uint32_t x = 1; x < dim; ++x) {
        if (rng() % 2 == 0) continue;
        int32_t* rowX = z.data() + x * dim;
        for (uint32_t j = 0; j < dim; ++j) rowX[j] = j == x ? DBM_LE_ZERO : DBM_INFINITY;
      }
      naiveClose(z.data(), dim);
    }
    SCOPED_TRACE(z.str());
    uint32_t count = 0, storedCount = 0;
    const Graph graph = graphOf(z, false, count);
    const Graph stored = graphOf(z, true, storedCount);
    ASSERT_EQ(count, graph.size());
    ASSERT_EQ(storedCount, stored.size());

    EXPECT_EQ(closeGraph(z, graph, nothingKnown(dim)), z);
    for (size_t drop = 0; drop < graph.size(); ++drop) {
      Graph fewer = graph;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(drop));
      EXPECT_FALSE(closeGraph(z, fewer, nothingKnown(dim)) == z)
          << "redundant: " << graph[drop].first << ", " << graph[drop].second;
    }

    EXPECT_EQ(closeGraph(z, stored, TestZone(clocksOf(z)).matrix()), z);
    for (const auto& [i, j] : graph) {
      const bool trivial = i == 0 && j != 0 && z.at(0, j) == DBM_LE_ZERO;
      EXPECT_EQ(std::count(stored.begin(), stored.end(), std::make_pair(i, j)), trivial ? 0 : 1);
    }
  }
}

}  // namespace

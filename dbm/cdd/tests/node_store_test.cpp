/*
 * Drives a node store for decision diagrams through sharing, reference counting, collection and
 * growth. findOrMake hands out node ids, while increment and decrement take and give back
 * references; a node that loses its last reference dies and releases its children. A dead node
 * stays usable until a collection takes it, so an increment or a fresh lookup can still bring it
 * back. Each test builds its own store, so no state passes between them.
 */
#include "dbm/cdd/node_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "dbm/cdd/operation_cache.h"

namespace {

using cdd::NodeStore;
using cdd::PoolStatistics;

constexpr uint32_t F = 0;  // the terminal, plain and complemented
constexpr uint32_t T = 1;
// Goes into the last pair of each node built here, so the final interval has no upper end.
constexpr uint32_t INF = 0x7ffffffe;

// A two-interval node: below-or-at `bound` goes to `low`, above it to `high`.
uint32_t split(NodeStore& store, uint32_t level, uint32_t low, uint32_t bound, uint32_t high) {
  // Pairs run child first, then the bound that closes its interval, with bounds ascending. The 2
  // passed on is the number of pairs, not of words.
  const uint32_t pairs[] = {low, bound, high, INF};
  return store.findOrMake(level, pairs, 2);
}

PoolStatistics statistics(const NodeStore& store, uint32_t width) {
  PoolStatistics s;
  EXPECT_TRUE(store.getPoolStatistics(width, s));
  return s;
}

TEST(NodeStore, EqualContentGivesTheSameNode) {
  NodeStore store(64);
  const uint32_t a = split(store, 3, F, 7, T);
  EXPECT_EQ(split(store, 3, F, 7, T), a);
  EXPECT_NE(split(store, 3, F, 9, T), a);  // another bound
  EXPECT_NE(split(store, 4, F, 7, T), a);  // another level
  EXPECT_EQ(a & 1, 0u);
  EXPECT_EQ(store.levelOf(a), 3u);
  EXPECT_EQ(store.widthOf(a), 2u);
  EXPECT_EQ(store.countOf(a), 0u);  // built uncounted, yet live
  EXPECT_FALSE(store.isDead(a));
}

TEST(NodeStore, DeathCascadesAndIncrementRevives) {
  NodeStore store(64);
  const uint32_t child = split(store, 2, F, 5, T);
  const uint32_t parent = split(store, 1, child, 3, F);
  EXPECT_EQ(store.countOf(child), 1u);  // counted by its parent
  store.increment(parent);
  // The 0 is a status, not the remaining count: a saturated node also answers 0, and a refused
  // release answers -4. Here the parent goes from 1 to 0 and dies, which takes the child from 1 to
  // 0 as well.
  EXPECT_EQ(store.decrement(parent), 0);
  EXPECT_TRUE(store.isDead(parent));
  EXPECT_TRUE(store.isDead(child));
  EXPECT_EQ(statistics(store, 2).dead, 2u);
  EXPECT_EQ(statistics(store, 2).live, 0u);

  store.increment(parent);  // a handle taking a dead result brings the whole diagram back
  EXPECT_FALSE(store.isDead(parent));
  EXPECT_FALSE(store.isDead(child));
  EXPECT_EQ(store.countOf(child), 1u);
  EXPECT_EQ(statistics(store, 2).live, 2u);

  EXPECT_EQ(store.decrement(parent), 0);
  EXPECT_EQ(split(store, 1, child, 3, F), parent);  // a lookup revives with count 0
  EXPECT_FALSE(store.isDead(child));
  EXPECT_EQ(store.countOf(parent), 0u);
}

TEST(NodeStore, ReleasingCountZeroFailsAndChangesNothing) {
  NodeStore store(64);
  const uint32_t a = split(store, 0, F, 1, T);
  EXPECT_EQ(store.decrement(a), -4);
  EXPECT_FALSE(store.isDead(a));
  EXPECT_EQ(store.countOf(a), 0u);
}

TEST(NodeStore, SaturatedCountNeverChanges) {
  NodeStore store(64);
  const uint32_t child = split(store, 2, F, 5, T);
  const uint32_t a = split(store, 1, child, 1, T);
  for (int k = 0; k < 1100; ++k) store.increment(a);
  EXPECT_EQ(store.countOf(a), cdd::COUNT_SATURATED);
  // These 2000 releases outnumber the 1100 increments, so a count that still moved would run down
  // to zero and a later release would be refused.
  for (int k = 0; k < 2000; ++k) EXPECT_EQ(store.decrement(a), 0);
  EXPECT_EQ(store.countOf(a), cdd::COUNT_SATURATED);
  EXPECT_FALSE(store.isDead(a));
  EXPECT_FALSE(store.isDead(child));
  EXPECT_EQ(store.countOf(T), cdd::COUNT_SATURATED);  // the terminal
}

TEST(NodeStore, CollectionReusesDeadNodesInsteadOfGrowing) {
  NodeStore store(64);
  cdd::OperationCache cache(97);
  // The store has to know the cache, because a collected node's storage is reused and an old entry
  // could then name a different node.
  store.setCache(&cache);
  const uint32_t kept = split(store, 0, F, 1, T);
  store.increment(kept);
  uint32_t lastDead = 0;
  for (uint32_t k = 0; k < 20000; ++k) {
    // Stored after the last of the other entries, at k = 9999, so nothing can overwrite it. The
    // remaining 10000 rounds then force collections that it must survive.
    if (k == 10000) cache.store(kept, kept, cdd::OP_AND, kept);
    const uint32_t a = split(store, 0, F, 3 + 2 * k, T);
    if (k < 10000) cache.store(kept, a, cdd::OP_AND, a);
    if (k == 9999) lastDead = a;
    store.increment(a);
    store.decrement(a);
  }
  const PoolStatistics s = statistics(store, 2);
  EXPECT_EQ(s.blocks, 1u);
  EXPECT_GT(s.collections, 1u);
  EXPECT_EQ(s.total, s.free + s.live + s.dead);
  EXPECT_EQ(s.live, 1u);
  EXPECT_FALSE(store.isDead(kept));
  EXPECT_EQ(split(store, 0, F, 1, T), kept);
  // The entry about the live node survives collections; the one about a collected node is gone.
  uint32_t result = 0;
  EXPECT_TRUE(cache.lookup(kept, kept, cdd::OP_AND, result));
  EXPECT_FALSE(cache.lookup(kept, lastDead, cdd::OP_AND, result));
}

TEST(NodeStore, TablesKeepEveryNodeFindableWhileDoubling) {
  NodeStore store(64);
  std::vector<uint32_t> nodes;
  for (uint32_t k = 0; k < 5000; ++k) {
    // Each node is held by an increment, so no collection can take it and the second pass must
    // find all 5000 ids again.
    nodes.push_back(split(store, 7, F, 2 * k, T));
    store.increment(nodes.back());
  }
  const uint64_t total = statistics(store, 2).total;
  for (uint32_t k = 0; k < 5000; ++k) ASSERT_EQ(split(store, 7, F, 2 * k, T), nodes[k]);
  EXPECT_EQ(statistics(store, 2).total, total);
}

TEST(NodeStore, VeryWideNodeSpansSeveralUnits) {
  NodeStore store(64);
  const uint32_t width = 20000;  // 40002 words: wider than one 64 KiB unit
  std::vector<uint32_t> pairs;
  for (uint32_t t = 0; t < width; ++t) {
    // Children alternate, so no two neighbouring intervals share one and could be merged.
    pairs.push_back(t % 2 == 0 ? F : T);
    pairs.push_back(t + 1 == width ? INF : 2 * t);
  }
  const uint32_t a = store.findOrMake(5, pairs.data(), width);
  const uint32_t b = store.findOrMake(5, pairs.data(), width);
  EXPECT_EQ(a, b);
  EXPECT_EQ(store.widthOf(a), width);
  const uint32_t* n = store.node(a);
  for (uint32_t k = 0; k < 2 * width; ++k) ASSERT_EQ(n[cdd::NODE_HEADER_WORDS + k], pairs[k]);
  const uint32_t small = split(store, 6, F, 1, T);  // other pools still work after it
  EXPECT_EQ(store.widthOf(small), 2u);
}

}  // namespace

#include "base/hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Words k[i] = i * 0x9e3779b1 + 7, the inputs of the expected values below. The expected values
// were computed by an independent implementation written from the algorithm's description.
std::vector<uint32_t> sampleWords(uint32_t n) {
  std::vector<uint32_t> k(n);
  for (uint32_t i = 0; i < n; ++i) k[i] = i * 0x9e3779b1u + 7u;
  return k;
}

TEST(HashWords, MatchesReferenceVectors) {
  struct Case {
    uint32_t n;
    uint32_t initial;
    uint32_t expected;
  };
  const Case cases[] = {
      {0, 0, 0x0},         {0, 0x12345678, 0x12345678},  // no words: initial unchanged
      {1, 0, 0x4200350d},  {1, 0x12345678, 0x310caa59},
      {2, 0, 0x68e45b46},  {2, 0x12345678, 0x3549f060},
      {3, 0, 0x05a5dfe7},  {3, 0x12345678, 0x61c25d36},
      {4, 0, 0xf0d7eb5b},  {4, 0x12345678, 0x092fdd9c},  // tail folded last triple first
      {8, 0, 0x52fd9f46},  {8, 0x12345678, 0x3bee72ae},
      {9, 0, 0xa15d1865},  {9, 0x12345678, 0xec11d648},  // one full block, no tail
      {10, 0, 0x171407b1}, {10, 0x12345678, 0xf53f14d8},
      {18, 0, 0x6ab237c4}, {18, 0x12345678, 0xb83ce47f},
      {20, 0, 0x7cbe8002}, {20, 0x12345678, 0xa291e49c},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " initial=" << c.initial);
    const std::vector<uint32_t> k = sampleWords(c.n);
    EXPECT_EQ(base::hashWords(k.data(), c.n, c.initial), c.expected);
  }
}

TEST(HashWords, ChainingThroughInitialDiffersFromOneRun) {
  // Callers hash a state piece by piece; the chained value must depend on every piece.
  const std::vector<uint32_t> k = sampleWords(6);
  const uint32_t first = base::hashWords(k.data(), 3, 0);
  const uint32_t chained = base::hashWords(k.data() + 3, 3, first);
  std::vector<uint32_t> changed = k;
  changed[1] ^= 1;
  EXPECT_NE(chained, base::hashWords(changed.data() + 3, 3, base::hashWords(changed.data(), 3, 0)));
}

TEST(QuickHashWords, EveryBitOfEveryWordReachesTheTopBits) {
  // The intern tables index with the top bits and key entries with the top 16: a word left out
  // of the loops or its tail, or a weak final mix, shows as flips that leave them unchanged.
  for (const uint32_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 100u}) {
    SCOPED_TRACE(testing::Message() << "n=" << n);
    std::vector<uint32_t> k = sampleWords(n);
    const uint32_t base = base::quickHashWords(k.data(), n);
    uint32_t sameTop = 0, flips = 0;
    for (uint32_t i = 0; i < n; ++i) {
      for (uint32_t bit = 0; bit < 32; ++bit) {
        k[i] ^= 1u << bit;
        const uint32_t h = base::quickHashWords(k.data(), n);
        k[i] ^= 1u << bit;
        ASSERT_NE(h, base) << "word " << i << " bit " << bit;
        sameTop += (h >> 16) == (base >> 16);
        ++flips;
      }
    }
    EXPECT_LE(sameTop, flips / 100 + 1);
  }
}

TEST(QuickHashWords, LengthMatters) {
  // Zero words hash differently by count: a zone and a vector of zeros of another length.
  const std::vector<uint32_t> zeros(8, 0);
  EXPECT_NE(base::quickHashWords(zeros.data(), 4), base::quickHashWords(zeros.data(), 8));
  EXPECT_NE(base::quickHashWords(zeros.data(), 0), base::quickHashWords(zeros.data(), 1));
}

struct Node {
  Node* link = nullptr;
  uint32_t hash = 0;
  Node* previous = nullptr;
  uint32_t bucket = 0;
};

std::vector<Node*> chainOf(Node* head) {
  std::vector<Node*> out;
  for (; head != nullptr; head = head->link) out.push_back(head);
  return out;
}

TEST(GrowChained, SplitsEachChainByTheNextHashBitInReverseOrder) {
  // Four buckets (mask 3); bucket 1 holds hashes 1, 5, 9, 13 in that chain order.
  std::vector<Node> nodes(4);
  const uint32_t hashes[] = {1, 5, 9, 13};
  std::vector<Node*> buckets(4, nullptr);
  for (int i = 3; i >= 0; --i) {
    nodes[i].hash = hashes[i];
    nodes[i].link = buckets[1];
    buckets[1] = &nodes[i];
  }
  uint32_t mask = 3;
  base::growChained(
      buckets, mask, [](Node* n) -> Node*& { return n->link; }, [](Node* n) { return n->hash; });
  ASSERT_EQ(mask, 7u);
  ASSERT_EQ(buckets.size(), 8u);
  // Bit 4 clear: 1 and 9 stay in bucket 1, reversed; bit 4 set: 5 and 13 go to bucket 5.
  EXPECT_EQ(chainOf(buckets[1]), (std::vector<Node*>{&nodes[2], &nodes[0]}));
  EXPECT_EQ(chainOf(buckets[5]), (std::vector<Node*>{&nodes[3], &nodes[1]}));
  for (uint32_t b : {0u, 2u, 3u, 4u, 6u, 7u}) EXPECT_EQ(buckets[b], nullptr);
}

TEST(GrowChained, EveryEntryStaysFindableAndBackLinksAreExact) {
  std::vector<Node> nodes(1000);
  std::vector<Node*> buckets(16, nullptr);
  uint32_t mask = 15;
  uint32_t seed = 12345;
  for (Node& n : nodes) {
    seed = seed * 1103515245u + 12345u;
    n.hash = seed;
    Node*& head = buckets[n.hash & mask];
    n.link = head;
    head = &n;
  }
  for (int round = 0; round < 4; ++round) {
    base::growChainedDoubly(
        buckets, mask, [](Node* n) -> Node*& { return n->link; }, [](Node* n) { return n->hash; },
        [](Node* n, Node* previous, uint32_t bucket) {
          n->previous = previous;
          n->bucket = bucket;
        });
  }
  ASSERT_EQ(mask, 255u);
  size_t seen = 0;
  for (uint32_t b = 0; b <= mask; ++b) {
    Node* previous = nullptr;
    for (Node* n = buckets[b]; n != nullptr; n = n->link) {
      EXPECT_EQ(n->hash & mask, b);
      EXPECT_EQ(n->previous, previous);
      EXPECT_EQ(n->bucket, b);
      previous = n;
      ++seen;
    }
  }
  EXPECT_EQ(seen, nodes.size());
}

TEST(GrowChained, WorksWithIndexReferences) {
  // Stored data links nodes by 32-bit index; 0 ends a chain, so real nodes start at 1.
  std::vector<uint32_t> link(5, 0), hash = {0, 2, 6, 4, 3};
  std::vector<uint32_t> buckets(2, 0);
  uint32_t mask = 1;
  for (uint32_t n = 1; n < 5; ++n) {
    link[n] = buckets[hash[n] & mask];
    buckets[hash[n] & mask] = n;
  }
  base::growChained(
      buckets, mask, [&](uint32_t n) -> uint32_t& { return link[n]; },
      [&](uint32_t n) { return hash[n]; });
  for (uint32_t b = 0; b <= mask; ++b) {
    for (uint32_t n = buckets[b]; n != 0; n = link[n]) EXPECT_EQ(hash[n] & mask, b);
  }
  EXPECT_EQ(buckets[0], 3u);  // hash 4
  EXPECT_EQ(buckets[3], 4u);  // hash 3
}

}  // namespace

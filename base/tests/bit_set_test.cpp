#include "base/bit_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BitSet, WordsCoverEveryBitWithoutOverflow) {
  struct Case {
    uint64_t bits;
    uint32_t words;
  };
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {32, 1},
      {33, 2},
      {255 * 255, 2033},
      {uint64_t{UINT32_MAX}, 134217728},  // a 32-bit count plus 31 must not wrap
  };
  for (const Case& c : cases) EXPECT_EQ(base::bitSetWords(c.bits), c.words) << c.bits;
}

// Setting, clearing and testing one bit touch that bit only, at the edges of words too.
TEST(BitSet, EachOperationTouchesOneBit) {
  for (uint32_t k : {0u, 1u, 31u, 32u, 63u, 64u, 95u}) {
    SCOPED_TRACE(k);
    std::vector<uint32_t> set(3, 0);
    EXPECT_TRUE(base::testAndSetBit(set.data(), k));
    EXPECT_FALSE(base::testAndSetBit(set.data(), k));
    for (uint32_t other = 0; other < 96; ++other)
      EXPECT_EQ(base::testBit(set.data(), other), other == k) << other;

    std::vector<uint32_t> full(3, 0xffffffff);
    base::clearBit(full.data(), k);
    for (uint32_t other = 0; other < 96; ++other)
      EXPECT_EQ(base::testBit(full.data(), other), other != k) << other;
    base::setBit(full.data(), k);
    EXPECT_EQ(full, std::vector<uint32_t>(3, 0xffffffff));
  }
}

}  // namespace

/*
 * Tests the size-text parser, the limit check, and the charging done by the allocator, the
 * budgeted deque and the zeroed array. The charged total is shared state that may not start at
 * zero, so tests record it first and compare differences. Inner scopes end each structure's life
 * before the total is compared with the recorded one.
 */
#include "base/memory_budget.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "base/data_allocator.h"
#include "base/zeroed_array.h"

namespace {

TEST(MemorySize, ReadsNumbersWithBinarySuffixes) {
  struct Case {
    const char* text;
    bool valid;
    uint64_t bytes;
  };
  // 8388608 is 2^23 and T shifts by 40, so 8388608T gives exactly 2^63, the largest value accepted
  // here. Zero is refused with or without a suffix.
  const Case cases[] = {
      {"1048576", true, 1048576},
      {"512M", true, 512ull << 20},
      {"2G", true, 2ull << 30},
      {"2g", true, 2ull << 30},
      {"64K", true, 64ull << 10},
      {"1T", true, 1ull << 40},
      {"3GiB", true, 3ull << 30},
      {"100B", true, 100},
      {"8388608T", true, 1ull << 63},
      {"8388609T", false, 0},  // past 2^63
      {"99999999999999999999", false, 0},
      {"0", false, 0},
      {"0M", false, 0},
      {"", false, 0},
      {"M", false, 0},
      {"-1G", false, 0},
      {" 1G", false, 0},
      {"1G ", false, 0},
      {"1.5G", false, 0},
      {"1X", false, 0},
      {"1iB", false, 0},
      {"1GG", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint64_t bytes = 0;
    EXPECT_EQ(base::parseMemorySize(c.text, bytes), c.valid);
    // On refused text the value left in bytes is not checked, so callers cannot rely on it from
    // this test.
    if (c.valid) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

// Restores the limit a test changed.
class MemoryBudget : public ::testing::Test {
protected:
  void TearDown() override { base::setMemoryLimit(0); }
};

TEST_F(MemoryBudget, DefaultIsFourFifthsOfPhysicalMemory) {
  // Without this first change, a call with 0 that did nothing could still pass.
  base::setMemoryLimit(12345);
  base::setMemoryLimit(0);
  // The order matters for an exact match: 9 / 5 * 4 is 4, while 9 * 4 / 5 is 7.
  EXPECT_EQ(base::getMemoryLimit(), base::physicalMemory() / 5 * 4);
}

TEST_F(MemoryBudget, CheckThrowsOnlyPastTheLimit) {
  const uint64_t before = base::getMemoryCharged();
  base::setMemoryLimit(before + 1000);
  base::chargeMemory(1000);
  EXPECT_NO_THROW(base::checkMemoryBudget());  // at the limit is still within it
  // This charge must go through although the total passes the limit by one; the throw is expected
  // from the check.
  base::chargeMemory(1);
  EXPECT_THROW(base::checkMemoryBudget(), std::bad_alloc);
  base::releaseMemory(1001);
  EXPECT_EQ(base::getMemoryCharged(), before);
  EXPECT_NO_THROW(base::checkMemoryBudget());
}

// Every structure that charges gives back exactly what it charged, also after it grew.
TEST_F(MemoryBudget, StructuresReleaseWhatTheyCharge) {
  const uint64_t before = base::getMemoryCharged();
  {
    base::DataAllocator allocator;
    EXPECT_EQ(base::getMemoryCharged(), before);  // nothing touched yet
    allocator.allocate(10);
    const uint64_t slice = base::getMemoryCharged() - before;
    EXPECT_GT(slice, 0u);
    EXPECT_LT(slice, uint64_t{base::DataAllocator::POOL_WORDS} * 4);  // a slice, not the pool
    // After these requests every pool counts in full, including the first, which was charged only
    // a slice before.
    for (int i = 0; i < 3; ++i) allocator.allocate(base::DataAllocator::POOL_WORDS);
    EXPECT_EQ(base::getMemoryCharged() - before,
              uint64_t{allocator.getPoolCount()} * base::DataAllocator::POOL_WORDS * 4);
    allocator.reset();
    EXPECT_EQ(base::getMemoryCharged() - before, uint64_t{base::DataAllocator::POOL_WORDS} * 4);
  }
  EXPECT_EQ(base::getMemoryCharged(), before);
  {
    std::deque<int, base::BudgetAllocator<int>> items;
    for (int i = 0; i < 100000; ++i) items.push_back(i);
    EXPECT_GE(base::getMemoryCharged() - before, 100000 * sizeof(int));
    while (items.size() > 10) items.pop_front();
  }
  EXPECT_EQ(base::getMemoryCharged(), before);
  {
    base::ZeroedArray<uint32_t> buckets(1 << 16);
    EXPECT_EQ(base::getMemoryCharged() - before, (1u << 16) * sizeof(uint32_t));
    bool allZero = true;
    for (uint32_t b : buckets) allZero = allZero && b == 0;
    EXPECT_TRUE(allZero);
    buckets[7] = 5;
    base::ZeroedArray<uint32_t> grown(1 << 17);
    // After the swap, grown holds the 2^16 array with the 5 and buckets the 2^17 one.
    grown.swap(buckets);
    EXPECT_EQ(grown[7], 5u);
    base::ZeroedArray<uint32_t> moved(std::move(grown));
    EXPECT_EQ(moved[7], 5u);
    // 65536 + 131072 = 3 * 65536 elements. The move adds no charge, and the emptied array releases
    // nothing when destroyed.
    EXPECT_EQ(base::getMemoryCharged() - before, (3u << 16) * sizeof(uint32_t));
  }
  EXPECT_EQ(base::getMemoryCharged(), before);
}

}  // namespace

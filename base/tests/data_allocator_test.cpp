#include "base/data_allocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using base::DataAllocator;

TEST(DataAllocator, ZeroWordsIsNullAndFreeingZeroDoesNothing) {
  DataAllocator alloc;
  EXPECT_EQ(alloc.allocate(0), nullptr);
  uint32_t* p = alloc.allocate(2);
  alloc.deallocate(p, 0);
  EXPECT_NE(alloc.allocate(2), p);  // p was not returned
}

TEST(DataAllocator, FreeingTheMostRecentBlockMovesTheAllocationPointBack) {
  DataAllocator alloc;
  uint32_t* a = alloc.allocate(3);
  alloc.deallocate(a, 3);
  EXPECT_EQ(alloc.allocate(3), a);
  // Also for a different size: the words are simply handed out again.
  alloc.deallocate(a, 3);
  EXPECT_EQ(alloc.allocate(5), a);
}

TEST(DataAllocator, FreedBlocksAreReusedOnlyForTheSameSizeLastInFirstOut) {
  DataAllocator alloc;
  uint32_t* a = alloc.allocate(4);
  uint32_t* b = alloc.allocate(4);
  uint32_t* guard = alloc.allocate(1);  // keeps a and b away from the allocation point
  alloc.deallocate(a, 4);
  alloc.deallocate(b, 4);
  uint32_t* other = alloc.allocate(3);
  EXPECT_NE(other, a);
  EXPECT_NE(other, b);
  EXPECT_EQ(alloc.allocate(4), b);
  EXPECT_EQ(alloc.allocate(4), a);
  EXPECT_GT(alloc.allocate(4), guard);
}

TEST(DataAllocator, FreeListsGrowForLargeSizes) {
  DataAllocator alloc;
  uint32_t* big = alloc.allocate(1000);
  alloc.allocate(1);
  alloc.deallocate(big, 1000);
  EXPECT_GE(alloc.getFreeListCount(), 1008u);
  EXPECT_EQ(alloc.allocate(1000), big);
}

TEST(DataAllocator, PoolTailIsRecycledBySizeBeforeANewPool) {
  DataAllocator alloc;
  uint32_t* first = alloc.allocate(DataAllocator::POOL_WORDS - 10);
  uint32_t* tail = first + DataAllocator::POOL_WORDS - 10;
  uint32_t* second = alloc.allocate(11);  // does not fit in the 10 words left
  EXPECT_EQ(alloc.getPoolCount(), 2u);
  EXPECT_NE(second, tail);
  EXPECT_EQ(alloc.allocate(10), tail);  // the old tail, from free list 10
  // Blocks of both pools map to handles and back.
  EXPECT_EQ(alloc.pointerOf(alloc.handleOf(tail)), tail);
  EXPECT_EQ(alloc.pointerOf(alloc.handleOf(second)), second);
  EXPECT_EQ(alloc.pointerOf(alloc.handleOf(first)), first);
}

TEST(DataAllocator, BytesInUseCountFreshWordsAcrossPools) {
  DataAllocator alloc;
  EXPECT_EQ(alloc.bytesInUse(), 0u);
  uint32_t* block = alloc.allocate(5);
  alloc.allocate(1);
  EXPECT_EQ(alloc.bytesInUse(), 6u * 4);
  alloc.deallocate(block, 5);  // on a free list: still counted
  EXPECT_EQ(alloc.bytesInUse(), 6u * 4);
  alloc.allocate(5);  // reused, not fresh
  EXPECT_EQ(alloc.bytesInUse(), 6u * 4);
  alloc.allocate(DataAllocator::POOL_WORDS);  // opens a second pool; the first one's tail stays
  EXPECT_EQ(alloc.bytesInUse(), 2ull * DataAllocator::POOL_WORDS * 4);
  alloc.reset();
  EXPECT_EQ(alloc.bytesInUse(), 0u);
}

TEST(DataAllocator, ResetKeepsOnlyTheNewestPoolAndForgetsFreeBlocks) {
  DataAllocator alloc;
  alloc.allocate(DataAllocator::POOL_WORDS);
  uint32_t* inSecond = alloc.allocate(7);
  uint32_t* other = alloc.allocate(7);
  alloc.allocate(1);
  alloc.deallocate(other, 7);
  alloc.reset();
  EXPECT_EQ(alloc.getPoolCount(), 1u);
  EXPECT_EQ(alloc.allocate(7), inSecond);  // from the start of the kept pool, not the free list
  EXPECT_EQ(alloc.allocate(7), other);
}

TEST(DataAllocator, RequestLargerThanAPoolIsRefusedWithoutDamage) {
  DataAllocator alloc;
  uint32_t* a = alloc.allocate(8);
  EXPECT_THROW(alloc.allocate(DataAllocator::POOL_WORDS + 1), std::bad_alloc);
  EXPECT_EQ(alloc.getPoolCount(), 1u);
  uint32_t* b = alloc.allocate(8);
  EXPECT_EQ(b, a + 8);
}

TEST(DataAllocator, AdaptersForwardToTheAllocator) {
  DataAllocator alloc;
  uint32_t* p = base::allocateWords(6, &alloc);
  base::deallocateWords(p, 6, &alloc);
  EXPECT_EQ(base::allocateWords(6, &alloc), p);
}

}  // namespace

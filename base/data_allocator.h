#pragma once
// A word-granular pool allocator for the millions of small blocks of state storage. Memory
// comes in pools of POOL_WORDS words and goes back to the system only on reset and
// destruction; a freed block is reused only by a request of exactly its size, and freeing the
// most recent block just moves the allocation point back.
//
// Pool memory is charged to the memory budget as the allocation point reaches it, one slice of
// CHARGE_WORDS at a time (untouched pool memory costs nothing under overcommit), and released
// when the pool goes back to the system.
//
// Every block also has a 32-bit handle (pool index and word offset) so that stored data can
// link blocks in one word on a 64-bit machine; free blocks are chained through such handles in
// their first word. Handles cap one allocator at MAX_POOLS pools (about 16 GiB of words).

#include <cstdint>
#include <new>
#include <vector>

namespace base {

// Thrown for a request that no pool can hold; the server reports it as out of memory.
class BlockTooLarge : public std::bad_alloc {
public:
  const char* what() const noexcept override { return "Requested block exceeds the pool size"; }
};

class DataAllocator {
public:
  static constexpr uint32_t POOL_WORDS = 4194304;  // 16 MiB of words per pool
  static constexpr uint32_t OFFSET_BITS = 22;      // POOL_WORDS == 1 << OFFSET_BITS
  static constexpr uint32_t MAX_POOLS = 1023;      // keeps NULL_HANDLE distinct
  static constexpr uint32_t NULL_HANDLE = 0xffffffffu;
  static constexpr uint32_t INITIAL_FREE_LISTS = 145;  // sizes 1..144 without growth

  DataAllocator();
  ~DataAllocator();
  DataAllocator(const DataAllocator&) = delete;
  DataAllocator& operator=(const DataAllocator&) = delete;

  // n uninitialised words, or null when n is 0. O(1) unless a new pool is needed. Throws
  // std::bad_alloc when memory is exhausted (the allocator is then unchanged but for the old
  // pool's tail, which sits on its free list) and BlockTooLarge when n > POOL_WORDS.
  uint32_t* allocate(uint32_t n);

  // Returns a block of n words obtained from this allocator; nothing happens when n is 0.
  void deallocate(uint32_t* p, uint32_t n);

  // Forgets every block: keeps only the most recent pool and empties the free lists.
  void reset();

  // The handle of a block of this allocator, and back. handleOf looks the pool up from the most
  // recent one backwards, so blocks of the current pool map in O(1).
  uint32_t handleOf(const uint32_t* p) const;
  uint32_t* pointerOf(uint32_t handle) const {
    return pools[handle >> OFFSET_BITS] + (handle & (POOL_WORDS - 1));
  }

  // The bytes of pool memory handed out so far, blocks on the free lists included: the position
  // of the next fresh block. For memory figures and budgets.
  uint64_t bytesInUse() const {
    if (pools.empty()) return 0;
    const uint64_t words = (pools.size() - 1) * uint64_t{POOL_WORDS} + (next - pools.back());
    return words * sizeof(uint32_t);
  }

  uint32_t getPoolCount() const { return static_cast<uint32_t>(pools.size()); }
  uint32_t getFreeListCount() const { return static_cast<uint32_t>(freeLists.size()); }

private:
  static constexpr uint32_t CHARGE_WORDS = 262144;  // 1 MiB

  void pushFree(uint32_t* p, uint32_t n);
  void openPool();
  // Charges the current pool up to at least `needed` (within it), a slice at a time.
  void chargeUpTo(const uint32_t* needed);

  std::vector<uint32_t> freeLists;  // head handle per block size; entry 0 unused
  std::vector<uint32_t*> pools;     // in the order obtained; the last one is current
  uint32_t* next = nullptr;         // next free word of the current pool
  uint32_t* end = nullptr;          // one past the current pool's last charged word
  uint32_t* poolEnd = nullptr;      // one past the current pool's last word
  uint64_t charged = 0;             // bytes charged to the memory budget
};

// Plain function adapters for code that takes allocation callbacks with a context pointer
// (the compact zone writer); `allocator` is a DataAllocator.
uint32_t* allocateWords(uint32_t n, void* allocator);
void deallocateWords(uint32_t* p, uint32_t n, void* allocator);

}  // namespace base

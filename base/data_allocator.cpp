#include "base/data_allocator.h"

#include <algorithm>
#include <cassert>
#include <sys/mman.h>

#include <cstdlib>

#include "base/memory_budget.h"

namespace base {

namespace {

constexpr size_t POOL_BYTES = size_t{DataAllocator::POOL_WORDS} * sizeof(uint32_t);

// Pools are mapped straight from the system rather than taken from malloc: their pages stay
// untouched (and uncommitted) until the allocation point reaches them, however the C library
// tunes its own thresholds, and a search that creates several storages and uses little of each
// pays nothing for the rest (malloc under the address sanitizer writes shadow memory for the
// whole pool at once).
uint32_t* mapPool() {
  void* pages = mmap(nullptr, POOL_BYTES, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return pages == MAP_FAILED ? nullptr : static_cast<uint32_t*>(pages);
}

void unmapPool(uint32_t* pool) { munmap(pool, POOL_BYTES); }

}  // namespace

DataAllocator::DataAllocator() : freeLists(INITIAL_FREE_LISTS, NULL_HANDLE) { openPool(); }

DataAllocator::~DataAllocator() {
  for (uint32_t* pool : pools) unmapPool(pool);
  releaseMemory(charged);
}

void DataAllocator::openPool() {
  if (pools.size() >= MAX_POOLS) throw std::bad_alloc();
  pools.reserve(pools.size() + 1);  // so that the push below cannot fail after the mapping
  uint32_t* pool = mapPool();
  if (pool == nullptr) throw std::bad_alloc();
  pools.push_back(pool);
  next = pool;
  end = pool;
  poolEnd = pool + POOL_WORDS;
}

void DataAllocator::chargeUpTo(const uint32_t* needed) {
  const auto words = static_cast<uint32_t>(needed - end);
  const uint32_t slices = (words + CHARGE_WORDS - 1) / CHARGE_WORDS;
  const uint32_t added =
      std::min<uint32_t>(slices * CHARGE_WORDS, static_cast<uint32_t>(poolEnd - end));
  chargeMemory(uint64_t{added} * sizeof(uint32_t));
  charged += uint64_t{added} * sizeof(uint32_t);
  end += added;
}

uint32_t* DataAllocator::allocate(uint32_t n) {
  if (n == 0) return nullptr;
  if (n < freeLists.size() && freeLists[n] != NULL_HANDLE) {
    uint32_t* block = pointerOf(freeLists[n]);
    freeLists[n] = block[0];
    return block;
  }
  if (n <= static_cast<uint32_t>(end - next)) {
    uint32_t* block = next;
    next += n;
    return block;
  }
  if (n > POOL_WORDS) throw BlockTooLarge();
  if (n > static_cast<uint32_t>(poolEnd - next)) {
    // The rest of the current pool is too short: recycle it by size, then start a new pool.
    if (end < poolEnd) chargeUpTo(poolEnd);
    const auto rest = static_cast<uint32_t>(end - next);
    if (rest > 0) {
      pushFree(next, rest);
      next = end;
    }
    openPool();
  }
  chargeUpTo(next + n);
  uint32_t* block = next;
  next += n;
  return block;
}

void DataAllocator::deallocate(uint32_t* p, uint32_t n) {
  if (n == 0) return;
  if (p + n == next) {
    next = p;
    return;
  }
  pushFree(p, n);
}

void DataAllocator::pushFree(uint32_t* p, uint32_t n) {
  if (n >= freeLists.size()) freeLists.resize(size_t{n} + 8, NULL_HANDLE);
  p[0] = freeLists[n];
  freeLists[n] = handleOf(p);
}

void DataAllocator::reset() {
  uint32_t* current = pools.back();
  for (size_t i = 0; i + 1 < pools.size(); ++i) unmapPool(pools[i]);
  // The current pool stays charged as far as it was; the others go back whole.
  const uint64_t kept = static_cast<uint64_t>(end - current) * sizeof(uint32_t);
  releaseMemory(charged - kept);
  charged = kept;
  pools.assign(1, current);
  for (uint32_t& head : freeLists) head = NULL_HANDLE;
  next = current;
}

uint32_t DataAllocator::handleOf(const uint32_t* p) const {
  const auto address = reinterpret_cast<uintptr_t>(p);
  for (size_t i = pools.size(); i-- > 0;) {
    const auto start = reinterpret_cast<uintptr_t>(pools[i]);
    if (address >= start && address < start + uintptr_t{POOL_WORDS} * sizeof(uint32_t)) {
      const auto offset = static_cast<uint32_t>((address - start) / sizeof(uint32_t));
      return static_cast<uint32_t>(i << OFFSET_BITS) | offset;
    }
  }
  assert(false && "block does not belong to this allocator");
  return NULL_HANDLE;
}

uint32_t* allocateWords(uint32_t n, void* allocator) {
  return static_cast<DataAllocator*>(allocator)->allocate(n);
}

void deallocateWords(uint32_t* p, uint32_t n, void* allocator) {
  static_cast<DataAllocator*>(allocator)->deallocate(p, n);
}

}  // namespace base

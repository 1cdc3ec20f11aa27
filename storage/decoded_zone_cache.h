#pragma once
// The decoded matrices of recently used stored zones, by handle, for the storages whose
// encoding takes a closure to decode (the minimal constraint graphs). A search meets the same
// few stored zones again and again: the zones of a discrete state are compared with each of its
// new successors, and many discrete states share one zone. A hit turns a decoding into a copy
// and an equality test into a comparison of words. Direct-mapped: a handle has one slot, and a
// fill evicts whatever held it.
//
// Every slot holds one dimension's matrices; a call with another dimension empties the cache
// first. The owner keeps it exact: it forgets a handle before the entry behind it is freed, and
// clears the cache with the storage. The slots grow with the number of distinct zones, up to
// about 2 MiB, and are charged to the memory budget.

#include <cstdint>
#include <vector>

#include "base/memory_budget.h"

namespace storage {

class DecodedZoneCache {
public:
  // The matrix of handle, or null when the cache does not hold it (or holds another dim).
  const int32_t* find(uint32_t handle, uint32_t dim) const {
    if (dim != cachedDim || slotCount == 0) return nullptr;
    const uint32_t slot = slotOf(handle);
    return handles[slot] == handle ? matrices.data() + size_t{slot} * dim * dim : nullptr;
  }

  // The slot for handle's matrix of dimension dim, which the caller fills at once (dim x dim
  // words); the cache holds handle from then on. distinctZones, the number of zones the
  // storage holds, lets the slots grow.
  int32_t* fill(uint32_t handle, uint32_t dim, uint32_t distinctZones);

  // Drops handle when the cache holds it.
  void forget(uint32_t handle) {
    if (slotCount != 0 && handles[slotOf(handle)] == handle) handles[slotOf(handle)] = 0;
  }

  // Drops every matrix and gives the slots back.
  void clear();

private:
  uint32_t slotOf(uint32_t handle) const { return (handle * 0x9e3779b1u) >> (32 - bits); }
  void resize(uint32_t dim, uint32_t slots);

  uint32_t cachedDim = 0;
  uint32_t slotCount = 0;
  uint32_t bits = 0;
  std::vector<uint32_t, base::BudgetAllocator<uint32_t>> handles;  // 0: empty slot
  std::vector<int32_t, base::BudgetAllocator<int32_t>> matrices;
};

}  // namespace storage

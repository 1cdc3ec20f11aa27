#pragma once
// The chained hash table under every storage: a power-of-two array of bucket slots holding
// WordRefs of entries whose first word links to the next entry of the chain. An entry lives in
// bucket hash & mask, and its stored key keeps at least the upper 16 bits of the hash; the
// table never shrinks below 65,536 buckets, so the bit that decides a move on growth is always
// one of those upper bits.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <type_traits>

#include "base/data_allocator.h"
#include "base/hash.h"
#include "base/zeroed_array.h"
#include "storage/word_ref.h"

namespace storage {

// Word 0 of every table entry: the WordRef of the next entry of its chain, 0 ending it.
constexpr uint32_t LINK_WORD = 0;

// The back-link callback of tables whose chains are singly linked.
struct NoBackLinks {
  void operator()(WordRef, WordRef, uint32_t) const {}
};

struct BucketTable {
  static constexpr uint32_t INITIAL_MASK = 0xffff;
  static constexpr uint32_t LARGEST_GROWING_MASK = 0x3ffffff;  // stop at 67,108,864 buckets

  explicit BucketTable(uint8_t loadShift)
      : loadShift(loadShift), buckets(size_t{INITIAL_MASK} + 1) {}

  uint32_t& slotOf(uint32_t hash) { return buckets[hash & mask]; }

  // Pushes `entry` (whose first word is its link) at the front of the chain of `hash`.
  void pushFront(uint32_t hash, WordRef entry, uint32_t* entryWords) {
    uint32_t& slot = slotOf(hash);
    entryWords[0] = slot;
    slot = entry;
  }

  // Counts one more entry and doubles the table when the entries outnumber the buckets
  // (shifted by loadShift). `keyHash(words)` returns an entry's stored hash bits. Doubly linked
  // chains pass `setBack(entry, previous, bucket)`, called for every entry after a growth with
  // the entry before it in its chain (0 when it is first in `bucket`).
  template <class KeyHash, class SetBack = NoBackLinks>
  void countAndGrow(const base::DataAllocator& allocator, KeyHash keyHash, SetBack setBack = {}) {
    ++entryCount;
    if (mayGrow && entryCount > ((mask + 1) >> loadShift)) grow(allocator, keyHash, setBack);
  }

  template <class KeyHash, class SetBack = NoBackLinks>
  void grow(const base::DataAllocator& allocator, KeyHash keyHash, SetBack setBack = {}) {
    assert(mask >= INITIAL_MASK && "a move on growth must depend on the stored upper hash bits");
    auto linkOf = [&](WordRef ref) -> uint32_t& { return wordsOf(allocator, ref)[0]; };
    auto hashOf = [&](WordRef ref) { return keyHash(wordsOf(allocator, ref)); };
    if constexpr (std::is_same_v<SetBack, NoBackLinks>) {
      base::growChained(buckets, mask, linkOf, hashOf);
    } else {
      base::growChainedDoubly(buckets, mask, linkOf, hashOf, setBack);
    }
    mayGrow = mask < LARGEST_GROWING_MASK;
  }

  void clear() {
    std::fill(buckets.begin(), buckets.end(), 0);
    entryCount = 0;
  }

  uint32_t entryCount = 0;
  uint32_t mask = INITIAL_MASK;
  uint8_t loadShift;
  bool mayGrow = true;
  base::ZeroedArray<WordRef> buckets;  // charged to the budget
};

}  // namespace storage

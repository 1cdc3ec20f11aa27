#pragma once
// How stored data names memory. Storages, state sets and their tables keep millions of entries
// in the words of a base::DataAllocator, and every link, bucket slot and handle inside them is
// one 32-bit word: a reference to a word of the allocator's pools (pool index and word offset,
// plus one so that 0 means "none"). A stored state thus costs the same number of words on a
// 64-bit machine as its layout says, instead of two words per link. The price is a bound on one
// allocator: about 16 GiB of pools; the compressed discrete storage, whose table handles give
// up two low bits to their tag, addresses the first 4 GiB of its own allocator.
//
// Turning a reference into an address is one indexed load and an add; turning an address into
// a reference searches the pools from the most recent one, so it is done once per new block.

#include <cstdint>

#include "base/data_allocator.h"

namespace storage {

// A word of an allocator's pools, or 0 for none.
using WordRef = uint32_t;

inline WordRef refOf(const base::DataAllocator& allocator, const uint32_t* word) {
  return allocator.handleOf(word) + 1;
}

inline uint32_t* wordsOf(const base::DataAllocator& allocator, WordRef ref) {
  return allocator.pointerOf(ref - 1);
}

}  // namespace storage

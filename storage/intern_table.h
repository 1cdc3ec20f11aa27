#pragma once
// Interned word vectors with use counts: interning a vector that is already present returns
// its handle and counts one more use, and releasing the last use frees it. A handle names the
// same words until its last release; 0 names the empty vector. Entries are words of the
// owner's allocator:
//   word 0  link to the next entry of the bucket chain (WordRef, 0 ends it)
//   word 1  the full hash of the vector
//   word 2  use count
//   word 3  n
//   then    the n words
// The handle is the entry's WordRef.

#include <cstdint>

#include "storage/bucket_table.h"

namespace storage {

class InternTable {
public:
  static constexpr uint32_t HASH_WORD = 1;
  static constexpr uint32_t COUNT_WORD = 2;
  static constexpr uint32_t SIZE_WORD = 3;
  static constexpr uint32_t HEADER_WORDS = 4;

  explicit InternTable(base::DataAllocator& allocator) : allocator(allocator), table(0) {}

  // The handle of a vector equal to words[0 .. n-1] (0 when n is 0), with one more use. `hash`
  // must be equal for equal vectors. Throws std::bad_alloc when memory runs out.
  uint32_t intern(const uint32_t* words, uint32_t n, uint32_t hash);
  // Drops one use; the last one frees the entry. Handle 0 does nothing.
  void release(uint32_t handle);

  bool equal(const uint32_t* words, uint32_t n, uint32_t handle) const;
  uint32_t sizeOf(uint32_t handle) const { return handle == 0 ? 0 : entryOf(handle)[SIZE_WORD]; }
  const uint32_t* wordsOf(uint32_t handle) const { return entryOf(handle) + HEADER_WORDS; }
  uint32_t getUseCount(uint32_t handle) const { return entryOf(handle)[COUNT_WORD]; }

  // Forgets every entry; their words come back when the owner resets its allocator.
  void clear() { table.clear(); }
  uint32_t getEntryCount() const { return table.entryCount; }

private:
  uint32_t* entryOf(uint32_t handle) const { return storage::wordsOf(allocator, handle); }

  base::DataAllocator& allocator;  // owned by the creator
  BucketTable table;
};

}  // namespace storage

/*
 * Shares equal word vectors through a chained hash table and counts their uses. Interning walks
 * the chain of the hash and either adds a use or links a new entry with a count of 1; release
 * undoes one use and unlinks the entry at zero. Each successful intern therefore needs one
 * matching release.
 */
#include "storage/intern_table.h"

#include <cassert>

#include "base/words.h"

namespace storage {

uint32_t InternTable::intern(const uint32_t* words, uint32_t n, uint32_t hash) {
  if (n == 0) return 0;
  for (WordRef ref = table.slotOf(hash); ref != 0;) {
    uint32_t* entry = entryOf(ref);
    if (entry[HASH_WORD] == hash && entry[SIZE_WORD] == n &&
        base::equalWords(entry + HEADER_WORDS, words, n)) {
      ++entry[COUNT_WORD];
      return ref;
    }
    ref = entry[LINK_WORD];
  }
  uint32_t* entry = allocator.allocate(n + HEADER_WORDS);
  const WordRef ref = refOf(allocator, entry);
  entry[HASH_WORD] = hash;
  entry[COUNT_WORD] = 1;
  entry[SIZE_WORD] = n;
  base::copyWords(entry + HEADER_WORDS, words, n);
  table.pushFront(hash, ref, entry);
  // Growing moves entries by their stored hash, so HASH_WORD must be written before this call.
  table.countAndGrow(allocator, [](const uint32_t* e) { return e[HASH_WORD]; });
  return ref;
}

void InternTable::release(uint32_t handle) {
  if (handle == 0) return;
  uint32_t* entry = entryOf(handle);
  if (--entry[COUNT_WORD] != 0) return;
  // holder is the link that leads to the entry, first the bucket slot and then a LINK_WORD, so
  // removing the head of a chain needs no special case.
  WordRef* holder = &table.slotOf(entry[HASH_WORD]);
  while (*holder != handle) {
    assert(*holder != 0 && "an interned vector is in the chain of its hash");
    holder = &entryOf(*holder)[LINK_WORD];
  }
  *holder = entry[LINK_WORD];
  --table.entryCount;
  allocator.deallocate(entry, entry[SIZE_WORD] + HEADER_WORDS);
}

bool InternTable::equal(const uint32_t* words, uint32_t n, uint32_t handle) const {
  if (handle == 0) return n == 0;
  const uint32_t* entry = entryOf(handle);
  return entry[SIZE_WORD] == n && base::equalWords(entry + HEADER_WORDS, words, n);
}

}  // namespace storage

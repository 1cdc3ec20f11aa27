#include "storage/intern_table.h"

#include <cassert>

#include "base/words.h"

namespace storage {

uint32_t InternTable::intern(const uint32_t* words, uint32_t n, uint32_t hash) {
  if (n == 0) return 0;
  for (WordRef ref = table.slotOf(hash); ref != 0;) {
    uint32_t* entry = entryOf(ref);
    if (entry[1] == hash && entry[3] == n && base::equalWords(entry + HEADER_WORDS, words, n)) {
      ++entry[2];
      return ref;
    }
    ref = entry[0];
  }
  uint32_t* entry = allocator.allocate(n + HEADER_WORDS);
  const WordRef ref = refOf(allocator, entry);
  entry[1] = hash;
  entry[2] = 1;
  entry[3] = n;
  base::copyWords(entry + HEADER_WORDS, words, n);
  table.pushFront(hash, ref, entry);
  table.countAndGrow(allocator, [](const uint32_t* e) { return e[1]; });
  return ref;
}

void InternTable::release(uint32_t handle) {
  if (handle == 0) return;
  uint32_t* entry = entryOf(handle);
  if (--entry[2] != 0) return;
  WordRef* holder = &table.slotOf(entry[1]);
  while (*holder != handle) {
    assert(*holder != 0 && "an interned vector is in the chain of its hash");
    holder = &entryOf(*holder)[0];
  }
  *holder = entry[0];
  --table.entryCount;
  allocator.deallocate(entry, entry[3] + HEADER_WORDS);
}

bool InternTable::equal(const uint32_t* words, uint32_t n, uint32_t handle) const {
  if (handle == 0) return n == 0;
  const uint32_t* entry = entryOf(handle);
  return entry[3] == n && base::equalWords(entry + HEADER_WORDS, words, n);
}

}  // namespace storage

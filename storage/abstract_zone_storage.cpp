/*
 * Shares stored zones through use counts in a chained hash table whose entries link both ways.
 * insert adds an entry with one use, and release drops a use and frees the entry with the last
 * one. Both depend on the back word, which must be kept right whenever an entry is linked,
 * unlinked or moved by growth.
 */
#include "storage/abstract_zone_storage.h"

#include "property/property_keys.h"

namespace storage {

namespace {

constexpr uint32_t FIRST_IN_BUCKET = 0xffff0000;  // above every WordRef an allocator hands out

// With mask 0x1ffff, hash 0xabcd2345 falls in bucket 0x12345 and gets the mark 0xffff2345. unlink
// joins 0x2345 with the key's upper half 0xabcd and finds the same bucket again.
uint32_t firstMark(uint32_t bucketIndex) { return FIRST_IN_BUCKET | (bucketIndex & 0xffff); }

}  // namespace

AbstractZoneStorage::AbstractZoneStorage(base::DataAllocator& allocator, uint8_t loadShift)
    : allocator(allocator), table(loadShift) {}

void AbstractZoneStorage::setProperty(const char* key, void* value) {
  if (value != nullptr && key == verifier::KEY_EXACT_RELATION) {
    exactRelation = *static_cast<const uint8_t*>(value) != 0;
  }
}

uint32_t AbstractZoneStorage::insert(uint32_t* entry, uint32_t hash) {
  const WordRef ref = refOf(allocator, entry);
  entry[KEY_WORD] = (hash & 0xffff0000) | 1;
  uint32_t& slot = table.slotOf(hash);
  entry[LINK_WORD] = slot;
  entry[BACK_WORD] = firstMark(hash);
  // The former first entry still carries a bucket mark; left so, its later unlink would overwrite
  // the slot and lose the new entry.
  if (slot != 0) wordsOf(allocator, slot)[BACK_WORD] = ref;
  slot = ref;
  // Growth moves entries to other buckets, so each moved entry has its back word rewritten.
  table.countAndGrow(
      allocator, [](const uint32_t* words) { return words[KEY_WORD]; },
      [this](WordRef moved, WordRef previous, uint32_t bucket) {
        wordsOf(allocator, moved)[BACK_WORD] = previous != 0 ? previous : firstMark(bucket);
      });
  return ref + HEADER_WORDS;
}

void AbstractZoneStorage::unlink(uint32_t* entry) {
  const uint32_t back = entry[BACK_WORD];
  const WordRef following = entry[LINK_WORD];
  if (back >= FIRST_IN_BUCKET) {
    const uint32_t hash = (entry[KEY_WORD] & 0xffff0000) | (back & 0xffff);
    table.slotOf(hash) = following;
  } else {
    wordsOf(allocator, back)[LINK_WORD] = following;
  }
  if (following != 0) wordsOf(allocator, following)[BACK_WORD] = back;
}

void AbstractZoneStorage::release(uint32_t handle) {
  if (handle == 0) return;
  uint32_t* entry = entryOf(handle);
  const uint32_t count = entry[KEY_WORD] & 0xffff;
  // A saturated count no longer tells the number of users, so such an entry is never freed by
  // release.
  if (count == STICKY_COUNT) return;
  if (count > 1) {
    --entry[KEY_WORD];
    return;
  }
  unlink(entry);
  --table.entryCount;
  allocator.deallocate(entry, entryWords(entry));
}

void AbstractZoneStorage::clear() { table.clear(); }

}  // namespace storage

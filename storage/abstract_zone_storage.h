#pragma once
// The table shared by every zone storage kind: a chained table of 32-bit references (see
// word_ref.h) whose entries are
//   word 0  link to the next entry of the chain (0 ends it)
//   word 1  back reference: the WordRef of the previous entry of the chain, or, for the first
//           entry of a bucket, 0xffff0000 | the low 16 bits of its bucket index
//   word 2  key: (hash & 0xffff0000) | use count; a count that reaches 0xffff stays there
//   then    the zone, in the kind's format
// The handle is the WordRef of the zone's first word (entry + 3). The back word lets release
// unlink an entry in O(1): the bucket of a first entry is its key's upper half joined with the
// back word's low half, masked (the mask is never below 0xffff).

#include "storage/bucket_table.h"
#include "storage/zone_storage.h"

namespace storage {

class AbstractZoneStorage : public ZoneStorage {
public:
  void setProperty(const char* key, void* value) override;
  void release(uint32_t handle) override;
  void clear() override;
  bool isExact() const override { return exactRelation; }

  uint32_t getEntryCount() const { return table.entryCount; }
  uint32_t getBucketCount() const { return table.mask + 1; }
  // The use count of a stored zone (0xffff once saturated).
  uint32_t getUseCount(uint32_t handle) const { return entryOf(handle)[KEY_WORD] & 0xffff; }

protected:
  static constexpr uint32_t BACK_WORD = 1;
  static constexpr uint32_t KEY_WORD = 2;
  static constexpr uint32_t HEADER_WORDS = 3;
  static constexpr uint32_t STICKY_COUNT = 0xffff;

  AbstractZoneStorage(base::DataAllocator& allocator, uint8_t loadShift);

  uint32_t* entryOf(uint32_t handle) const { return wordsOf(allocator, handle - HEADER_WORDS); }
  uint32_t* zoneOf(uint32_t handle) const { return entryOf(handle) + HEADER_WORDS; }

  // Walks the chain of hash and returns the handle of the first entry whose key has the hash's
  // upper half and for which matches(handle, zone words) holds, after counting one more use of
  // it; 0 when no entry matches.
  template <class Matches> uint32_t findAndUse(uint32_t hash, Matches matches) {
    const uint32_t upper = hash & 0xffff0000;
    for (WordRef ref = table.slotOf(hash); ref != 0;) {
      uint32_t* entry = wordsOf(allocator, ref);
      if ((entry[KEY_WORD] & 0xffff0000) == upper &&
          matches(ref + HEADER_WORDS, entry + HEADER_WORDS)) {
        if ((entry[KEY_WORD] & 0xffff) != STICKY_COUNT) ++entry[KEY_WORD];
        return ref + HEADER_WORDS;
      }
      ref = entry[LINK_WORD];
    }
    return 0;
  }

  // Links an entry whose zone is already written at the front of its chain with one use,
  // counts it and grows the table when due; returns its handle.
  uint32_t insert(uint32_t* entry, uint32_t hash);

  // The number of words of an entry, header included.
  virtual uint32_t entryWords(const uint32_t* entry) const = 0;

  base::DataAllocator& allocator;  // owned by the creator
  BucketTable table;
  bool exactRelation = true;

private:
  void unlink(uint32_t* entry);
};

}  // namespace storage

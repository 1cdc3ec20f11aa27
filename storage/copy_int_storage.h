#pragma once
// Discrete storage that keeps every distinct vector as a plain copy in a table entry:
//   word 0  link to the next entry of the bucket chain (WordRef, 0 ends it)
//   word 1  key: (hash & 0xffff0000) | n for n <= 0x7fff, or | 0x8000 for a longer vector
//   word 2  n, for a longer vector only
//   then    the n values
// The handle is the WordRef of the key word. Entries are compared on the key word first, so
// contents are read only when the upper hash half and the length already agree.

#include "storage/bucket_table.h"
#include "storage/discrete_storage.h"

namespace storage {

class CopyIntStorage : public DiscreteStorage {
public:
  static constexpr uint32_t KEY_WORD = 1;
  static constexpr uint32_t LONG_COUNT_WORD = 2;

  CopyIntStorage(base::DataAllocator& allocator, uint8_t loadShift);

  uint32_t store(const int32_t* values, uint32_t n, uint32_t hash) override;
  uint32_t read(int32_t* out, uint32_t handle) const override;
  bool equal(const int32_t* values, uint32_t n, uint32_t handle) const override;
  void clear() override;

  uint32_t getEntryCount() const { return table.entryCount; }
  uint32_t getBucketCount() const { return table.mask + 1; }

protected:
  // Counts a freshly pushed entry and grows the table when due.
  void countEntry();

  base::DataAllocator& allocator;  // owned by the creator
  BucketTable table;
};

}  // namespace storage

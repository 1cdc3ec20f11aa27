#pragma once
// Zone storage that keeps each distinct zone as its whole dim x dim matrix, row-major, with
// the entry D[0][0] (always (0, <=) in a non-empty canonical zone) replaced by dim. Fast to
// compare and hull, large to keep.

#include "storage/abstract_zone_storage.h"

namespace storage {

class SimpleDBMStorage : public AbstractZoneStorage {
public:
  SimpleDBMStorage(base::DataAllocator& allocator, uint8_t loadShift);

  uint32_t read(int32_t* out, uint32_t handle) override;
  uint32_t store(const int32_t* d, uint32_t dim, uint32_t hash) override;
  Relation relation(const int32_t* d, uint32_t dim, uint32_t handle, bool tellEqual) override;
  void hull(int32_t* d, uint32_t dim, uint32_t handle) override;
  uint32_t dimension(uint32_t handle) const override;

protected:
  uint32_t entryWords(const uint32_t* entry) const override;
};

}  // namespace storage

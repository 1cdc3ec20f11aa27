#pragma once
// Zone storage that keeps each distinct zone in the compact zone encoding, as the matrix
// without its diagonal: in 16-bit halves when the 16-bit flag is set and every finite bound
// fits, in 32-bit words otherwise. Relation and hull work on the encoding and decode into a
// scratch matrix only when they need the whole zone. A subclass whose encoding is dear to
// decode keeps the decoded matrices of recently used zones (DecodedZoneCache), which read and
// relation use when they can.

#include <vector>

#include "storage/abstract_zone_storage.h"
#include "storage/decoded_zone_cache.h"

namespace storage {

class DBMStorage : public AbstractZoneStorage {
public:
  DBMStorage(base::DataAllocator& allocator, uint8_t loadShift, bool sixteenBit);

  uint32_t read(int32_t* out, uint32_t handle) override;
  uint32_t store(const int32_t* d, uint32_t dim, uint32_t hash) override;
  Relation relation(const int32_t* d, uint32_t dim, uint32_t handle, bool tellEqual) override;
  void hull(int32_t* d, uint32_t dim, uint32_t handle) override;
  uint32_t dimension(uint32_t handle) const override;
  void release(uint32_t handle) override;
  void clear() override;

protected:
  uint32_t entryWords(const uint32_t* entry) const override;

  // Keeps decoded matrices in `decoded` from now on.
  void keepDecodedZones() { keepDecoded = true; }
  // Copies the canonical matrix d of handle's zone into the cache, when it keeps one.
  void remember(uint32_t handle, const int32_t* d, uint32_t dim);

  DecodedZoneCache decoded;
  bool keepDecoded = false;

  // A scratch matrix of at least dim x dim words; grows to (dim + 2)^2 when dim is larger than
  // any dimension seen before.
  int32_t* scratchFor(uint32_t dim);

  bool sixteenBit;

private:
  uint32_t scratchClocks = 13;
  std::vector<int32_t> scratch;
};

}  // namespace storage

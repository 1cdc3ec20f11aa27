/*
 * Maps a numeric kind to a storage object and to its display name. Both functions test for
 * DISCRETE_COMPRESS_INT alone, so a kind of 7 gives the copying storage and "Copy integers".
 */
#include "storage/discrete_storage.h"

#include "storage/compress_int_storage.h"

namespace storage {

std::unique_ptr<DiscreteStorage> createDiscreteStorage(base::DataAllocator& allocator,
                                                       uint8_t loadShift, uint32_t kind) {
  if (kind == DISCRETE_COMPRESS_INT) {
    return std::make_unique<CompressIntStorage>(allocator, loadShift);
  }
  return std::make_unique<CopyIntStorage>(allocator, loadShift);
}

const char* discreteStorageName(uint32_t kind) {
  return kind == DISCRETE_COMPRESS_INT ? "Compress integers" : "Copy integers";
}

}  // namespace storage

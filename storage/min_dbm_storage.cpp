/*
 * Stores a zone as the constraints of its minimal graph, reusing the inherited reading, relation
 * and hull operations, which work on the encoding. The graph is computed before the search because
 * both the comparison and the encoding need it.
 */
#include "storage/min_dbm_storage.h"

#include "base/data_allocator.h"
#include "dbm/zone_encoding.h"

namespace storage {

MinDBMStorage::MinDBMStorage(base::DataAllocator& allocator, uint8_t loadShift, bool sixteenBit)
    : DBMStorage(allocator, loadShift, sixteenBit) {}

uint32_t MinDBMStorage::store(const int32_t* d, uint32_t dim, uint32_t hash) {
  if (dim <= 1) return 0;
  // The buffer grows to the largest dimension met and is not shrunk, so later stores of that size
  // allocate nothing here.
  if (graph.size() < dbmBitMatrixWords(dim)) graph.resize(dbmBitMatrixWords(dim));
  const uint32_t count = minimalStoredConstraints(d, dim, graph.data());
  const uint32_t handle = findAndUse(hash, [&](const uint32_t* zone) {
    return encodedEqualsWithGraph(d, dim, graph.data(), count, zone);
  });
  if (handle != 0) return handle;
  uint32_t* entry = encodeZoneWithGraph(d, dim, graph.data(), count, sixteenBit,
                                        base::allocateWords, &allocator, HEADER_WORDS);
  return insert(entry, hash);
}

}  // namespace storage

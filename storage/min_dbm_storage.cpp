/*
 * Zones are stored as minimal constraint graphs, and store looks for an equal zone before it
 * encodes a new one. A candidate in the decoded cache is compared word by word; any other is
 * compared through the graph of d.
 */
#include "storage/min_dbm_storage.h"

#include <algorithm>

#include "base/data_allocator.h"
#include "dbm/zone_encoding.h"

namespace storage {

MinDBMStorage::MinDBMStorage(base::DataAllocator& allocator, uint8_t loadShift, bool sixteenBit)
    : DBMStorage(allocator, loadShift, sixteenBit) {
  keepDecodedZones();
}

uint32_t MinDBMStorage::store(const int32_t* d, uint32_t dim, uint32_t hash) {
  if (dim <= 1) return 0;
  if (graph.size() < dbmBitMatrixWords(dim)) graph.resize(dbmBitMatrixWords(dim));
  const uint32_t words = dim * dim;
  uint32_t count = 0;
  bool haveGraph = false;
  // Computes the graph at most once per store, and not at all when a cached candidate matches
  // first.
  auto graphOfD = [&] {
    if (!haveGraph) count = minimalStoredConstraints(d, dim, graph.data());
    haveGraph = true;
  };
  const uint32_t handle = findAndUse(hash, [&](uint32_t candidate, const uint32_t* zone) {
    if (const int32_t* cached = decoded.find(candidate, dim)) {
      return std::equal(d, d + words, cached);
    }
    graphOfD();
    if (!encodedEqualsWithGraph(d, dim, graph.data(), count, zone)) return false;
    // d equals the candidate's zone here, so it can be cached without decoding the entry.
    remember(candidate, d, dim);
    return true;
  });
  if (handle != 0) return handle;
  graphOfD();
  uint32_t* entry = encodeZoneWithGraph(d, dim, graph.data(), count, sixteenBit,
                                        base::allocateWords, &allocator, HEADER_WORDS);
  const uint32_t stored = insert(entry, hash);
  remember(stored, d, dim);
  return stored;
}

}  // namespace storage

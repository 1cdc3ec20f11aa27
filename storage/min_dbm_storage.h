#pragma once
// Zone storage that keeps each distinct zone as the constraints of its minimal constraint
// graph in the compact zone encoding (16-bit bounds when the flag is set and they fit). Decoding
// such a zone takes a closure, so the decoded matrices of recently used zones are kept: an
// equal zone in the cache is found by comparing words, and a candidate's graph is computed only
// when a stored zone of the same hash is not in the cache, or when the zone is new. Then it
// serves both the search for an equal entry and the writing of the new one.

#include <vector>

#include "storage/dbm_storage.h"

namespace storage {

class MinDBMStorage : public DBMStorage {
public:
  MinDBMStorage(base::DataAllocator& allocator, uint8_t loadShift, bool sixteenBit);

  uint32_t store(const int32_t* d, uint32_t dim, uint32_t hash) override;

private:
  std::vector<uint32_t> graph;  // bit matrix of the candidate's minimal graph
};

}  // namespace storage

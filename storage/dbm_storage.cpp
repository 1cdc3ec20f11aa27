/*
 * store asks findAndUse for an equal encoding and otherwise encodes the matrix into a new entry,
 * leaving HEADER_WORDS free in front for insert. read and relation try the decoded cache first and
 * hand what they had to decode to remember, so the next call can skip that work. Handle 0 is the
 * zone of dimension 1, which has no entry, so read, relation, hull and dimension answer for it
 * without reading one.
 */
#include "storage/dbm_storage.h"

#include <algorithm>
#include <cassert>

#include "base/data_allocator.h"
#include "dbm/zone_encoding.h"

namespace storage {

// scratchClocks is declared before scratch, so its default of 13 is already set here and the
// matrix starts with 169 words.
DBMStorage::DBMStorage(base::DataAllocator& allocator, uint8_t loadShift, bool sixteenBit)
    : AbstractZoneStorage(allocator, loadShift), sixteenBit(sixteenBit),
      scratch(size_t{scratchClocks} * scratchClocks) {}

// Dimension 14 gives 16 clocks and 256 words. Growing may move the buffer, so a pointer from an
// earlier call must not be kept.
int32_t* DBMStorage::scratchFor(uint32_t dim) {
  if (dim > scratchClocks) {
    scratchClocks = dim + 2;
    scratch.assign(size_t{scratchClocks} * scratchClocks, 0);
  }
  return scratch.data();
}

uint32_t DBMStorage::entryWords(const uint32_t* entry) const {
  return encodedSize(entry + HEADER_WORDS) + HEADER_WORDS;
}

void DBMStorage::remember(uint32_t handle, const int32_t* d, uint32_t dim) {
  if (!keepDecoded) return;
  std::copy(d, d + dim * dim, decoded.fill(handle, dim, table.entryCount));
}

uint32_t DBMStorage::read(int32_t* out, uint32_t handle) {
  if (handle == 0) {
    out[0] = DBM_LE_ZERO;
    return 1;
  }
  const uint32_t* zone = zoneOf(handle);
  const uint32_t dim = encodedDim(zone);
  if (const int32_t* cached = decoded.find(handle, dim)) {
    std::copy(cached, cached + dim * dim, out);
    return dim;
  }
  decodeZone(out, zone);
  remember(handle, out, dim);
  return dim;
}

uint32_t DBMStorage::store(const int32_t* d, uint32_t dim, uint32_t hash) {
  if (dim <= 1) return 0;
  const uint32_t handle =
      findAndUse(hash, [&](uint32_t, const uint32_t* zone) { return encodedEquals(d, dim, zone); });
  if (handle != 0) return handle;
  uint32_t* entry = encodeZone(d, dim, /*minimalGraph=*/false, sixteenBit, base::allocateWords,
                               &allocator, HEADER_WORDS);
  return insert(entry, hash);
}

Relation DBMStorage::relation(const int32_t* d, uint32_t dim, uint32_t handle, bool tellEqual) {
  if (handle == 0) return RELATION_EQUAL;
  assert(dimension(handle) == dim && "zones of one storage share their dimension");
  if (const int32_t* cached = decoded.find(handle, dim)) return dbmCompare(d, cached, dim);
  int32_t* scratch = scratchFor(dim);
  bool wasDecoded = false;
  const Relation r = encodedRelation(d, dim, zoneOf(handle), scratch, tellEqual, &wasDecoded);
  // Only when wasDecoded is set does scratch hold this zone's whole matrix; otherwise its contents
  // must not be cached.
  if (wasDecoded) remember(handle, scratch, dim);
  return r;
}

void DBMStorage::hull(int32_t* d, uint32_t dim, uint32_t handle) {
  if (handle == 0) return;
  assert(dimension(handle) == dim && "zones of one storage share their dimension");
  encodedHull(d, dim, zoneOf(handle), scratchFor(dim));
}

void DBMStorage::release(uint32_t handle) {
  // The last use frees the entry, and the handle may name another zone next.
  if (handle != 0 && getUseCount(handle) == 1) decoded.forget(handle);
  AbstractZoneStorage::release(handle);
}

void DBMStorage::clear() {
  // Handles may name other zones after a clear, so no old matrix may remain to be found under
  // them.
  decoded.clear();
  AbstractZoneStorage::clear();
}

uint32_t DBMStorage::dimension(uint32_t handle) const {
  return handle == 0 ? 1 : encodedDim(zoneOf(handle));
}

}  // namespace storage

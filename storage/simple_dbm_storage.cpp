/*
 * Keeps each distinct zone once as its full matrix, found again by hash and word comparison. The
 * first matrix word of an entry holds the dimension, so code that reads the entry as a matrix must
 * first put (0, <=) back, as read does in its copy and withDiagonal in place. Handle 0 stands for
 * the zone of dimension one, which has no entry.
 */
#include "storage/simple_dbm_storage.h"

#include <cassert>

#include "base/words.h"

namespace storage {

namespace {

const uint32_t* asWords(const int32_t* d) { return reinterpret_cast<const uint32_t*>(d); }

// Runs f on the stored matrix with its D[0][0] slot holding (0, <=) for the duration.
template <class F> auto withDiagonal(uint32_t* zone, F f) {
  const uint32_t dim = zone[0];
  zone[0] = static_cast<uint32_t>(DBM_LE_ZERO);
  // The destructor puts the dimension back after f has returned or thrown. Until then the entry
  // has no readable dimension, so f must not ask for it by handle.
  struct Restore {
    uint32_t* zone;
    uint32_t dim;
    ~Restore() { zone[0] = dim; }
  } restore{zone, dim};
  return f(reinterpret_cast<int32_t*>(zone));
}

}  // namespace

SimpleDBMStorage::SimpleDBMStorage(base::DataAllocator& allocator, uint8_t loadShift)
    : AbstractZoneStorage(allocator, loadShift) {}

uint32_t SimpleDBMStorage::entryWords(const uint32_t* entry) const {
  const uint32_t dim = entry[HEADER_WORDS];
  return dim * dim + HEADER_WORDS;
}

uint32_t SimpleDBMStorage::read(int32_t* out, uint32_t handle) {
  if (handle == 0) {
    out[0] = DBM_LE_ZERO;
    return 1;
  }
  const uint32_t* zone = zoneOf(handle);
  const uint32_t dim = zone[0];
  base::copyWords(reinterpret_cast<uint32_t*>(out), zone, dim * dim);
  out[0] = DBM_LE_ZERO;
  return dim;
}

uint32_t SimpleDBMStorage::store(const int32_t* d, uint32_t dim, uint32_t hash) {
  if (dim <= 1) return 0;
  const uint32_t size = dim * dim;
  const uint32_t handle = findAndUse(hash, [&](uint32_t, const uint32_t* zone) {
    // Both ends of the matrix are diagonal entries and are skipped: for dim 3 the size is 9 and
    // words 1 to 7 are compared.
    return zone[0] == dim && base::equalWords(zone + 1, asWords(d) + 1, size - 2);
  });
  if (handle != 0) return handle;
  uint32_t* entry = allocator.allocate(size + HEADER_WORDS);
  base::copyWords(entry + HEADER_WORDS, asWords(d), size);
  // Written after the copy, which would otherwise overwrite it with D[0][0].
  entry[HEADER_WORDS] = dim;
  return insert(entry, hash);
}

Relation SimpleDBMStorage::relation(const int32_t* d, uint32_t dim, uint32_t handle, bool) {
  if (handle == 0) return RELATION_EQUAL;
  assert(dimension(handle) == dim && "zones of one storage share their dimension");
  return withDiagonal(zoneOf(handle),
                      [&](const int32_t* stored) { return dbmCompare(d, stored, dim); });
}

void SimpleDBMStorage::hull(int32_t* d, uint32_t dim, uint32_t handle) {
  if (handle == 0) return;
  assert(dimension(handle) == dim && "zones of one storage share their dimension");
  withDiagonal(zoneOf(handle), [&](const int32_t* stored) {
    dbmHullWith(d, stored, dim);
    return 0;
  });
}

uint32_t SimpleDBMStorage::dimension(uint32_t handle) const {
  return handle == 0 ? 1 : zoneOf(handle)[0];
}

}  // namespace storage

/*
 * fill picks the slot for a handle and first resizes the table when the dimension changes or the
 * zones outnumber the slots two to one.
 */
#include "storage/decoded_zone_cache.h"

namespace storage {

namespace {

constexpr uint32_t FIRST_BITS = 6;
constexpr uint64_t MOST_BYTES = uint64_t{2} << 20;

// The largest slot count (a power of two, at least the first one) whose matrices fit the bound.
uint32_t mostBits(uint32_t dim) {
  const uint64_t matrixBytes = uint64_t{dim} * dim * sizeof(int32_t);
  // For dim 10 a matrix takes 400 bytes: 4096 slots fit and 8192 do not, so b ends at 12.
  uint32_t b = FIRST_BITS;
  while (b < 16 && (uint64_t{2} << b) * matrixBytes <= MOST_BYTES) ++b;
  return b;
}

}  // namespace

int32_t* DecodedZoneCache::fill(uint32_t handle, uint32_t dim, uint32_t distinctZones) {
  if (dim != cachedDim) {
    resize(dim, FIRST_BITS);
  } else if (distinctZones > 2 * slotCount && bits < mostBits(dim)) {
    resize(dim, bits + 1);
  }
  // This must follow any resize, because the slot depends on bits; the resize also emptied the
  // table, as old positions no longer apply.
  const uint32_t slot = slotOf(handle);
  handles[slot] = handle;
  return matrices.data() + size_t{slot} * dim * dim;
}

void DecodedZoneCache::resize(uint32_t dim, uint32_t newBits) {
  cachedDim = dim;
  bits = newBits;
  slotCount = 1u << newBits;
  handles.assign(slotCount, 0);
  matrices.assign(size_t{slotCount} * dim * dim, 0);
}

void DecodedZoneCache::clear() {
  cachedDim = 0;
  slotCount = 0;
  bits = 0;
  // Swapping with an empty vector frees the memory, which vector::clear would keep.
  decltype(handles)().swap(handles);
  decltype(matrices)().swap(matrices);
}

}  // namespace storage

/*
 * Manages zones stored as a dimension word with the matrix directly behind it, and hands the zone
 * arithmetic to the dbm functions. Heap blocks all come from create, which shares its setup with
 * zones laid over a caller's words. Copying and decoding create an unfilled block first and then
 * overwrite its whole matrix.
 */
#include "dbm/zone_block.h"

#include <cassert>
#include <cstring>
#include <new>

#include "base/errors.h"
#include "dbm/dbm_print.h"

namespace {

// The size is computed in size_t because dim = 32768 already needs 2^32 bytes. The ranges must not
// overlap.
void copyMatrix(int32_t* to, const int32_t* from, uint32_t dim) {
  std::memcpy(to, from, size_t{dim} * dim * sizeof(int32_t));
}

}  // namespace

ZoneBlock* ZoneBlock::create(uint32_t dim, bool unconstrained) {
  void* memory = ::operator new (size_t{sizeInWords(dim)} * sizeof(uint32_t));
  return initialise(static_cast<uint32_t*>(memory), dim, unconstrained);
}

ZoneBlock* ZoneBlock::initialise(uint32_t* words, uint32_t dim, bool unconstrained) {
  assert(dim >= 1 && dim <= 0xffff && "the reference clock and at most 65534 clocks");
  // Placement new allocates nothing and leaves the words unset, so the dimension is written right
  // after it.
  ZoneBlock* zone = new (words) ZoneBlock;
  zone->dim = dim;
  if (unconstrained) dbmMakeUnconstrained(zone->getMatrix(), dim);
  return zone;
}

void ZoneBlock::release(ZoneBlock* zone) {
  if (zone != nullptr) ::operator delete(static_cast<void*>(zone));
}

ZoneBlock* ZoneBlock::copy() const {
  ZoneBlock* zone = create(dim, false);
  copyMatrix(zone->getMatrix(), getMatrix(), dim);
  return zone;
}

void ZoneBlock::assign(const ZoneBlock& other) {
  // memcpy on a block and itself would be undefined behaviour.
  if (&other == this) return;
  dim = other.dim;
  copyMatrix(getMatrix(), other.getMatrix(), dim);
}

ZoneBlock* ZoneBlock::weakenedCopy() const {
  ZoneBlock* zone = copy();
  dbmWeakenUpperBounds(zone->getMatrix(), dim);
  return zone;
}

bool ZoneBlock::tighten(uint32_t i, uint32_t j, int32_t c, bool strict) {
  return dbmTighten(getMatrix(), dim, i, j, dbmBound(c, strict));
}

bool ZoneBlock::intersectWith(const ZoneBlock& other) {
  assert(other.dim == dim && "zones of the same dimension");
  return dbmIntersectWith(getMatrix(), other.getMatrix(), dim);
}

bool ZoneBlock::operator==(const ZoneBlock& other) const {
  // The dimensions are compared first so that memcmp cannot run past the smaller block.
  return dim == other.dim &&
         std::memcmp(getMatrix(), other.getMatrix(), size_t{dim} * dim * sizeof(int32_t)) == 0;
}

Relation ZoneBlock::compare(const ZoneBlock& other) const {
  assert(other.dim == dim && "zones of the same dimension");
  const Relation relation = dbmCompare(getMatrix(), other.getMatrix(), dim);
  // Relies on RELATION_DIFFERENT being the lowest relation value and RELATION_EQUAL the highest.
  if (relation < RELATION_DIFFERENT || relation > RELATION_EQUAL)
    throw base::Bug("This should be unreachable");
  return relation;
}

void ZoneBlock::print(std::ostream& out, std::span<const std::string> clockNames) const {
  dbmPrintConstraints(out, getMatrix(), dim, clockNames);
}

uint32_t* ZoneBlock::encode(bool minimalGraph, bool sixteenBit, WordAllocator allocate,
                            void* context, uint32_t reserved) const {
  // The returned pointer is the start of the block, so createFromEncoding needs it advanced by the
  // reserved words.
  return encodeZone(getMatrix(), dim, minimalGraph, sixteenBit, allocate, context, reserved);
}

ZoneBlock* ZoneBlock::createFromEncoding(const uint32_t* encoding) {
  ZoneBlock* zone = create(encodedDim(encoding), false);
  decodeZone(zone->getMatrix(), encoding);
  return zone;
}

#pragma once
// ZoneBlock: a zone that carries its own dimension, laid out as one dimension word followed by
// the dim x dim matrix in the same block (1 + dim^2 words). A block is either created on the
// heap here and freed with release, or laid over words that another block owns (a symbolic
// state keeps its zone at its end) with initialise. Like the bare matrix, a zone is canonical
// between calls or carries the emptiness mark D[0][0] < (0, <=).

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "dbm/dbm.h"
#include "dbm/zone_encoding.h"

class ZoneBlock {
public:
  ZoneBlock(const ZoneBlock&) = delete;
  ZoneBlock& operator=(const ZoneBlock&) = delete;

  // Allocates a block from the heap (throws std::bad_alloc when memory is exhausted) and, when
  // unconstrained is set, fills it with the unconstrained zone; otherwise the matrix is left
  // uninitialised. 1 <= dim <= 65535 (asserted), the range of the compact encoding's header.
  // The caller frees it with release.
  static ZoneBlock* create(uint32_t dim, bool unconstrained);
  // Lays a zone over sizeInWords(dim) words owned by the caller and writes its dimension word;
  // the matrix is filled as by create. Not to be passed to release.
  static ZoneBlock* initialise(uint32_t* words, uint32_t dim, bool unconstrained);
  // Frees a block obtained from create, copy, weakenedCopy or createFromEncoding; null is ignored.
  static void release(ZoneBlock* zone);

  static constexpr uint32_t sizeInWords(uint32_t dim) { return dim * dim + 1; }
  uint32_t sizeInWords() const { return sizeInWords(dim); }

  uint32_t getDim() const { return dim; }
  int32_t* getMatrix() { return reinterpret_cast<int32_t*>(this + 1); }
  const int32_t* getMatrix() const { return reinterpret_cast<const int32_t*>(this + 1); }
  bool isEmpty() const { return dbmIsMarkedEmpty(getMatrix()); }

  // A new heap block with the same dimension and matrix.
  ZoneBlock* copy() const;
  // Takes over other's dimension and matrix; this block must have room for other's dim.
  void assign(const ZoneBlock& other);
  // A copy with strict upper bounds weakened (dbmWeakenUpperBounds).
  ZoneBlock* weakenedCopy() const;

  // Adds x_i - x_j < c (strict) or <= c; the constant is clamped as by dbmBound. Returns false
  // and marks the zone empty when the result is empty.
  bool tighten(uint32_t i, uint32_t j, int32_t c, bool strict);
  // Intersects with a zone of the same dim; false and marked empty when the result is empty.
  bool intersectWith(const ZoneBlock& other);

  // Same dimension and equal matrices.
  bool operator==(const ZoneBlock& other) const;
  // The relation of this zone to other (same dim, both non-empty). A value outside the four
  // relations would be our fault and throws base::Bug.
  Relation compare(const ZoneBlock& other) const;

  void makeOrigin() { dbmMakeOrigin(getMatrix(), dim); }
  void pickPoint(float* values, bool* flags) const {
    dbmPickPoint(getMatrix(), dim, values, flags);
  }
  void print(std::ostream& out, std::span<const std::string> clockNames) const;

  // Encodes the zone (see encodeZone for the arguments).
  uint32_t* encode(bool minimalGraph, bool sixteenBit, WordAllocator allocate, void* context,
                   uint32_t reserved) const;
  // A new heap block holding the decoded zone.
  static ZoneBlock* createFromEncoding(const uint32_t* encoding);

private:
  ZoneBlock() = default;

  // Full 32-bit width, so that no number of clocks can make the matrix outgrow the block.
  uint32_t dim;
};

static_assert(sizeof(ZoneBlock) == sizeof(uint32_t), "the matrix follows the dimension word");

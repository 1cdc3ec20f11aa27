#pragma once
// Discrete storage that packs vectors. Short vectors of small values live entirely in the
// handle and cost no memory; the two low bits of a handle are its tag:
//   tag 1  (n << 2) | 1: a vector of n zeros
//   tag 2  (v << 6) | 0xe: the single value v, -2^21 <= v < 2^21, in bits 6..27
//   tag 2  (values << (9 - b)) | (n << 4) | (b << 2) | 2: n values of 2^b bits each (b = 1:
//          n <= 12, b = 2: n <= 6, b = 3: n <= 3), two's complement, the first value lowest
//   tag 0  (WordRef of the header word) << 2: a table entry
// A table entry is: link; header; n when it does not fit the header; the values packed
// 32 >> w per word, lowest bits first, never across a word. Header bits 0-2 hold w (values of
// 2^w bits), bit 3 flags a long count, bit 4 is always 0, bits 5-15 hold n <= 0x7ff and bits
// 16-31 the upper half of the hash.
//
// The form of a vector depends only on the vector, so equal vectors always get equal handles.

#include "storage/copy_int_storage.h"

namespace storage {

class CompressIntStorage : public CopyIntStorage {
public:
  CompressIntStorage(base::DataAllocator& allocator, uint8_t loadShift);

  uint32_t store(const int32_t* values, uint32_t n, uint32_t hash) override;
  uint32_t read(int32_t* out, uint32_t handle) const override;
  bool equal(const int32_t* values, uint32_t n, uint32_t handle) const override;

private:
  const uint32_t* entryOf(uint32_t handle) const;
};

}  // namespace storage

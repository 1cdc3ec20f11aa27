#pragma once
// Scratch space for the zone library's clock sets, bit matrices and class lists: on the stack
// up to a fixed number of words (enough for every model we see), on the heap beyond, so that
// operations on ordinary zones never allocate. Internal to the library.

#include <cstdint>
#include <memory>

template <uint32_t LOCAL_WORDS> class ScratchWords {
public:
  // Room for `words` words, all zero.
  explicit ScratchWords(uint32_t words) {
    bits = words <= LOCAL_WORDS ? local : (heap = std::make_unique<uint32_t[]>(words)).get();
    for (uint32_t w = 0; w < words; ++w) bits[w] = 0;
  }
  ScratchWords(const ScratchWords&) = delete;
  ScratchWords& operator=(const ScratchWords&) = delete;

  uint32_t* get() { return bits; }

private:
  uint32_t local[LOCAL_WORDS];
  std::unique_ptr<uint32_t[]> heap;
  uint32_t* bits;
};

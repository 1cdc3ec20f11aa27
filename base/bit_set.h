#pragma once
// Bit sets kept as runs of 32-bit words: bit k is bit (k mod 32) of word k / 32. Clock sets, the
// bit matrices of minimal constraint graphs, channel masks and the bit-state table all use this
// layout, so these helpers are the one place that spells it. The caller sizes the run; nothing
// here checks k against it.

#include <cstdint>

namespace base {

// Words for a set of n bits.
inline constexpr uint32_t bitSetWords(uint64_t n) { return static_cast<uint32_t>((n + 31) / 32); }

inline bool testBit(const uint32_t* set, uint32_t k) {
  return ((set[k >> 5] >> (k & 31)) & 1) != 0;
}

inline void setBit(uint32_t* set, uint32_t k) { set[k >> 5] |= 1u << (k & 31); }

inline void clearBit(uint32_t* set, uint32_t k) { set[k >> 5] &= ~(1u << (k & 31)); }

// Sets bit k; true when it was clear.
inline bool testAndSetBit(uint32_t* set, uint32_t k) {
  uint32_t& word = set[k >> 5];
  const uint32_t mask = 1u << (k & 31);
  const bool wasClear = (word & mask) == 0;
  word |= mask;
  return wasClear;
}

}  // namespace base

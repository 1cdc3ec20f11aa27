#pragma once
// Helpers over runs of 32-bit words, shared by the zone library and state storage. They are
// inline so that the compiler can vectorise them at the call site.

#include <cstdint>
#include <cstring>

namespace base {

inline void fillWords(uint32_t* dst, uint32_t n, uint32_t value) {
  for (uint32_t i = 0; i < n; ++i) dst[i] = value;
}

inline void copyWords(uint32_t* dst, const uint32_t* src, uint32_t n) {
  if (n != 0) std::memcpy(dst, src, size_t{n} * sizeof(uint32_t));
}

// True at once when both runs are the same memory; false when exactly one pointer is null.
inline bool equalWords(const uint32_t* a, const uint32_t* b, uint32_t n) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  uint32_t diff = 0;
  for (uint32_t i = 0; i < n; ++i) diff |= a[i] ^ b[i];
  return diff == 0;
}

// True when every one of the n words equals value (and when n is 0).
inline bool allWordsEqual(const uint32_t* words, uint32_t n, uint32_t value) {
  uint32_t diff = 0;
  for (uint32_t i = 0; i < n; ++i) diff |= words[i] ^ value;
  return diff == 0;
}

}  // namespace base

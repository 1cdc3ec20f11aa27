#include "base/hash.h"

#include <cstring>

namespace base {
namespace {

// The 96-bit mixing step; every operation is modulo 2^32 with logical shifts.
// Always inlined: a call per step would cost as much as the step.
[[gnu::always_inline]] inline void mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= b;
  a -= c;
  a ^= c >> 13;
  b -= c;
  b -= a;
  b ^= a << 8;
  c -= a;
  c -= b;
  c ^= b >> 13;
  a -= b;
  a -= c;
  a ^= c >> 12;
  b -= c;
  b -= a;
  b ^= a << 16;
  c -= a;
  c -= b;
  c ^= b >> 5;
  a -= b;
  a -= c;
  a ^= c >> 3;
  b -= c;
  b -= a;
  b ^= a << 10;
  c -= a;
  c -= b;
  c ^= b >> 15;
}

}  // namespace

uint32_t hashWords(const uint32_t* k, uint32_t n, uint32_t initial) {
  uint32_t a = 0x9e3779b9u;
  uint32_t b = 0x9e3779b9u + n;
  uint32_t c = initial;

  uint32_t left = n;
  for (; left >= 9; left -= 9, k += 9) {
    a += k[0];
    b += k[1];
    c += k[2];
    mix(a, b, c);
    a += k[3];
    b += k[4];
    c += k[5];
    mix(a, b, c);
    a += k[6];
    b += k[7];
    c += k[8];
    mix(a, b, c);
  }
  if (left == 0) return c;

  // The 1 to 8 remaining words form triples from the start (the last one possibly short);
  // they are folded in from the last triple to the first.
  const uint32_t triples = (left + 2) / 3;
  for (uint32_t t = triples; t-- > 0;) {
    const uint32_t first = 3 * t;
    a += k[first];
    if (first + 1 < left) b += k[first + 1];
    if (first + 2 < left) c += k[first + 2];
    mix(a, b, c);
  }
  return c;
}

namespace {

constexpr uint64_t QUICK_MULTIPLIER = 0x9fb21c651e98df25ull;

inline uint64_t rotateLeft(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

inline uint64_t loadPair(const uint32_t* k) {
  uint64_t pair;
  std::memcpy(&pair, k, sizeof pair);
  return pair;
}

inline uint64_t quickStep(uint64_t lane, uint64_t pair) {
  return rotateLeft((lane ^ pair) * QUICK_MULTIPLIER, 29);
}

}  // namespace

uint32_t quickHashWords(const uint32_t* k, uint32_t n) {
  uint64_t a = 0x9e3779b97f4a7c15ull ^ n;
  uint64_t b = 0xc2b2ae3d27d4eb4full;
  uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    a = quickStep(a, loadPair(k + i));
    b = quickStep(b, loadPair(k + i + 2));
  }
  for (; i < n; ++i) a = quickStep(a, uint64_t{k[i]} | uint64_t{i} << 32);
  // The final avalanche of a 64-bit mixer: every input bit reaches the top bits.
  uint64_t h = a ^ rotateLeft(b, 32);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return static_cast<uint32_t>(h >> 32);
}

}  // namespace base

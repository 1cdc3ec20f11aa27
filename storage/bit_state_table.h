#pragma once
// The bit table of bit-state hashing: one bit per hash value modulo the table size, so that an
// explored state costs one bit and two states whose hashes meet are taken to be the same. The
// table is allocated on first use, already zero: a large table is mapped as fresh pages from the
// system, of which only those a search touches are ever backed by memory, so a small search in
// a large table costs no more than its states. A size of 0 bits falls back to DEFAULT_BITS
// rather than dividing by zero.

#include <cstdint>

#include "base/bit_set.h"
#include "base/memory_budget.h"

namespace model {
class GlobalState;
}

namespace storage {

class BitStateTable {
public:
  static constexpr uint32_t DEFAULT_BITS = 65536;

  explicit BitStateTable(uint32_t bits) : tableBits(bits) {}
  ~BitStateTable() { release(); }
  BitStateTable(const BitStateTable&) = delete;
  BitStateTable& operator=(const BitStateTable&) = delete;

  // The hash of a whole state: the word hash of its location vector (initial value 0),
  // continued over its integer values and then over the dim x dim bounds of its zone.
  static uint32_t stateHash(model::GlobalState& state);

  // The bit of a state: its hash modulo the table size.
  uint32_t bitOf(model::GlobalState& state) const { return stateHash(state) % effectiveBits(); }

  // Sets the bit; true when it was clear.
  bool testAndSet(uint32_t bit);
  bool test(uint32_t bit) const { return table != nullptr && base::testBit(table, bit); }

  // Replaces the table, if any, by a fresh one with every bit clear.
  void allocateAndZero();
  // A different size frees the table, which the next use allocates anew.
  void resize(uint32_t bits);
  uint32_t getBits() const { return tableBits; }

private:
  uint32_t effectiveBits() const { return tableBits == 0 ? DEFAULT_BITS : tableBits; }
  // Frees the table and gives its charge back.
  void release();

  uint32_t tableBits;
  uint32_t* table = nullptr;  // charged to the budget; mapped when `mapped`, else from calloc
  uint32_t tableWords = 0;
  bool mapped = false;
};

}  // namespace storage

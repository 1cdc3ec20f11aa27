#include "storage/bit_state_table.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "base/bit_set.h"
#include "base/hash.h"
#include "state/global_state.h"

namespace storage {

namespace {

// Tables of this size or more are mapped rather than taken from the heap.
constexpr size_t MAPPED_BYTES = size_t{1} << 20;

}  // namespace

uint32_t BitStateTable::stateHash(model::GlobalState& state) {
  uint32_t h = base::hashWords(state.getLocationIndices(), state.getProcessCount(), 0);
  h = base::hashWords(reinterpret_cast<const uint32_t*>(state.getIntegers()),
                      state.getIntegerCount(), h);
  const uint32_t dim = state.getDim();
  return base::hashWords(reinterpret_cast<const uint32_t*>(state.getZone()), dim * dim, h);
}

void BitStateTable::allocateAndZero() {
  const uint32_t words = base::bitSetWords(effectiveBits());
  const size_t bytes = size_t{words} * sizeof(uint32_t);
  // A fresh zeroed table rather than clearing the old one: fresh pages are zero already and stay
  // unbacked until a bit on them is set, where a clear would touch every page. Small tables
  // come from the heap.
  release();
  if (bytes >= MAPPED_BYTES) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    table = static_cast<uint32_t*>(pages);
    mapped = true;
  } else {
    table = static_cast<uint32_t*>(std::calloc(words, sizeof(uint32_t)));
    if (table == nullptr) throw std::bad_alloc();
    mapped = false;
  }
  tableWords = words;
  base::chargeMemory(bytes);
}

bool BitStateTable::testAndSet(uint32_t bit) {
  if (table == nullptr) allocateAndZero();
  return base::testAndSetBit(table, bit);
}

void BitStateTable::resize(uint32_t bits) {
  if (bits == tableBits) return;
  tableBits = bits;
  release();
}

void BitStateTable::release() {
  if (table == nullptr) return;
  const size_t bytes = size_t{tableWords} * sizeof(uint32_t);
  if (mapped) {
    munmap(table, bytes);
  } else {
    std::free(table);
  }
  table = nullptr;
  tableWords = 0;
  base::releaseMemory(bytes);
}

}  // namespace storage

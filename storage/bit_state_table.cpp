#include "storage/bit_state_table.h"

#include <algorithm>

#include "base/bit_set.h"
#include "base/hash.h"
#include "model/state/global_state.h"

namespace storage {

uint32_t BitStateTable::stateHash(model::GlobalState& state) {
  uint32_t h = base::hashWords(state.getLocationIndices(), state.getProcessCount(), 0);
  h = base::hashWords(reinterpret_cast<const uint32_t*>(state.getIntegers()),
                      state.getIntegerCount(), h);
  const uint32_t dim = state.getDim();
  return base::hashWords(reinterpret_cast<const uint32_t*>(state.getZone()), dim * dim, h);
}

void BitStateTable::allocateAndZero() {
  const uint32_t words = base::bitSetWords(effectiveBits());
  if (table.size() != words) table.assign(words, 0);
  std::fill(table.begin(), table.end(), 0);
}

bool BitStateTable::testAndSet(uint32_t bit) {
  if (table.empty()) allocateAndZero();
  return base::testAndSetBit(table.data(), bit);
}

void BitStateTable::resize(uint32_t bits) {
  if (bits == tableBits) return;
  tableBits = bits;
  table.clear();
  table.shrink_to_fit();
}

}  // namespace storage

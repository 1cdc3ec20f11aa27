/*
 * Keeps a location's channel bit vectors: resize sizes and clears them and must precede add, which
 * sets a bit together with its summary flags, and shareChannel intersects opposite directions word
 * by word.
 */
#include "model/control_state.h"

#include <algorithm>

#include "base/bit_set.h"
#include "model/edge.h"

namespace model {

void ChannelSet::resize(uint32_t channels) {
  const uint32_t words = base::bitSetWords(channels);
  receiving.assign(words, 0);
  sending.assign(words, 0);
  empty = true;
  sends = receives = false;
}

void ChannelSet::add(int32_t channel, bool send) {
  // Channels count from 1, so channel 1 is bit 0; channel 0 would wrap to a huge index.
  const auto bit = static_cast<uint32_t>(channel - 1);
  std::vector<uint32_t>& bits = send ? sending : receiving;
  base::setBit(bits.data(), bit);
  empty = false;
  (send ? sends : receives) = true;
}

bool ChannelSet::shareChannel(const ChannelSet& a, const ChannelSet& b) {
  const size_t words = std::min(a.receiving.size(), b.receiving.size());
  for (size_t k = 0; k < words; ++k) {
    if ((a.receiving[k] & b.sending[k]) != 0 || (a.sending[k] & b.receiving[k]) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace model

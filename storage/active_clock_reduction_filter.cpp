/*
 * Computes for each location the clocks whose values can still matter, then releases the others
 * from every state that passes. initialise collects the local uses and spreads them backwards over
 * the edges until nothing changes; put joins the sets of the state's current locations. initialise
 * must run before put, and again after a property changes, since put reads only the computed sets.
 */
#include "storage/active_clock_reduction_filter.h"

#include <algorithm>
#include <cassert>

#include "base/bit_set.h"
#include "dbm/dbm.h"
#include "state/model_context.h"
#include "storage/backward_clock_analysis.h"

namespace storage {

void ActiveClockReductionFilter::setProperty(const char* key, void* value) {
  input.setProperty(key, value);
}

void ActiveClockReductionFilter::initialise() {
  model::System& system = input.requireSystem("active clock reduction");
  dim = NormalisationInput::dimOf(system);
  words = dbmClockSetWords(dim);
  marks.assign(words, 0);
  activeClocks.assign(size_t{system.getLocationCount()} * words, 0);

  // Local uses: the property's clocks everywhere, the invariant's and the outgoing guards'.
  std::vector<uint32_t> propertyClocks(words, 0);
  input.info.addClocksTo(propertyClocks.data(), dim);
  const std::vector<NormalisationInfo> local = localConstants(system, dim);
  for (uint32_t l = 0; l < system.getLocationCount(); ++l) {
    uint32_t* set = activeClocks.data() + size_t{l} * words;
    std::copy(propertyClocks.begin(), propertyClocks.end(), set);
    local[l].addClocksTo(set, dim);
  }

  // A clock active in the target is active in the source unless the edge surely assigns it.
  propagateBackwards(system, dim, [this](const model::Edge& edge, const uint32_t* assigned) {
    uint32_t* source = activeClocks.data() + size_t(edge.source->globalIndex) * words;
    const uint32_t* target = activeClocks.data() + size_t(edge.target->globalIndex) * words;
    bool grown = false;
    for (uint32_t w = 0; w < words; ++w) {
      // Only bits new to the source count as growth, which makes the passes end. With target
      // 0b110, assigned 0b010 and source 0b001, added is 0b100 and the source becomes 0b101.
      const uint32_t added = target[w] & ~assigned[w] & ~source[w];
      if (added != 0) {
        source[w] |= added;
        grown = true;
      }
    }
    return grown;
  });
}

bool ActiveClockReductionFilter::put(model::GlobalState* state) {
  assert(state->getDim() == dim && "the state has the dimension of the analysed system");
  std::fill(marks.begin(), marks.end(), 0u);
  marks[0] = 1;  // the reference clock
  const int32_t hiddenClock = state->getContext().hiddenClock;
  const auto hidden = static_cast<uint32_t>(hiddenClock);
  // A negative hiddenClock means there is no such clock; the sign is tested on the signed value
  // because the cast would turn -1 into a huge index.
  if (hiddenClock >= 0 && hidden < dim) base::setBit(marks.data(), hidden);
  const uint32_t processes = state->getProcessCount();
  for (uint32_t p = 0; p < processes; ++p) {
    const uint32_t* active = activeClocks.data() + size_t{state->getLocationIndex(p)} * words;
    // A clock is kept if it is active in the current location of at least one process.
    for (uint32_t w = 0; w < words; ++w) marks[w] |= active[w];
  }
  int32_t* d = state->getZone();
  const uint32_t zoneDim = state->getDim();
  for (uint32_t k = 1; k < std::min(dim, zoneDim); ++k) {
    // The zone is changed in place, so the caller's state has lost these constraints when put
    // returns.
    if (!base::testBit(marks.data(), k)) dbmReleaseClock(d, zoneDim, k);
  }
  return next->put(state);
}

}  // namespace storage

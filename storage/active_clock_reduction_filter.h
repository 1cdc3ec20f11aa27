// Active clock reduction: forgets the clocks whose values cannot matter any more. A clock is
// active in a location when some path from it reads the clock (in an invariant, a clock guard
// or the property) before an edge surely assigns it; every other clock is released (only
// x >= 0 kept) before a state goes on, so that states differing only in dead clocks become
// equal. The analysis runs in initialise; put is one pass over the processes and one release
// per inactive clock. Created by the NormalisationFilter in front of its splits.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/roles.h"
#include "state/global_state.h"
#include "storage/normalisation_input.h"

namespace storage {

class ActiveClockReductionFilter final
    : public pipeline::AbstractFilter<model::GlobalState, model::GlobalState> {
public:
  // Reacts to "old-marlin:SYSTEM" and "old-marlin:EXPRESSION_INFO" (the property's clocks are
  // active everywhere); forwards nothing.
  void setProperty(const char* key, void* value) override;
  // Recomputes the active clocks of every location from the current properties. Throws
  // base::Bug without a system.
  void initialise() override;
  // Releases the clocks that are inactive in all current locations, except the reference
  // clock and the clock of fastest traces, then passes the state on and returns the answer.
  bool put(model::GlobalState* state) override;

  // The active clocks of a location (by globalIndex) as a clock set; for tests.
  const uint32_t* getActiveClocks(uint32_t location) const {
    return activeClocks.data() + location * words;
  }

private:
  NormalisationInput input;
  uint32_t dim = 1;
  uint32_t words = 1;
  std::vector<uint32_t> activeClocks;  // one clock set of `words` words per location
  std::vector<uint32_t> marks;         // scratch of put, `words` words
};

}  // namespace storage

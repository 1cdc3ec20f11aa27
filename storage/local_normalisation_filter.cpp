/*
 * Extrapolates zones with constants that depend on the current locations. The tables are filled in
 * initialise: each location starts with its local constants and those of the given information,
 * and then takes over larger ones from the targets of its edges. For each state, put gathers the
 * maximum over the rows of its processes into the scratch rows, extrapolates the zone in place and
 * hands the state to the next filter. Because put writes to shared scratch rows, one filter object
 * must not run two puts at once.
 */
#include "storage/local_normalisation_filter.h"

#include <algorithm>
#include <cassert>

#include "base/bit_set.h"
#include "dbm/extrapolation.h"
#include "storage/backward_clock_analysis.h"

namespace storage {

void LocalConstantFilter::setProperty(const char* key, void* value) {
  input.setProperty(key, value);
}

void LocalConstantFilter::initialise() {
  model::System& system = input.requireSystem("local normalisation filter");
  dim = NormalisationInput::dimOf(system);
  const size_t entries = size_t{system.getLocationCount()} * dim;
  lower.assign(entries, DBM_NO_CONSTANT);
  upper.assign(entries, DBM_NO_CONSTANT);
  scratchLower.assign(dim, DBM_NO_CONSTANT);
  scratchUpper.assign(dim, DBM_NO_CONSTANT);

  const std::vector<NormalisationInfo> local = localConstants(system, dim);
  for (uint32_t l = 0; l < system.getLocationCount(); ++l) {
    int32_t* lo = lower.data() + size_t{l} * dim;
    int32_t* up = upper.data() + size_t{l} * dim;
    // The property's constants go into every row, as they matter in whichever location a process
    // is.
    input.info.mergeInto(lo, up, dim);
    local[l].mergeInto(lo, up, dim);
  }

  // A constant of the target holds in the source for every clock the edge may leave alone.
  propagateBackwards(system, dim, [this](const model::Edge& edge, const uint32_t* assigned) {
    const size_t source = size_t(edge.source->globalIndex) * dim;
    const size_t target = size_t(edge.target->globalIndex) * dim;
    bool raised = false;
    for (uint32_t k = 1; k < dim; ++k) {
      // An assigned clock loses its old value on this edge, so the target's constant says nothing
      // about its value in the source.
      if (base::testBit(assigned, k)) continue;
      for (std::vector<int32_t>* table : {&lower, &upper}) {
        int32_t& s = (*table)[source + k];
        const int32_t t = (*table)[target + k];
        // With 3 in the source and 10 in the target, the source becomes 10 and the edge reports a
        // change; with 10 and 3 nothing happens. Values only rise, so repeated passes over a cycle
        // settle.
        if (t > s) {
          s = t;
          raised = true;
        }
      }
    }
    return raised;
  });
}

void LocalConstantFilter::gatherLU(const model::GlobalState& state, int32_t* l, int32_t* u) const {
  assert(state.getDim() == dim && "the state has the dimension of the analysed system");
  // Locals and restrict pointers: the output rows alias neither the tables nor this filter, so
  // the compiler keeps the dimension in a register and vectorises the row maxima.
  const uint32_t n = dim;
  int32_t* __restrict lOut = l;
  int32_t* __restrict uOut = u;
  // Entry 0 belongs to the reference clock and stays 0; the loops below start at clock 1.
  lOut[0] = uOut[0] = 0;
  std::fill(lOut + 1, lOut + n, DBM_NO_CONSTANT);
  std::fill(uOut + 1, uOut + n, DBM_NO_CONSTANT);
  const uint32_t processes = state.getProcessCount();
  for (uint32_t p = 0; p < processes; ++p) {
    const size_t row = size_t{state.getLocationIndex(p)} * n;
    const int32_t* __restrict lo = lower.data() + row;
    const int32_t* __restrict up = upper.data() + row;
    for (uint32_t k = 1; k < n; ++k) {
      lOut[k] = std::max(lOut[k], lo[k]);
      uOut[k] = std::max(uOut[k], up[k]);
    }
  }
}

bool LocalNormalisationFilter::put(model::GlobalState* state) {
  int32_t* m = scratchLower.data();
  int32_t* u = scratchUpper.data();
  gatherLU(*state, m, u);
  // The lower row is overwritten to serve as the single table: a lower constant of 5 and an upper
  // one of 8 give 8.
  for (uint32_t k = 1; k < dim; ++k) m[k] = std::max(m[k], u[k]);
  dbmExtrapolateMaxDiagonal(state->getZone(), dim, m);
  return next->put(state);
}

bool LULocalNormalisationFilter::put(model::GlobalState* state) {
  int32_t* l = scratchLower.data();
  int32_t* u = scratchUpper.data();
  gatherLU(*state, l, u);
  dbmExtrapolateLUDiagonal(state->getZone(), dim, l, u);
  return next->put(state);
}

}  // namespace storage

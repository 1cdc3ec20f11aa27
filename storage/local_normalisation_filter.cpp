/*
 * initialise builds one row of lower and upper constants per location, spreads them backwards over
 * the edges until each source covers its targets, and condenses the rows into a base plus
 * exceptions. For each state, gatherLU combines the base with the exceptions of the current
 * locations, and put extrapolates the state's zone in place before passing it on. put works in the
 * scratch vectors sized by initialise, so initialise must run first, and again when a property
 * changes.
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
    input.info.mergeInto(lo, up, dim);
    local[l].mergeInto(lo, up, dim);
  }

  // A constant of the target holds in the source for every clock the edge may leave alone.
  propagateBackwards(system, dim, [this](const model::Edge& edge, const uint32_t* assigned) {
    // If the target has upper constant 5 for a clock and the source 2, the source rises to 5,
    // unless the edge assigns that clock. Values only rise, and only to constants already in the
    // tables, so the propagation can come to an end. The result tells propagateBackwards whether
    // the source row changed.
    const size_t source = size_t(edge.source->globalIndex) * dim;
    const size_t target = size_t(edge.target->globalIndex) * dim;
    bool raised = false;
    for (uint32_t k = 1; k < dim; ++k) {
      if (base::testBit(assigned, k)) continue;
      for (std::vector<int32_t>* table : {&lower, &upper}) {
        int32_t& s = (*table)[source + k];
        const int32_t t = (*table)[target + k];
        if (t > s) {
          s = t;
          raised = true;
        }
      }
    }
    return raised;
  });
  buildSparseTables(system.getLocationCount());
}

void LocalConstantFilter::buildSparseTables(uint32_t locations) {
  baseLower.assign(dim, DBM_NO_CONSTANT);
  baseUpper.assign(dim, DBM_NO_CONSTANT);
  baseLower[0] = baseUpper[0] = 0;
  // Without locations the base stays at DBM_NO_CONSTANT; the minimum over no rows would leave
  // DBM_MAX_VALUE.
  for (uint32_t k = 1; k < dim && locations > 0; ++k) {
    baseLower[k] = baseUpper[k] = DBM_MAX_VALUE;
    for (uint32_t l = 0; l < locations; ++l) {
      // With upper constants 3, 3 and 7 for a clock, the base is 3 and only the third location
      // gets a bound.
      baseLower[k] = std::min(baseLower[k], lower[size_t{l} * dim + k]);
      baseUpper[k] = std::min(baseUpper[k], upper[size_t{l} * dim + k]);
    }
  }
  // The extra last element closes the range of the last location, so gatherLU can read location +
  // 1 for every location.
  boundsBegin.assign(size_t{locations} + 1, 0);
  bounds.clear();
  for (uint32_t l = 0; l < locations; ++l) {
    boundsBegin[l] = static_cast<uint32_t>(bounds.size());
    const int32_t* lo = lower.data() + size_t{l} * dim;
    const int32_t* up = upper.data() + size_t{l} * dim;
    for (uint32_t k = 1; k < dim; ++k) {
      // One excess is enough to store both values; the other may equal the base, which does not
      // alter the maximum.
      if (lo[k] > baseLower[k] || up[k] > baseUpper[k]) bounds.push_back({k, lo[k], up[k]});
    }
  }
  boundsBegin[locations] = static_cast<uint32_t>(bounds.size());
}

void LocalConstantFilter::gatherLU(const model::GlobalState& state, int32_t* l, int32_t* u) const {
  assert(state.getDim() == dim && "the state has the dimension of the analysed system");
  // Every row is at least the base, so starting from it and raising by the bounds gives the same
  // maximum as comparing whole rows.
  std::copy(baseLower.begin(), baseLower.end(), l);
  std::copy(baseUpper.begin(), baseUpper.end(), u);
  const uint32_t processes = state.getProcessCount();
  for (uint32_t p = 0; p < processes; ++p) {
    const uint32_t location = state.getLocationIndex(p);
    const LocalBound* end = bounds.data() + boundsBegin[location + 1];
    for (const LocalBound* b = bounds.data() + boundsBegin[location]; b != end; ++b) {
      l[b->clock] = std::max(l[b->clock], b->lower);
      u[b->clock] = std::max(u[b->clock], b->upper);
    }
  }
}

bool LocalNormalisationFilter::put(model::GlobalState* state) {
  int32_t* m = scratchLower.data();
  int32_t* u = scratchUpper.data();
  gatherLU(*state, m, u);
  // m is the lower scratch row, overwritten with the larger of both constants; entry 0 keeps the 0
  // of the base.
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

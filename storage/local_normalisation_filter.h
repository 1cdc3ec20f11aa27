// Location-dependent extrapolation for models without difference constraints. Each location
// gets its own constants: those of its invariant and outgoing guards, of the property, and of
// every location reachable from it along edges that do not surely assign the clock. A state is
// extrapolated with the largest constant of its processes' current locations, with one table
// (LocalNormalisationFilter) or with separate lower and upper tables
// (LULocalNormalisationFilter, coarser, only sound for reachability without deadlock). The
// tables are built in initialise; put allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/roles.h"
#include "state/global_state.h"
#include "storage/normalisation_input.h"

namespace storage {

// The per-location lower and upper tables shared by both filters.
class LocalConstantFilter
    : public pipeline::AbstractFilter<model::GlobalState, model::GlobalState> {
public:
  // Reacts to "old-marlin:SYSTEM" and "old-marlin:EXPRESSION_INFO".
  void setProperty(const char* key, void* value) override;
  // Rebuilds the tables from the current properties. Throws base::Bug without a system.
  void initialise() override;

  // dim lower (upper) constants of a location, by globalIndex; for tests.
  const int32_t* getLowerConstants(uint32_t location) const {
    return lower.data() + location * dim;
  }
  const int32_t* getUpperConstants(uint32_t location) const {
    return upper.data() + location * dim;
  }
  uint32_t getDim() const { return dim; }

protected:
  // Fills `l` and `u` (dim entries each) with the largest constants of the state's current
  // locations.
  void gatherLU(const model::GlobalState& state, int32_t* l, int32_t* u) const;

  NormalisationInput input;
  uint32_t dim = 1;
  std::vector<int32_t> lower;  // dim entries per location
  std::vector<int32_t> upper;
  std::vector<int32_t> scratchLower;  // dim entries each, used by put
  std::vector<int32_t> scratchUpper;

private:
  // A location's constants for one clock where they exceed the base.
  struct LocalBound {
    uint32_t clock;
    int32_t lower;
    int32_t upper;
  };
  // The tables for gathering: the constants every location has (dim entries each), and each
  // location's bounds beyond them (bounds[boundsBegin[l]] up to bounds[boundsBegin[l + 1]]).
  // Most clocks have constants in few locations, so a state gathers a few bounds per process
  // instead of a whole row.
  void buildSparseTables(uint32_t locations);
  std::vector<int32_t> baseLower;
  std::vector<int32_t> baseUpper;
  std::vector<uint32_t> boundsBegin;
  std::vector<LocalBound> bounds;
};

class LocalNormalisationFilter final : public LocalConstantFilter {
public:
  // Extrapolates with dbmExtrapolateMaxDiagonal and M = max(L, U), passes the state on and
  // returns the answer.
  bool put(model::GlobalState* state) override;
};

class LULocalNormalisationFilter final : public LocalConstantFilter {
public:
  // Extrapolates with dbmExtrapolateLUDiagonal, passes the state on and returns the answer.
  bool put(model::GlobalState* state) override;
};

}  // namespace storage

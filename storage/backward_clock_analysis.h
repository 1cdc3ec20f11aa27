// The per-location analyses behind active clock reduction and location-dependent
// extrapolation: what a location's invariant and outgoing guards compare its clocks with, the
// clocks an edge's update surely assigns, and the backward flow of per-location facts over the
// edges of each process. They run once per search, when a filter is initialised.
#pragma once

#include <cstdint>
#include <vector>

#include "dbm/dbm.h"
#include "model/system.h"
#include "storage/normalisation_info.h"

namespace storage {

// One NormalisationInfo of dimension `dim` per location (indexed by globalIndex) with the
// constants of the location's invariant and of the clock guards of the edges leaving it.
std::vector<NormalisationInfo> localConstants(model::System& system, uint32_t dim);

// One clock set of dbmClockSetWords(dim) words per edge of `process`, in the order of its
// `edges`, flattened: the clocks that every run of the edge's update assigns (see
// compiler::mustAssignedClocks). Only these may stop a fact from flowing backwards, since a
// clock assigned on some runs only can still carry its old value past the edge.
std::vector<uint32_t> assignedClockSets(const model::Process& process, uint32_t dim);

// Lets facts flow from the targets of edges to their sources: for each process, passes over
// its edges in order call flow(edge, assigned), with `assigned` the edge's clock set, until a
// whole pass in which no call returned true. `flow` must only ever grow the facts it keeps, so
// that the passes end.
template <class Flow> void propagateBackwards(model::System& system, uint32_t dim, Flow flow) {
  const uint32_t words = dbmClockSetWords(dim);
  for (uint32_t p = 0; p < system.getProcessCount(); ++p) {
    const model::Process& process = *system.getProcess(p);
    const std::vector<uint32_t> assigned = assignedClockSets(process, dim);
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t e = 0; e < process.edges.size(); ++e) {
        if (flow(*process.edges[e], assigned.data() + e * words)) changed = true;
      }
    }
  }
}

}  // namespace storage

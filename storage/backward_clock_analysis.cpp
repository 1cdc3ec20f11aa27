/*
 * Gathers per-location clock constants and per-edge assigned clocks by walking every process of
 * the system. The first are indexed by the location's globalIndex, the second by the edge's
 * position in its process, and users must index them the same way.
 */
#include "storage/backward_clock_analysis.h"

#include "base/bit_set.h"
#include "bytecode/code_analysis.h"
#include "dbm/dbm.h"

namespace storage {

std::vector<NormalisationInfo> localConstants(model::System& system, uint32_t dim) {
  std::vector<NormalisationInfo> infos(system.getLocationCount(), NormalisationInfo(dim));
  for (uint32_t p = 0; p < system.getProcessCount(); ++p) {
    model::Process& process = *system.getProcess(p);
    for (model::ControlState* location : process.locationsByNumber) {
      // locationsByNumber can have empty places, which are skipped.
      if (location != nullptr)
        location->accept(infos[static_cast<uint32_t>(location->globalIndex)]);
    }
    for (const base::Ref<model::Edge>& edge : process.edges) {
      // A guard is read before the edge is taken, so its constants belong to the source location.
      edge->accept(infos[static_cast<uint32_t>(edge->source->globalIndex)]);
    }
  }
  return infos;
}

std::vector<uint32_t> assignedClockSets(const model::Process& process, uint32_t dim) {
  const uint32_t words = dbmClockSetWords(dim);
  std::vector<uint32_t> sets(process.edges.size() * words, 0);
  for (size_t e = 0; e < process.edges.size(); ++e) {
    for (int32_t clock : compiler::mustAssignedClocks(process.edges[e]->update.get())) {
      const auto k = static_cast<uint32_t>(clock);
      // Clock 0 is the reference clock and is left out.
      if (clock > 0 && k < dim) base::setBit(sets.data() + e * words, k);
    }
  }
  return sets;
}

}  // namespace storage

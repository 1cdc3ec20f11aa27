#include "storage/convex_hull_state_set.h"

#include <cassert>
#include <cstring>

#include "base/words.h"
#include "dbm/dbm.h"
#include "state/global_state.h"

namespace storage {

namespace {

// Entry words after the header. The names differ from the part words of AbstractStateSet
// (SEARCH_MARK, TRACE_ID), which would otherwise hide these inside the member functions and
// put the search mark and trace id in the middle of the state's copy.
constexpr uint32_t HULL_SEARCH_MARK = AbstractStateSet::HEADER_WORDS;
constexpr uint32_t HULL_TRACE_ID = HULL_SEARCH_MARK + 1;
constexpr uint32_t STATE = HULL_TRACE_ID + 1;

uint32_t wordsFromLocationsToZoneEnd(model::GlobalState& state) {
  const uint32_t dim = state.getDim();
  const auto* end = reinterpret_cast<const uint32_t*>(state.getZone() + dim * dim);
  return static_cast<uint32_t>(end - state.getLocationIndices());
}

// The entry's copy of the zone: its last dim^2 words.
int32_t* zoneOf(uint32_t* entry, uint32_t stateWords, uint32_t dim) {
  return reinterpret_cast<int32_t*>(entry + STATE + stateWords - dim * dim);
}

// Locations and integer values of the entry equal those of the state (metas do not count).
bool discreteEqual(const uint32_t* entry, model::GlobalState& state) {
  const uint32_t words = state.getProcessCount() + 1 + state.getIntegerCount();
  return base::equalWords(entry + STATE, state.getLocationIndices(), words);
}

}  // namespace

ConvexHullStateSet::~ConvexHullStateSet() = default;

AbstractStateSet::StateSet* ConvexHullStateSet::cloneEmpty() { return new ConvexHullStateSet(); }

WordRef ConvexHullStateSet::createEntry(model::GlobalState& state) {
  const uint32_t words = wordsFromLocationsToZoneEnd(state);
  assert((stateWords == 0 || stateWords == words) && "all states of a set share one layout");
  stateWords = words;
  uint32_t* entry = allocator.allocate(STATE + words);
  entry[HULL_SEARCH_MARK] = static_cast<uint32_t>(state.searchMark);
  entry[HULL_TRACE_ID] = static_cast<uint32_t>(state.traceId);
  base::copyWords(entry + STATE, state.getLocationIndices(), words);
  return refOf(allocator, entry);
}

void ConvexHullStateSet::freeEntry(uint32_t* entry) {
  allocator.deallocate(entry, STATE + stateWords);
}

int32_t ConvexHullStateSet::compareEntry(uint32_t* entry, model::GlobalState& state) {
  if (!discreteEqual(entry, state)) return ENTRY_UNRELATED;
  const uint32_t dim = state.getDim();
  int32_t* stored = zoneOf(entry, stateWords, dim);
  int32_t* zone = state.getZone();
  switch (dbmCompare(zone, stored, dim)) {
  case RELATION_SUBSET:
  case RELATION_EQUAL: return ENTRY_COVERS;
  case RELATION_SUPERSET:
    std::memcpy(stored, zone, sizeof(int32_t) * dim * dim);
    return ENTRY_ABSORBED;
  default:
    dbmHullWith(stored, zone, dim);
    std::memcpy(zone, stored, sizeof(int32_t) * dim * dim);
    return ENTRY_ABSORBED;
  }
}

bool ConvexHullStateSet::entryCovers(uint32_t* entry, model::GlobalState& state) {
  if (!discreteEqual(entry, state)) return false;
  const uint32_t dim = state.getDim();
  const int32_t* stored = zoneOf(entry, stateWords, dim);
  switch (dbmCompare(state.getZone(), stored, dim)) {
  case RELATION_SUBSET:
  case RELATION_EQUAL: return true;
  case RELATION_SUPERSET: return false;
  default: dbmHullWith(state.getZone(), stored, dim); return false;
  }
}

void ConvexHullStateSet::readEntry(const uint32_t* entry, model::GlobalState& target) {
  base::copyWords(target.getLocationIndices(), entry + STATE, stateWords);
  target.searchMark = static_cast<int32_t>(entry[HULL_SEARCH_MARK]);
  target.traceId = static_cast<int32_t>(entry[HULL_TRACE_ID]);
}

}  // namespace storage

/*
 * Builds, compares and frees set entries that hold four handles into intern tables plus three
 * plain words. Creating an entry encodes the zone into a reused buffer, interns the four parts and
 * writes down their handles; freeing it releases the same four. Comparisons check the discrete
 * parts first and relate the zones only when those agree, after which the costs are taken into
 * account. The tables and the entries draw on one allocator, so it may be reset only once no entry
 * is left.
 */
#include "storage/shared_state_set.h"

#include "base/hash.h"
#include "base/words.h"
#include "dbm/zone_encoding.h"
#include "property/property_keys.h"
#include "state/global_state.h"

namespace storage {

namespace {

const uint32_t* asWords(const int32_t* values) { return reinterpret_cast<const uint32_t*>(values); }

uint32_t internHashed(InternTable& table, const uint32_t* words, uint32_t n) {
  // The seed is the same for every call, so equal word sequences arrive with equal hashes, which
  // sharing them depends on.
  return table.intern(words, n, base::hashWords(words, n, 0));
}

}  // namespace

SharedStateSet::SharedStateSet(bool compress) : compress(compress) {}

SharedStateSet::~SharedStateSet() = default;

void SharedStateSet::setProperty(const char* key, void* value) {
  if (key == verifier::KEY_REDUCE && value != nullptr) setCompress(*static_cast<bool*>(value));
}

AbstractStateSet::StateSet* SharedStateSet::cloneEmpty() { return new SharedStateSet(compress); }

void SharedStateSet::clear() {
  AbstractStateSet::clear();
  // Entries can outlast the base class's clear, and their handles still lead into the tables, so
  // tables and allocator are kept until none remains.
  if (!hasEntries()) {
    // Nothing refers to the interned parts any more: give their memory back in one go.
    locations.clear();
    integers.clear();
    metas.clear();
    zones.clear();
    allocator.reset();
  }
}

// The callback through which encodeZone gets its room; `set` is the `this` that createEntry
// passes. The buffer only grows: with 40 words in place a request for 25 changes nothing, one for
// 60 resizes it and may move it, so the pointer returned last is the one to use.
uint32_t* SharedStateSet::growEncoding(uint32_t words, void* set) {
  std::vector<uint32_t>& encoding = static_cast<SharedStateSet*>(set)->encoding;
  if (encoding.size() < words) encoding.resize(words);
  return encoding.data();
}

WordRef SharedStateSet::createEntry(model::GlobalState& state) {
  const uint32_t dim = state.getDim();
  const uint32_t* encoded =
      encodeZone(state.getZone(), dim, compress, /*sixteenBit=*/true, growEncoding, this, 0);
  const uint32_t zone = internHashed(zones, encoded, encodedSize(encoded));
  uint32_t* entry = allocator.allocate(ENTRY_WORDS);
  entry[ZONE] = zone;
  entry[LOCATIONS] = internHashed(locations, state.getLocationIndices(), state.getProcessCount());
  entry[INTEGERS] = internHashed(integers, asWords(state.getIntegers()), state.getIntegerCount());
  entry[METAS] = internHashed(metas, asWords(state.getMetaVariables()), state.getMetaCount());
  // Signed values are kept as their bit patterns and cast back when read: -1 is stored as
  // 0xFFFFFFFF and comes out as -1.
  entry[TRACE_ID] = static_cast<uint32_t>(state.traceId);
  entry[COST] = static_cast<uint32_t>(stateCost(state));
  entry[SEARCH_MARK] = static_cast<uint32_t>(state.searchMark);
  return refOf(allocator, entry);
}

void SharedStateSet::freeEntry(uint32_t* entry) {
  // Each release pairs with one intern in createEntry, so a part that two entries share survives
  // the first of them.
  locations.release(entry[LOCATIONS]);
  integers.release(entry[INTEGERS]);
  metas.release(entry[METAS]);
  zones.release(entry[ZONE]);
  allocator.deallocate(entry, ENTRY_WORDS);
}

// Meta variables are not compared: states that differ only in them count as the same discrete
// state.
bool SharedStateSet::discreteEqual(const uint32_t* entry, model::GlobalState& state) const {
  return locations.equal(state.getLocationIndices(), state.getProcessCount(), entry[LOCATIONS]) &&
         integers.equal(asWords(state.getIntegers()), state.getIntegerCount(), entry[INTEGERS]);
}

Relation SharedStateSet::zoneRelation(const uint32_t* entry, model::GlobalState& state,
                                      bool tellEqual) {
  const uint32_t dim = state.getDim();
  // The product is formed in size_t so that it cannot wrap in 32 bits; for dim 3 the room is 9
  // bounds.
  if (scratch.size() < size_t{dim} * dim) scratch.resize(size_t{dim} * dim);
  return encodedRelation(state.getZone(), dim, zones.wordsOf(entry[ZONE]), scratch.data(),
                         tellEqual);
}

int32_t SharedStateSet::compareEntry(uint32_t* entry, model::GlobalState& state) {
  if (!discreteEqual(entry, state)) return ENTRY_UNRELATED;
  // Equal and contained zones are told apart only when the new state is cheaper.
  const int32_t cost = stateCost(state), entryCost = static_cast<int32_t>(entry[COST]);
  return compareWithCost(entry, zoneRelation(entry, state, cost < entryCost), entryCost, cost);
}

bool SharedStateSet::entryCovers(uint32_t* entry, model::GlobalState& state) {
  return discreteEqual(entry, state) &&
         coversWithCost(zoneRelation(entry, state, false), static_cast<int32_t>(entry[COST]),
                        stateCost(state));
}

// The vector lengths come from the tables, not from the target, so the target must already have
// room for them and for the zone.
void SharedStateSet::readEntry(const uint32_t* entry, model::GlobalState& target) {
  auto copy = [](const InternTable& table, uint32_t handle, uint32_t* out) {
    const uint32_t n = table.sizeOf(handle);
    if (n != 0) base::copyWords(out, table.wordsOf(handle), n);
  };
  copy(locations, entry[LOCATIONS], target.getLocationIndices());
  copy(integers, entry[INTEGERS], reinterpret_cast<uint32_t*>(target.getIntegers()));
  copy(metas, entry[METAS], reinterpret_cast<uint32_t*>(target.getMetaVariables()));
  decodeZone(target.getZone(), zones.wordsOf(entry[ZONE]));
  target.searchMark = static_cast<int32_t>(entry[SEARCH_MARK]);
  target.traceId = static_cast<int32_t>(entry[TRACE_ID]);
}

}  // namespace storage

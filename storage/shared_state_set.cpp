/*
 * Keeps each state as an entry of handles into counted intern tables, so states that agree in a
 * part share its words. Creating an entry takes one use of each handle it writes, and freeing it
 * gives the same uses back. Comparisons go through the handles and look at the zone only after the
 * discrete parts match. Entries and tables draw on one allocator, and the encoding and scratch
 * buffers are reused from call to call.
 */
#include "storage/shared_state_set.h"

#include "base/hash.h"
#include "base/words.h"
#include "dbm/zone_encoding.h"
#include "property/property_keys.h"
#include "state/global_state.h"
#include "storage/part_entry.h"

namespace storage {

using namespace part_entry;

namespace {

const uint32_t* asWords(const int32_t* values) { return reinterpret_cast<const uint32_t*>(values); }

// The seed is the same for every call, so equal words get equal hashes, without which intern could
// not find the earlier copy.
uint32_t internHashed(InternTable& table, const uint32_t* words, uint32_t n) {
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
  // While entries remain, their handles still lead into the tables, so neither the tables nor the
  // allocator may be emptied.
  if (!hasEntries()) {
    // Nothing refers to the interned parts any more: give their memory back in one go.
    locations.clear();
    integers.clear();
    metas.clear();
    zones.clear();
    allocator.reset();
  }
}

// Callback for encodeZone, which hands the set back as an untyped pointer. The buffer only grows,
// and growing may move it, so earlier pointers into it are then stale.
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
  const int32_t cost = stateCost(state);
  // No metas, trace id -1, cost 0 and mark 5 give the short form; trace id 7 alone gives the long
  // one.
  const bool longForm =
      needsLongForm(state.getMetaCount() != 0, state.traceId, cost, state.searchMark);
  uint32_t* entry = allocator.allocate(longForm ? LONG_WORDS : SHORT_WORDS);
  entry[ZONE_WORD] = zone;
  entry[LOCATION_WORD] =
      internHashed(locations, state.getLocationIndices(), state.getProcessCount());
  entry[INTEGER_WORD] =
      internHashed(integers, asWords(state.getIntegers()), state.getIntegerCount());
  writeExtras(entry, longForm, state.traceId, cost, state.searchMark);
  if (longForm) {
    // A long entry without metas still interns an empty vector, so freeEntry can release this
    // handle for every long entry.
    entry[META_WORD] = internHashed(metas, asWords(state.getMetaVariables()), state.getMetaCount());
  }
  return refOf(allocator, entry);
}

void SharedStateSet::freeEntry(uint32_t* entry) {
  locations.release(entry[LOCATION_WORD]);
  integers.release(entry[INTEGER_WORD]);
  zones.release(entry[ZONE_WORD]);
  if (isLong(entry)) metas.release(entry[META_WORD]);
  // The size is derived from the mark word, so that word must stay as createEntry wrote it in its
  // long-form bit.
  allocator.deallocate(entry, part_entry::wordsOf(entry));
}

// Metas are not compared: states that differ only in them count as equal here.
bool SharedStateSet::discreteEqual(const uint32_t* entry, model::GlobalState& state) const {
  return locations.equal(state.getLocationIndices(), state.getProcessCount(),
                         entry[LOCATION_WORD]) &&
         integers.equal(asWords(state.getIntegers()), state.getIntegerCount(), entry[INTEGER_WORD]);
}

Relation SharedStateSet::zoneRelation(const uint32_t* entry, model::GlobalState& state,
                                      bool tellEqual) {
  const uint32_t dim = state.getDim();
  if (scratch.size() < size_t{dim} * dim) scratch.resize(size_t{dim} * dim);
  return encodedRelation(state.getZone(), dim, zones.wordsOf(entry[ZONE_WORD]), scratch.data(),
                         tellEqual);
}

int32_t SharedStateSet::compareEntry(uint32_t* entry, model::GlobalState& state) {
  if (!discreteEqual(entry, state)) return ENTRY_UNRELATED;
  // Equal and contained zones are told apart only when the new state is cheaper.
  const int32_t cost = stateCost(state), entryCost = costOf(entry);
  return compareWithCost(entry, zoneRelation(entry, state, cost < entryCost), entryCost, cost);
}

bool SharedStateSet::entryCovers(uint32_t* entry, model::GlobalState& state) {
  return discreteEqual(entry, state) &&
         coversWithCost(zoneRelation(entry, state, false), costOf(entry), stateCost(state));
}

// For a short entry the target's metas stay as they were and its trace id becomes -1.
void SharedStateSet::readEntry(const uint32_t* entry, model::GlobalState& target) {
  auto copy = [](const InternTable& table, uint32_t handle, uint32_t* out) {
    const uint32_t n = table.sizeOf(handle);
    if (n != 0) base::copyWords(out, table.wordsOf(handle), n);
  };
  copy(locations, entry[LOCATION_WORD], target.getLocationIndices());
  copy(integers, entry[INTEGER_WORD], reinterpret_cast<uint32_t*>(target.getIntegers()));
  decodeZone(target.getZone(), zones.wordsOf(entry[ZONE_WORD]));
  if (isLong(entry)) {
    copy(metas, entry[META_WORD], reinterpret_cast<uint32_t*>(target.getMetaVariables()));
  }
  target.searchMark = searchMarkOf(entry);
  target.traceId = traceIdOf(entry);
}

}  // namespace storage

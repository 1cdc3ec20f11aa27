/*
 * Turns a symbolic state into a small entry of handles and back, and answers whether a new state
 * and a stored one cover each other. createEntry interns the vectors and the zone in two shared
 * storages; the comparing and reading methods pass the entry's handles to those same storages.
 * Storages are created on first need, so an entry exists only while both do. Dropping them
 * therefore comes after the entries are gone, and the remembered integer handle must be
 * invalidated with them.
 */
#include "storage/storage_state_set.h"

#include <algorithm>

#include "base/hash.h"
#include "property/property_keys.h"
#include "state/global_state.h"
#include "storage/abstract_zone_storage.h"
#include "storage/copy_int_storage.h"
#include "storage/part_entry.h"

namespace storage {

using namespace part_entry;

namespace {

// The parts' hash for the intern tables of the storages. The tables hand out handles and are
// never enumerated, so the fast hash is used rather than the state hash of the key table.
uint32_t hashOf(const int32_t* values, uint32_t n) {
  return base::quickHashWords(reinterpret_cast<const uint32_t*>(values), n);
}

const int32_t* locationsOf(model::GlobalState& state) {
  return reinterpret_cast<const int32_t*>(state.getLocationIndices());
}

}  // namespace

StorageStateSet::StorageStateSet(bool compress) : compress(compress) {}

// Members are destroyed in reverse order of declaration, so both storages go before
// discreteAllocator and before the base class with its allocator, from which they draw their
// words.
StorageStateSet::~StorageStateSet() = default;

// Each storage is made only when absent, so repeated calls are harmless and createEntry works
// without a prior initialise.
void StorageStateSet::createStorages() {
  if (!discrete) {
    discrete = createDiscreteStorage(discreteAllocator, 0,
                                     compress ? DISCRETE_COMPRESS_INT : DISCRETE_COPY_INT);
  }
  if (!zones) {
    zones = createZoneStorage(allocator, 0, compress ? ZONE_MIN_DBM_INT16 : ZONE_DBM_INT16);
  }
}

void StorageStateSet::initialise() { createStorages(); }

void StorageStateSet::setCompress(bool on) {
  if (on == compress) return;
  compress = on;
  // Entries hold handles into the storages, and the storages hold words of the allocators, hence
  // the order: entries, storages, allocators.
  forgetAll();
  recentIntegers.valid = false;
  discrete.reset();
  zones.reset();
  allocator.reset();
  discreteAllocator.reset();
}

void StorageStateSet::clear() {
  if (discrete && holdsOnlyPlainEntries()) {
    // Every entry would be freed: drop them all with the storages instead of one by one (a
    // search's passed list of millions of states is cleared at its end).
    forgetAll();
  } else {
    AbstractStateSet::clear();
  }
  // Entries that survive, being locked or marked, still need their handles, so the storages are
  // emptied only when none is left.
  if (!hasEntries() && discrete) {
    // Nothing refers to the storages any more: give their memory back in one go.
    recentIntegers.valid = false;
    discrete->clear();
    zones->clear();
    allocator.reset();
    discreteAllocator.reset();
  }
}

void StorageStateSet::setProperty(const char* key, void* value) {
  if (key == verifier::KEY_REDUCE && value != nullptr) setCompress(*static_cast<bool*>(value));
}

AbstractStateSet::StateSet* StorageStateSet::cloneEmpty() { return new StorageStateSet(compress); }

// The bucket counts are widened before multiplying: 2^30 buckets of 4 bytes make 2^32, which would
// wrap to 0 in 32 bits.
uint64_t StorageStateSet::getMemoryBytes() {
  uint64_t bytes =
      allocator.bytesInUse() + discreteAllocator.bytesInUse() + 4 * uint64_t{getBucketCount()};
  if (discrete) bytes += 4 * uint64_t{static_cast<CopyIntStorage&>(*discrete).getBucketCount()};
  if (zones) bytes += 4 * uint64_t{static_cast<AbstractZoneStorage&>(*zones).getBucketCount()};
  return bytes;
}

WordRef StorageStateSet::createEntry(model::GlobalState& state) {
  createStorages();
  const uint32_t processCount = state.getProcessCount();
  const uint32_t nInt = state.getIntegerCount();
  const uint32_t nMeta = state.getMetaCount();
  const uint32_t dim = state.getDim();
  const int32_t* integers = state.getIntegers();
  const int32_t* metas = state.getMetaVariables();
  const int32_t* zone = state.getZone();
  const int32_t* locations = locationsOf(state);

  const int32_t cost = stateCost(state);
  const bool longForm = needsLongForm(nMeta != 0, state.traceId, cost, state.searchMark);
  // This pointer is still written after zones->store, which draws on the same allocator, so
  // allocation must not move existing blocks.
  uint32_t* entry = allocator.allocate(longForm ? LONG_WORDS : SHORT_WORDS);
  const WordRef ref = refOf(allocator, entry);
  entry[INTEGER_WORD] = storeIntegers(integers, nInt);
  entry[ZONE_WORD] = zones->store(zone, dim, hashOf(zone, dim * dim));
  entry[LOCATION_WORD] = discrete->store(locations, processCount, hashOf(locations, processCount));
  writeExtras(entry, longForm, state.traceId, cost, state.searchMark);
  if (longForm) entry[META_WORD] = discrete->store(metas, nMeta, hashOf(metas, nMeta));
  return ref;
}

uint32_t StorageStateSet::storeIntegers(const int32_t* values, uint32_t n) {
  // The length is compared first so that std::equal stays within the remembered vector. With (4,
  // 7) remembered, (4, 7) returns its handle at once, while (4, 7, 1) is hashed and stored.
  if (recentIntegers.valid && recentIntegers.values.size() == n &&
      std::equal(values, values + n, recentIntegers.values.begin())) {
    return recentIntegers.handle;
  }
  const uint32_t handle = discrete->store(values, n, hashOf(values, n));
  recentIntegers.remember(values, n, handle);
  return handle;
}

// Only the zone is released. The discrete vectors stay until their whole storage is dropped, so
// the handle in recentIntegers outlives the entry it came from.
void StorageStateSet::freeEntry(uint32_t* entry) {
  zones->release(entry[ZONE_WORD]);
  allocator.deallocate(entry, part_entry::wordsOf(entry));
}

// Meta variables are not compared: states that differ only in them count as equal here.
bool StorageStateSet::discreteEqual(const uint32_t* entry, model::GlobalState& state) const {
  return discrete->equal(locationsOf(state), state.getProcessCount(), entry[LOCATION_WORD]) &&
         discrete->equal(state.getIntegers(), state.getIntegerCount(), entry[INTEGER_WORD]);
}

Relation StorageStateSet::zoneRelation(const uint32_t* entry, model::GlobalState& state,
                                       bool tellEqual) {
  return zones->relation(state.getZone(), state.getDim(), entry[ZONE_WORD], tellEqual);
}

int32_t StorageStateSet::compareEntry(uint32_t* entry, model::GlobalState& state) {
  if (!discreteEqual(entry, state)) return ENTRY_UNRELATED;
  // Equal and contained zones are told apart only when the new state is cheaper.
  const int32_t cost = stateCost(state), entryCost = costOf(entry);
  // A new cost of 3 against a stored 5 asks for the exact relation; 5 against 5 does not.
  return compareWithCost(entry, zoneRelation(entry, state, cost < entryCost), entryCost, cost);
}

bool StorageStateSet::entryCovers(uint32_t* entry, model::GlobalState& state) {
  return discreteEqual(entry, state) &&
         coversWithCost(zoneRelation(entry, state, false), costOf(entry), stateCost(state));
}

// The target's arrays must already fit the model, as the storages write straight into them. A
// short entry leaves the target's meta variables untouched.
void StorageStateSet::readEntry(const uint32_t* entry, model::GlobalState& target) {
  discrete->read(reinterpret_cast<int32_t*>(target.getLocationIndices()), entry[LOCATION_WORD]);
  const uint32_t nInt = discrete->read(target.getIntegers(), entry[INTEGER_WORD]);
  // Successors computed from this state often keep its integers, so storeIntegers can then reuse
  // the handle.
  recentIntegers.remember(target.getIntegers(), nInt, entry[INTEGER_WORD]);
  zones->read(target.getZone(), entry[ZONE_WORD]);
  if (isLong(entry)) discrete->read(target.getMetaVariables(), entry[META_WORD]);
  target.searchMark = searchMarkOf(entry);
  target.traceId = traceIdOf(entry);
}

}  // namespace storage

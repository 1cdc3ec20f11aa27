/*
 * Stores states in a chained hash table and keeps only those that no other entry was found to
 * cover. An add walks the one chain of its hash, where the subclass's compareEntry may widen an
 * entry, reject the state or drop entries through removeCovered; only then is a new entry created
 * and linked in. The flag word decides an entry's lifetime: one that leaves the table while
 * waiting stays allocated until unlock reaches it. Methods that take a key first follow its
 * forwarding links, so an old key still leads to the entry that replaced it.
 */
#include "storage/abstract_state_set.h"

#include <cassert>

#include "base/hash.h"
#include "state/global_state.h"
#include "state/model_context.h"

namespace storage {

// Without a cost function the states tie at 0, and compareWithCost then decides by the zone
// relation alone.
int32_t stateCost(model::GlobalState& state) {
  const model::StateCostFunction cost = state.getContext().costFunction;
  return cost != nullptr ? cost(&state) : 0;
}

AbstractStateSet::AbstractStateSet() : buckets(size_t{1} << INITIAL_BITS, 0) {}

AbstractStateSet::~AbstractStateSet() = default;

// The location hash seeds the hash of the integers, so both vectors count. Zones and meta
// variables stay out: states that differ only there share a chain.
uint32_t AbstractStateSet::discreteHash(const model::GlobalState& state) {
  auto& s = const_cast<model::GlobalState&>(state);
  const uint32_t h = base::hashWords(s.getLocationIndices(), s.getProcessCount(), 0);
  return base::hashWords(reinterpret_cast<const uint32_t*>(s.getIntegers()), s.getIntegerCount(),
                         h);
}

void AbstractStateSet::insert(uint32_t* entry, WordRef ref) {
  WordRef& slot = buckets[bucketOf(entry[HASH_WORD])];
  entry[LINK_WORD] = slot;
  slot = ref;
  // About one entry per bucket: every chain entry an add walks is a cache miss (entries lie
  // wherever their pool put them), and a new state walks its whole chain. Four bytes more per
  // stored state buy about 5% of a whole exploration over two entries per bucket.
  if (storedCount > buckets.size()) grow();
}

// Entries are relinked in place, so keys stay valid. The bit count must rise before bucketOf is
// called: with 13 bits the shift is 19 instead of 20, and bucket k splits into 2k and 2k + 1.
void AbstractStateSet::grow() {
  decltype(buckets) grown(buckets.size() * 2, 0);
  ++bits;
  for (WordRef chain : buckets) {
    while (chain != 0) {
      uint32_t* entry = wordsOfEntry(chain);
      const WordRef following = entry[LINK_WORD];
      WordRef& slot = grown[bucketOf(entry[HASH_WORD])];
      entry[LINK_WORD] = slot;
      slot = chain;
      chain = following;
    }
  }
  buckets.swap(grown);
}

void AbstractStateSet::unlinkFromTable(uint32_t* entry) {
  WordRef* holder = &buckets[bucketOf(entry[HASH_WORD])];
  while (*holder != 0 && wordsOfEntry(*holder) != entry) holder = &wordsOfEntry(*holder)[LINK_WORD];
  assert(*holder != 0 && "a stored entry is in the chain of its hash");
  *holder = entry[LINK_WORD];
  // The link must not keep pointing into the chain, because addHashed may reuse this word for
  // forwarding.
  entry[LINK_WORD] = 0;
}

void AbstractStateSet::release(uint32_t* entry) {
  --liveEntries;
  freeEntry(entry);
}

int32_t AbstractStateSet::add(model::GlobalState& state, bool wait, void const*& key, bool mark) {
  return addHashed(state, hashState(state), wait, key, mark);
}

// The key is written only when the result has STATE_PUSH_KEY; otherwise the caller has nothing new
// to queue.
int32_t AbstractStateSet::addHashed(model::GlobalState& state, uint32_t hash, bool wait,
                                    void const*& key, bool mark) {
  markRequest = mark;
  // Set even if the state turns out to be covered, so holdsOnlyPlainEntries may answer false
  // needlessly but not true wrongly.
  keptEntries = keptEntries || wait || mark;
  // Whatever path leaves add, no removed entry may stay pending for the next one: it keeps its
  // lock and is unlocked when its key is popped.
  struct ClearPending {
    uint32_t*& pending;
    ~ClearPending() { pending = nullptr; }
  } clearPending{pendingWaiting};

  for (WordRef ref = buckets[bucketOf(hash)]; ref != 0;) {
    uint32_t* entry = wordsOfEntry(ref);
    ref = entry[LINK_WORD];  // read first: the entry may be removed and freed by compareEntry
    if (entry[HASH_WORD] != hash) continue;
    switch (compareEntry(entry, state)) {
    case ENTRY_ABSORBED:
      // The request may come from an entry removed earlier in this walk, not just from the caller.
      if (markRequest) entry[FLAGS_WORD] |= ENTRY_MARKED;
      if ((entry[FLAGS_WORD] & ENTRY_WAITING) || !wait) return STATE_ACCEPTED;
      entry[FLAGS_WORD] |= ENTRY_WAITING;
      key = entry;
      return STATE_ACCEPTED | STATE_PUSH_KEY;
    case ENTRY_COVERS:
      if (markRequest) entry[FLAGS_WORD] |= ENTRY_MARKED;
      return 0;
    default: break;
    }
  }

  const WordRef ref = createEntry(state);
  uint32_t* entry = wordsOfEntry(ref);
  ++liveEntries;
  entry[HASH_WORD] = hash;
  entry[FLAGS_WORD] = markRequest ? ENTRY_STORED | ENTRY_MARKED : ENTRY_STORED;
  ++storedCount;
  insert(entry, ref);
  // The removed entry's key is already queued, so no second key is pushed. The new entry waits
  // even if the caller passed wait as false.
  if (pendingWaiting != nullptr) {
    entry[FLAGS_WORD] |= ENTRY_WAITING;
    pendingWaiting[LINK_WORD] = ref;
    pendingWaiting[FLAGS_WORD] = (pendingWaiting[FLAGS_WORD] & ~ENTRY_WAITING) | ENTRY_FORWARDED;
    pendingWaiting = nullptr;
    return STATE_ACCEPTED;
  }
  if (wait) {
    entry[FLAGS_WORD] |= ENTRY_WAITING;
    key = entry;
    return STATE_ACCEPTED | STATE_PUSH_KEY;
  }
  return STATE_ACCEPTED;
}

void AbstractStateSet::removeCovered(uint32_t* entry) {
  entry[FLAGS_WORD] &= ~ENTRY_STORED;
  unlinkFromTable(entry);
  --storedCount;
  if (entry[FLAGS_WORD] & ENTRY_MARKED) markRequest = true;
  // A further locked entry of the same add is not forwarded; it stays unstored until unlock frees
  // it.
  if (!(entry[FLAGS_WORD] & ENTRY_WAITING)) {
    release(entry);
  } else if (pendingWaiting == nullptr) {
    pendingWaiting = entry;
  }
}

// On equal zones a tie keeps the old entry. With entry cost 5 and state cost 3 the entry is
// removed; with 3 and 3 it covers the state. A smaller zone at lower cost leaves both stored.
int32_t AbstractStateSet::compareWithCost(uint32_t* entry, Relation relation, int32_t entryCost,
                                          int32_t cost) {
  switch (relation) {
  case RELATION_SUPERSET:
    if (entryCost >= cost) removeCovered(entry);
    return ENTRY_UNRELATED;
  case RELATION_SUBSET: return cost < entryCost ? ENTRY_UNRELATED : ENTRY_COVERS;
  case RELATION_EQUAL:
    if (cost >= entryCost) return ENTRY_COVERS;
    removeCovered(entry);
    return ENTRY_UNRELATED;
  default: return ENTRY_UNRELATED;
  }
}

bool AbstractStateSet::covers(model::GlobalState& state) {
  return coversHashed(state, hashState(state));
}

bool AbstractStateSet::coversHashed(model::GlobalState& state, uint32_t hash) {
  for (WordRef ref = buckets[bucketOf(hash)]; ref != 0;) {
    uint32_t* entry = wordsOfEntry(ref);
    ref = entry[LINK_WORD];
    if (entry[HASH_WORD] == hash && entryCovers(entry, state)) return true;
  }
  return false;
}

uint32_t* AbstractStateSet::follow(void const* key) const {
  auto* entry = const_cast<uint32_t*>(static_cast<const uint32_t*>(key));
  while (entry[FLAGS_WORD] & ENTRY_FORWARDED) entry = wordsOfEntry(entry[LINK_WORD]);
  return entry;
}

bool AbstractStateSet::isStored(void const* key) {
  return (follow(key)[FLAGS_WORD] & ENTRY_STORED) != 0;
}

bool AbstractStateSet::isMarked(void const* key) {
  return (follow(key)[FLAGS_WORD] & ENTRY_MARKED) != 0;
}

void AbstractStateSet::readState(void const* key, model::GlobalState& target) {
  readEntry(follow(key), target);
}

// Frees each forwarded entry on the way, reading its link first, so the old key is invalid
// afterwards. The last entry survives only if it is still stored.
void AbstractStateSet::unlock(void const* key) {
  auto* entry = const_cast<uint32_t*>(static_cast<const uint32_t*>(key));
  while (entry[FLAGS_WORD] & ENTRY_FORWARDED) {
    uint32_t* following = wordsOfEntry(entry[LINK_WORD]);
    release(entry);
    entry = following;
  }
  entry[FLAGS_WORD] &= ~ENTRY_WAITING;
  if (!(entry[FLAGS_WORD] & ENTRY_STORED)) release(entry);
}

void AbstractStateSet::remove(void const* key) {
  uint32_t* entry = follow(key);
  if (!(entry[FLAGS_WORD] & ENTRY_STORED)) return;
  entry[FLAGS_WORD] &= ~ENTRY_STORED;
  unlinkFromTable(entry);
  --storedCount;
  // Still queued: the entry and its forwarding path must outlive this call, and unlock frees them
  // later.
  if (entry[FLAGS_WORD] & ENTRY_WAITING) return;
  auto* path = const_cast<uint32_t*>(static_cast<const uint32_t*>(key));
  while (path != entry) {
    uint32_t* following = wordsOfEntry(path[LINK_WORD]);
    release(path);
    path = following;
  }
  release(entry);
}

// Waiting or marked entries survive. Pushing them back at the front reverses their order within
// the bucket.
void AbstractStateSet::clear() {
  for (WordRef& slot : buckets) {
    WordRef chain = slot;
    slot = 0;
    while (chain != 0) {
      uint32_t* entry = wordsOfEntry(chain);
      const WordRef following = entry[LINK_WORD];
      if (entry[FLAGS_WORD] & (ENTRY_WAITING | ENTRY_MARKED)) {
        entry[LINK_WORD] = slot;
        slot = chain;
      } else {
        --storedCount;
        release(entry);
      }
      chain = following;
    }
  }
  if (liveEntries == 0) keptEntries = false;
}

// Stored entries go even when waiting, so their keys must not be used again.
void AbstractStateSet::destroyAll() {
  for (WordRef& slot : buckets) {
    WordRef chain = slot;
    slot = 0;
    while (chain != 0) {
      uint32_t* entry = wordsOfEntry(chain);
      chain = entry[LINK_WORD];
      release(entry);
    }
  }
  storedCount = 0;
  if (liveEntries == 0) keptEntries = false;
}

void AbstractStateSet::forgetAll() {
  std::fill(buckets.begin(), buckets.end(), 0);
  storedCount = 0;
  liveEntries = 0;
  pendingWaiting = nullptr;
  keptEntries = false;
}

Enumerator<void const*>* AbstractStateSet::enumerate() { return new SetEnumerator(*this); }

bool AbstractStateSet::SetEnumerator::next(void const*& key) {
  while (entry == 0) {
    if (bucket >= set.buckets.size()) return false;
    entry = set.buckets[bucket++];
  }
  uint32_t* words = set.wordsOfEntry(entry);
  key = words;
  // The link is read before the key is handed out, so the caller may remove the returned entry,
  // but not the one after it.
  entry = words[LINK_WORD];
  return true;
}

}  // namespace storage

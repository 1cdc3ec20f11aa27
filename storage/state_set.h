#pragma once
// The interface of state sets: stores of symbolic states with inclusion checking, whose
// entries are named by keys. A key can be locked while the state waits in a waiting order;
// a locked entry that leaves the set stays readable through its key until the order lets go
// of it (unlock).

#include <cstdint>

#include "base/object.h"
#include "pipeline/connectable.h"

namespace model {
class GlobalState;
}

namespace storage {

// Result bits of StateSet::add.
enum StateSetResult : int32_t {
  STATE_ACCEPTED = 1,  // the state was not covered and is stored
  STATE_PUSH_KEY = 2,  // the key written by add must be pushed on the waiting order
};

// Walks keys one after the other. Created by the set it walks, freed through its count; the
// set must outlive it and stay unchanged while it walks.
template <class T> class Enumerator : public base::Object {
public:
  // True and the next key, or false at the end.
  virtual bool next(T& key) = 0;
};

template <class T> class StateSet : public virtual pipeline::Connectable {
public:
  // Stores a copy of the state unless a stored entry covers it, and removes the entries it
  // covers. With wait, the new entry is locked and its key written to `key` (result
  // STATE_ACCEPTED | STATE_PUSH_KEY), unless it takes over the place in the waiting order of a
  // removed locked entry (result STATE_ACCEPTED only). mark makes the entries it meets marked.
  virtual int32_t add(model::GlobalState& state, bool wait, T& key, bool mark) = 0;
  // Whether a stored entry covers the state. May widen the state's zone in sets that merge
  // zones.
  virtual bool covers(model::GlobalState& state) = 0;
  // add and covers for a caller that has already computed the state's discrete hash
  // (AbstractStateSet::discreteHash), so that a set keyed by it need not hash again. Other sets
  // ignore the hash.
  virtual int32_t addHashed(model::GlobalState& state, uint32_t discreteHash, bool wait, T& key,
                            bool mark) {
    (void)discreteHash;
    return add(state, wait, key, mark);
  }
  virtual bool coversHashed(model::GlobalState& state, uint32_t discreteHash) {
    (void)discreteHash;
    return covers(state);
  }
  // Takes the keyed entry out of the set; it is freed unless it is locked.
  virtual void remove(T key) = 0;
  // Writes the keyed entry's state (discrete part, zone, searchMark, traceId) into target.
  virtual void readState(T key, model::GlobalState& target) = 0;
  // The key left the waiting order: the entry is unlocked, and freed when it is no longer
  // stored. The key must not be used afterwards.
  virtual void unlock(T key) = 0;
  virtual bool isStored(T key) = 0;
  virtual bool isMarked(T key) = 0;
  // Frees every entry that is neither locked nor marked.
  virtual void clear() = 0;
  // A new enumerator over the stored entries.
  virtual Enumerator<T>* enumerate() = 0;
  // A new empty set of the same class and settings; the caller owns it.
  virtual StateSet* cloneEmpty() = 0;
  // The number of stored entries.
  virtual uint32_t size() = 0;
};

}  // namespace storage

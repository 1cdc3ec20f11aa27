/*
 * Runs the waiting and the passed states of a search from one set and one order. put adds a state
 * to the set and queues its key when the set asks for that; get pops keys until one is still
 * stored and hands out the list itself as the reference. There is thus a single current key, and a
 * reference must be released before the next put, get or clear.
 */
#include "storage/simple_passed_waiting_list.h"

#include <cassert>
#include <cstring>

#include "base/errors.h"
#include "property/property_keys.h"

namespace storage {

namespace {

void registerStatistic(verifier::StatisticsCollector& collector,
                       verifier::StatisticsProvider* provider, int32_t id, const char* name) {
  collector.addStatistic(verifier::StatisticDescriptor{id, provider, "Passed/Waiting set", name,
                                                       "states", /*firstFlag=*/0, /*secondFlag=*/1,
                                                       /*option=*/1});
}

}  // namespace

template <class T>
SimplePassedWaitingList<T>::SimplePassedWaitingList(StateSet<T>* set, StateOrder<T>* order)
    : set(set), order(order) {
  parts.add(set);
  parts.add(order);
}

// The registered descriptors point to this list, so it leaves the collector before it goes.
template <class T> SimplePassedWaitingList<T>::~SimplePassedWaitingList() { setCollector(nullptr); }

template <class T> void SimplePassedWaitingList<T>::setProperty(const char* key, void* value) {
  CompoundPassedWaitingList::setProperty(key, value);
  if (key == verifier::KEY_STATISTICS) {
    auto* collector = static_cast<verifier::StatisticsCollector*>(value);
    setCollector(collector);
    if (collector != nullptr) {
      // The ids given here are the ones statisticValue switches on, so both places change
      // together.
      registerStatistic(*collector, this, 1, "Size");
      registerStatistic(*collector, this, 2, "Load");
    }
  }
}

template <class T> int32_t SimplePassedWaitingList<T>::statisticValue(int32_t id) {
  switch (id) {
  case 1: return static_cast<int32_t>(storedCount());
  case 2: return static_cast<int32_t>(size());
  default: throw base::Bug("Unknown statistics ID");
  }
}

template <class T> bool SimplePassedWaitingList<T>::put(model::GlobalState* state) {
  assert(!outstanding && "release the waiting reference before adding successors");
  T key{};
  const int32_t result = set->add(*state, true, key, false);
  // The two bits are tested apart because a state can be accepted without a new key, as when it
  // takes over the waiting place of a state it covers.
  if (result & STATE_PUSH_KEY) order->push(state, key);
  return (result & STATE_ACCEPTED) != 0;
}

template <class T> bool SimplePassedWaitingList<T>::get(GlobalStateReference*& reference) {
  T key{};
  while (order->pop(key)) {
    if (set->isStored(key)) {
      // The popped key stays locked while it is handed out; getState and release work on it, and
      // release gives the lock back.
      current = key;
      outstanding = true;
      reference = this;
      return true;
    }
    set->unlock(key);
  }
  return false;
}

template <class T> void SimplePassedWaitingList<T>::getState(model::GlobalState& target) {
  set->readState(current, target);
}

template <class T> void SimplePassedWaitingList<T>::release(bool discard) {
  // Removal comes before unlocking, while the lock still holds the entry that remove works on.
  if (discard) set->remove(current);
  set->unlock(current);
  outstanding = false;
}

template <class T> bool SimplePassedWaitingList<T>::addPassed(model::GlobalState& state) {
  T key{};
  // Without the waiting flag the key is not queued, so get does not hand this state out.
  return (set->add(state, false, key, false) & STATE_ACCEPTED) != 0;
}

template <class T> void SimplePassedWaitingList<T>::clear() {
  assert(!outstanding && "no waiting reference may be outstanding when a list is cleared");
  T key{};
  while (order->pop(key)) set->unlock(key);
  // The set is cleared only after the order is drained, because the locks of the waiting keys have
  // to be returned while those keys still refer to entries.
  set->clear();
}

template <class T>
pipeline::Source<GlobalStateReference*>* SimplePassedWaitingList<T>::enumerate() {
  return new Enum(*set);
}

template <class T> bool SimplePassedWaitingList<T>::Enum::get(GlobalStateReference*& reference) {
  if (!keys->next(current)) return false;
  // Every call returns this same object, so a caller must read a state before asking for the next
  // one.
  reference = this;
  return true;
}

// The member definitions live in this source file, so a list over another key type needs its own
// instantiation here.
template class SimplePassedWaitingList<void const*>;

}  // namespace storage

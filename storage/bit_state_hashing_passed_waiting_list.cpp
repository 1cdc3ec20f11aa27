/*
 * Feeds a search from a state set and an order of (bit, key) items. put adds a state to the set
 * and queues its item, get pops items until one is still worth exploring and hands out the list
 * itself as the reference, and release marks that state explored and drops it from the set. Since
 * currentBit and current hold a single item, a reference must be released before the next put or
 * clear.
 */
#include "storage/bit_state_hashing_passed_waiting_list.h"

#include <cassert>

#include "base/errors.h"
#include "property/property_keys.h"

namespace storage {

template <class T>
BitStateHashingPassedWaitingList<T>::BitStateHashingPassedWaitingList(StateSet<T>* set,
                                                                      StateOrder<Item>* order)
    : set(set), order(order), table(0) {
  parts.add(set);
  parts.add(order);
}

template <class T> BitStateHashingPassedWaitingList<T>::~BitStateHashingPassedWaitingList() {
  setCollector(nullptr);
}

template <class T> void BitStateHashingPassedWaitingList<T>::initialise() {
  CompoundPassedWaitingList::initialise();
  table.allocateAndZero();
}

template <class T>
void BitStateHashingPassedWaitingList<T>::setProperty(const char* key, void* value) {
  CompoundPassedWaitingList::setProperty(key, value);
  if (key == verifier::KEY_PASSEDSIZE && value != nullptr) {
    table.resize(static_cast<uint32_t>(*static_cast<const int32_t*>(value)));
  } else if (key == verifier::KEY_STATISTICS) {
    auto* collector = static_cast<verifier::StatisticsCollector*>(value);
    setCollector(collector);
    if (collector != nullptr) {
      collector->addStatistic(verifier::StatisticDescriptor{1, this, "Passed/Waiting set", "Load",
                                                            "states", /*firstFlag=*/0,
                                                            /*secondFlag=*/1, /*option=*/1});
    }
  }
}

template <class T> int32_t BitStateHashingPassedWaitingList<T>::statisticValue(int32_t id) {
  if (id != 1) throw base::Bug("Unknown statistics ID");
  return static_cast<int32_t>(size());
}

template <class T> bool BitStateHashingPassedWaitingList<T>::put(model::GlobalState* state) {
  assert(!outstanding && "release the waiting reference before adding successors");
  T key{};
  const int32_t result = set->add(*state, true, key, false);
  // The bit is computed while the full state is at hand, so get can test it without reading the
  // state back. Acceptance is a separate flag and does not depend on whether a key was queued.
  if (result & STATE_PUSH_KEY) order->push(state, Item(table.bitOf(*state), key));
  return (result & STATE_ACCEPTED) != 0;
}

template <class T> bool BitStateHashingPassedWaitingList<T>::get(GlobalStateReference*& reference) {
  Item item;
  while (order->pop(item)) {
    // An item is stale when the set no longer stores its key or when its bit was set after it was
    // queued.
    if (set->isStored(item.second) && !table.test(item.first)) {
      currentBit = item.first;
      current = item.second;
      outstanding = true;
      reference = this;
      return true;
    }
    // A popped key is unlocked once: here when skipped, in release when handed out, or in clear.
    set->unlock(item.second);
  }
  return false;
}

template <class T> void BitStateHashingPassedWaitingList<T>::release(bool discard) {
  // A discarded state leaves its bit as it was, so it can be accepted and explored later.
  if (!discard) table.testAndSet(currentBit);
  set->remove(current);
  set->unlock(current);
  outstanding = false;
}

template <class T> bool BitStateHashingPassedWaitingList<T>::addPassed(model::GlobalState& state) {
  return table.testAndSet(table.bitOf(state));
}

template <class T> void BitStateHashingPassedWaitingList<T>::clear() {
  assert(!outstanding && "no waiting reference may be outstanding when a list is cleared");
  // The order is drained first, while the queued keys still refer to entries of the set.
  Item item;
  while (order->pop(item)) set->unlock(item.second);
  set->clear();
  table.allocateAndZero();
}

template class BitStateHashingPassedWaitingList<void const*>;

}  // namespace storage

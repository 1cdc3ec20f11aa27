#pragma once
// The passed and waiting list over a state set: the set stores every accepted state with
// inclusion checking and locks the waiting ones; the order holds the keys of the waiting
// states. A key whose entry left the set (a larger state covered it) is skipped and unlocked
// when it comes up. The list owns its set and order.

#include "property/statistics.h"
#include "storage/passed_waiting_list.h"
#include "storage/state_order.h"
#include "storage/state_set.h"

namespace storage {

template <class T>
class SimplePassedWaitingList : public CompoundPassedWaitingList,
                                public verifier::AbstractStatisticsProvider,
                                public GlobalStateReference {
public:
  // Takes ownership of both parts.
  SimplePassedWaitingList(StateSet<T>* set, StateOrder<T>* order);
  ~SimplePassedWaitingList() override;

  // Forwards the property to the parts; "old-marlin:STATISTICS" also registers the counters
  // "Size" (stored states, id 1) and "Load" (waiting states, id 2) with the collector.
  void setProperty(const char* key, void* value) override;

  bool put(model::GlobalState* state) override;
  bool get(GlobalStateReference*& reference) override;
  uint32_t size() override { return order->size(); }
  pipeline::Source<GlobalStateReference*>* enumerate() override;
  bool addPassed(model::GlobalState& state) override;
  void clear() override;
  uint32_t storedCount() override { return set->size(); }

  void getState(model::GlobalState& target) override;
  void release(bool discard) override;

  int32_t statisticValue(int32_t id) override;

  StateSet<T>* getSet() { return set; }

  // Walks every stored state of a list; its references read entries and release nothing.
  class Enum : public pipeline::Source<GlobalStateReference*>, public GlobalStateReference {
  public:
    explicit Enum(StateSet<T>& set) : set(set), keys(set.enumerate()) {}
    bool get(GlobalStateReference*& reference) override;
    void getState(model::GlobalState& target) override { set.readState(current, target); }
    void release(bool) override {}

  private:
    StateSet<T>& set;
    base::Ref<Enumerator<T>> keys;
    T current{};
  };

private:
  StateSet<T>* set;      // owned through parts
  StateOrder<T>* order;  // owned through parts
  T current{};
  bool outstanding = false;  // a reference was handed out and not yet released
};

extern template class SimplePassedWaitingList<void const*>;

}  // namespace storage

#pragma once
// A passed and waiting list for bit-state hashing: waiting states are kept in a state set,
// explored ones only as bits of a table. A state is accepted whenever the set does not cover
// it; when its turn comes it is skipped if its bit is already set, and releasing it sets the
// bit (unless discarded) and takes it out of the set. The list owns its set and order.

#include <utility>

#include "property/statistics.h"
#include "storage/bit_state_table.h"
#include "storage/passed_waiting_list.h"
#include "storage/state_order.h"
#include "storage/state_set.h"

namespace storage {

template <class T>
class BitStateHashingPassedWaitingList : public CompoundPassedWaitingList,
                                         public verifier::AbstractStatisticsProvider,
                                         public GlobalStateReference {
public:
  using Item = std::pair<uint32_t, T>;  // the state's bit and its key

  // Takes ownership of both parts. The table size comes from "old-marlin:PASSEDSIZE".
  BitStateHashingPassedWaitingList(StateSet<T>* set, StateOrder<Item>* order);
  ~BitStateHashingPassedWaitingList() override;

  void initialise() override;
  // Forwards the property to the parts; "old-marlin:PASSEDSIZE" (pointer to int32, read as
  // unsigned) sets the table size in bits, "old-marlin:STATISTICS" registers the counter
  // "Load" (waiting states, id 1).
  void setProperty(const char* key, void* value) override;

  bool put(model::GlobalState* state) override;
  bool get(GlobalStateReference*& reference) override;
  uint32_t size() override { return order->size(); }
  bool addPassed(model::GlobalState& state) override;
  void clear() override;

  void getState(model::GlobalState& target) override { set->readState(current, target); }
  void release(bool discard) override;

  int32_t statisticValue(int32_t id) override;

  uint32_t getTableBits() const { return table.getBits(); }

private:
  StateSet<T>* set;         // owned through parts
  StateOrder<Item>* order;  // owned through parts
  BitStateTable table;
  uint32_t currentBit = 0;
  T current{};
  bool outstanding = false;
};

extern template class BitStateHashingPassedWaitingList<void const*>;

}  // namespace storage

#pragma once
// Passed and waiting lists: buffers that remember every state put into them and hand the
// waiting ones out again, one reference at a time, in the order of their waiting order.
//
// A search must release the reference of a state before it adds that state's successors: a
// successor that covers the state being expanded takes over the state's place in the waiting
// order, and that place is gone once the state has been handed out. Debug builds assert this.

#include <cstdint>

#include "pipeline/connectable.h"
#include "pipeline/roles.h"
#include "storage/global_state_reference.h"

namespace model {
class GlobalState;
}

namespace storage {

class PassedWaitingList : public pipeline::Buffer<model::GlobalState, GlobalStateReference*> {
public:
  // put (from the sink role) returns whether the state was accepted; the list keeps its own
  // copy of an accepted state and the caller keeps the state it passed in.

  // The number of states waiting.
  virtual uint32_t size() = 0;
  // A new source over every stored state (the caller deletes it), or null when the list
  // cannot enumerate.
  virtual pipeline::Source<GlobalStateReference*>* enumerate() { return nullptr; }
  // Stores the state without making it wait; whether it was new.
  virtual bool addPassed(model::GlobalState& state) = 0;
  // Forgets every state. No reference may be outstanding.
  virtual void clear() = 0;
  // The number of states the list's set holds; 0 for lists that keep no set of passed states.
  virtual uint32_t storedCount() { return 0; }
  // The most states the list held at once since it was last cleared. Lists that forget states
  // while the search runs track it; the others hold the most at the end and report storedCount.
  virtual uint32_t peakHeldCount() { return storedCount(); }
};

// A list built from parts (a set, an order) that it owns and to which it forwards its
// lifecycle calls and properties.
class CompoundPassedWaitingList : public PassedWaitingList {
public:
  void initialise() override { parts.initialiseAll(); }
  void finish() override { parts.finishAll(); }
  void setProperty(const char* key, void* value) override { parts.setPropertyAll(key, value); }

protected:
  pipeline::ConnectableCollection parts;
};

}  // namespace storage

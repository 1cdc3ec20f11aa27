#pragma once
// The handle through which a search reads and releases a state taken from a waiting list. A
// list hands out one of its own parts as the reference; it stays valid until the next get or
// until it is released.

#include "base/object.h"

namespace model {
class GlobalState;
}

namespace storage {

class GlobalStateReference : public base::Object {
public:
  // Writes the referenced state (locations, values, zone, searchMark, traceId) into target.
  virtual void getState(model::GlobalState& target) = 0;
  // Ends the use of the reference; discard says that the state is not to count as explored.
  virtual void release(bool discard) = 0;

  // References are parts of their lists, which own them; counting never deletes them.
  void destroy() override {}
};

}  // namespace storage

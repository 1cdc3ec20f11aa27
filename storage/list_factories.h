#pragma once
// The storage settings of a search and the factory that builds passed lists and passed and
// waiting lists from them. The checker makes one factory from its options and hands it to its
// searches through the list-factory properties.

#include <cstdint>

namespace model {
class System;
}

namespace storage {

class PassedList;
class PassedWaitingList;

struct StorageSettings {
  int32_t representation = 1;  // 0 DBM, 1 compact, 2 under- (bit-state), 3 over-approximation
  int32_t order = 0;           // 0 breadth first, 1 depth first, 2 random depth first
  bool sweepLine = false;      // the sweep-line list, never chosen by the server
  bool diagnostics = false;    // the sweep-line list says what it does
  // The compiled system whose progress measures the sweep-line list follows. Without one, the
  // list has no measures and keeps all states in one layer.
  const model::System* system = nullptr;
};

// A value holding its settings; whoever hands it to a search keeps it alive as long as the
// search may build lists.
class ListFactory {
public:
  ListFactory() = default;
  explicit ListFactory(const StorageSettings& settings) : settings(settings) {}

  // A new passed and waiting list for the settings, owned by the caller: bit-state hashing over
  // a shared set for representation 2, otherwise a list over a storage set (0, 1) or a
  // convex-hull set (3), breadth first for order 0 and depth first for 1 and 2. With sweepLine,
  // a sweep-line list over layers of shared sets (0, 1) or convex-hull sets (3) instead. Throws
  // base::Bug "Representation not supported" or "Order not supported" for values outside these.
  PassedWaitingList* createPassedWaitingList() const;

  // A new passed list for the settings, owned by the caller: a bit table for representation 2,
  // a convex-hull set for 3, a storage set for 0 and 1. Throws base::Bug "Representation not
  // supported" for any other value.
  PassedList* createPassedList() const;

  StorageSettings settings;
};

}  // namespace storage

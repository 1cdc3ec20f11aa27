#pragma once
// The process-wide storage settings and the factories that build passed lists and passed and
// waiting lists from them. The checker fills the settings from its options before a search;
// the searches call the factories (handed to them through properties) with no arguments.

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
  // The active compiled system, whose progress measures the sweep-line list follows; set by
  // whoever activates a system, and cleared when it goes. Without one, the list has no
  // measures and keeps all states in one layer.
  const model::System* system = nullptr;
};

// The settings the factories read.
StorageSettings& storageSettings();

// A new passed and waiting list for the settings, owned by the caller: bit-state hashing over a
// shared set for representation 2, otherwise a list over a storage set (0, 1) or a convex-hull
// set (3), breadth first for order 0 and depth first for 1 and 2. With sweepLine, a sweep-line
// list over layers of shared sets (0, 1) or convex-hull sets (3) instead. Throws base::Bug
// "Representation not supported" or "Order not supported" for values outside these.
PassedWaitingList* createPassedWaitingList();

// A new passed list for the settings, owned by the caller: a bit table for representation 2, a
// convex-hull set for 3, a storage set for 0 and 1. Throws base::Bug "Representation not
// supported" for any other value.
PassedList* createPassedList();

}  // namespace storage

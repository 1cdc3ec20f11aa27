#pragma once
// The storage settings of a search and the factory that builds passed lists and passed and
// waiting lists from them. The checker makes one factory from its options and hands it to its
// searches through the list-factory properties.

#include <cstdint>

#include "property/checker_options.h"

namespace model {
class System;
}

namespace storage {

class PassedList;
class PassedWaitingList;

struct StorageSettings {
  verifier::Representation representation = verifier::Representation::COMPACT;
  verifier::SearchOrder order = verifier::SearchOrder::BREADTH_FIRST;
  bool sweepLine = false;    // the sweep-line list, never chosen by the server
  bool diagnostics = false;  // the sweep-line list says what it does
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
  // a shared set for UNDER, otherwise a list over a storage set (DBM, COMPACT) or a convex-hull
  // set (OVER), breadth first or depth first (for both depth-first orders). With sweepLine, a
  // sweep-line list over layers of shared sets (DBM, COMPACT) or convex-hull sets (OVER)
  // instead. Throws base::Bug "Representation not supported" for UNSUPPORTED and "Order not
  // supported" for a value outside the enum.
  PassedWaitingList* createPassedWaitingList() const;

  // A new passed list for the settings, owned by the caller: a bit table for UNDER, a
  // convex-hull set for OVER, a storage set for DBM and COMPACT. Throws base::Bug
  // "Representation not supported" for any other value.
  PassedList* createPassedList() const;

  StorageSettings settings;
};

}  // namespace storage

// Test helper: empties the four process-wide registries on entry and on exit, so that each test
// declares exactly the clocks, variables and channels it needs. Shared by the tests of every
// layer that builds states by hand.
#pragma once

#include "model/state/channel_registry.h"
#include "model/state/clock_registry.h"
#include "model/state/diagnostics.h"
#include "model/state/global_state.h"
#include "model/state/variable_registry.h"

namespace model::test {

class RegistryScope {
public:
  RegistryScope() { clearAll(); }
  ~RegistryScope() { clearAll(); }
  RegistryScope(const RegistryScope&) = delete;
  RegistryScope& operator=(const RegistryScope&) = delete;

  static void clearAll() {
    clockRegistry().clear();
    integerRegistry().clear();
    metaRegistry().clear();
    channelRegistry().clear();
    hiddenClock = -1;
    stateCostFunction = nullptr;
    diagnostics = false;
  }
};

}  // namespace model::test

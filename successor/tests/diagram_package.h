// Test helper: a diagram package set up for every clock of a system and handed to the system's
// state pool, which is where the deadlock analyses of its states find it. Taken back from the
// pool when the helper dies.
#pragma once

#include "dbm/cdd/cdd.h"
#include "model/system.h"
#include "state/model_context.h"

namespace verifier::test {

class DiagramPackage {
public:
  explicit DiagramPackage(model::System& system) : system(system) {
    cddInit(package, 64, 10000, 10000);
    cddAddClocks(package, system.getContext().clocks.size());
    system.getPool().setDiagrams(&package);
  }
  ~DiagramPackage() {
    system.getPool().setDiagrams(nullptr);
    cddDone(package);
  }
  DiagramPackage(const DiagramPackage&) = delete;
  DiagramPackage& operator=(const DiagramPackage&) = delete;

private:
  model::System& system;
  CDDPackage package;
};

}  // namespace verifier::test

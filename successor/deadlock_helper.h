// Computes the deadlocked part of a symbolic state: the valuations of its zone from which no
// transition can ever be taken, as a clock difference diagram. It runs its own small successor
// pipeline (transitions, then successors) on a copy of the state and subtracts from the zone,
// for every successor that satisfies its invariants, the zone from which that transition can be
// taken, widened to its past when time may pass in the state. Points from which time can only
// pass into a state with nothing enabled (time-locks) therefore stay deadlocked, a location
// without edges is deadlocked in its whole zone, and a transition whose update fails counts as
// not enabled.
//
// Shared (counted) by the deadlock expressions of one compiled system. The diagrams are made in
// the package of the analysed state's pool, which must be set up with the system's clocks.
#pragma once

#include "base/object.h"
#include "dbm/cdd/cdd.h"
#include "model/system.h"
#include "model/transition.h"
#include "pipeline/connectable.h"
#include "pipeline/roles.h"

namespace verifier {

// Whether `transition`, taken from `current`, is enabled somewhere in current's zone. When it
// is, the successor's zone holds that part of current's zone, widened to its past when
// `currentMayDelay`. A successor that breaks its invariants is enabled nowhere, and so is one
// whose update fails when replayed for its clocks (the failure is reported).
bool enablingZoneOf(model::System& system, model::GlobalState& current,
                    model::Transition& transition, bool currentMayDelay);

class DeadlockHelper final : public base::Object {
public:
  // Builds the pipeline; it still needs "old-marlin:SYSTEM".
  DeadlockHelper();
  // Builds the pipeline for `system`, which may still be under construction: the pipeline is
  // initialised when it is first used.
  explicit DeadlockHelper(model::System& system);
  ~DeadlockHelper() override;

  // Forwards to the pipeline; keeps the system of "old-marlin:SYSTEM".
  void setProperty(const char* key, void* value);
  // Forwards to the pipeline, which then sizes itself for the system's processes and edges.
  void initialise();

  // The deadlocked part of the state's zone, reduced (cddFalse when there is none). The state
  // must have a non-empty zone; it is not changed.
  CDDHandle deadlocked(model::GlobalState& state);

  model::System* getSystem() const { return system.get(); }

private:
  bool subtractEnabled(model::Transition* transition);

  pipeline::ConnectableCollection members;
  pipeline::Sink<model::GlobalState>* head = nullptr;
  base::Ref<model::System> system;
  model::GlobalState* current = nullptr;  // the state being analysed, during deadlocked()
  bool currentMayDelay = false;
  bool initialised = false;
  CDDHandle accumulator;  // what is still deadlocked of current's zone
};

}  // namespace verifier

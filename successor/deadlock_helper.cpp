/*
 * Finds deadlocked points by subtraction. deadlocked() starts the accumulator with the whole zone
 * and pushes a copy of the state through the transition and successor filters; each successor then
 * arrives at subtractEnabled, which removes the points that can take that transition. The state
 * under analysis, its delay flag and the accumulator are members shared between these two methods,
 * so one helper handles one state at a time.
 */
#include "successor/deadlock_helper.h"

#include <cassert>

#include "dbm/dbm.h"
#include "pipeline/function_to_sink_adapter.h"
#include "property/property_keys.h"
#include "state/model_context.h"
#include "state/runtime_error.h"
#include "successor/delay_filter.h"
#include "successor/new_successor_filter.h"
#include "successor/new_transition_filter.h"

namespace verifier {

DeadlockHelper::DeadlockHelper() {
  auto* transitions = new NewTransitionFilter;
  members.add(transitions);
  auto* successors = new NewSuccessorFilter;
  members.add(successors);
  auto* subtract = pipeline::makeMemberSink(this, &DeadlockHelper::subtractEnabled);
  members.add(subtract);
  transitions->connect(successors);
  successors->connect(subtract);
  head = transitions;
}

DeadlockHelper::DeadlockHelper(model::System& system) : DeadlockHelper() {
  setProperty(KEY_SYSTEM, &system);
}

DeadlockHelper::~DeadlockHelper() = default;

void DeadlockHelper::setProperty(const char* key, void* value) {
  if (key == KEY_SYSTEM) system = static_cast<model::System*>(value);
  members.setPropertyAll(key, value);
}

void DeadlockHelper::initialise() {
  members.initialiseAll();
  initialised = true;
}

CDDHandle DeadlockHelper::deadlocked(model::GlobalState& state) {
  CDDPackage* diagrams = state.getPool()->getDiagrams();
  assert(diagrams != nullptr && cddIsSetUp(*diagrams) &&
         state.getDim() <= cddGetClockCount(*diagrams) &&
         "the state's pool has a diagram package that knows its clocks");
  assert(!dbmIsMarkedEmpty(state.getZone()) && "a state with a non-empty zone");
  if (!initialised) initialise();
  current = &state;
  // Whether time may pass depends on the source state alone, so it is determined once and used for
  // each of its transitions.
  currentMayDelay = mayDelay(state);
  accumulator = CDDHandle(*diagrams, cddFromDbm(*diagrams, state.getZone(), state.getDim()));
  // The pipeline consumes what it is given, hence the clone. All subtraction happens inside this
  // call, which is why current can be cleared right after it.
  head->put(state.clone());
  current = nullptr;
  // Reduction gives an empty result the form cddFalse, which callers compare against.
  CDDHandle result(*diagrams, cddReduce(*diagrams, accumulator));
  accumulator = CDDHandle();
  return result;
}

bool DeadlockHelper::subtractEnabled(model::Transition* transition) {
  if (enablingZoneOf(*system, *current, *transition, currentMayDelay)) {
    const ZoneBlock& zone = *transition->state->getZoneBlock();
    CDDPackage& diagrams = *current->getPool()->getDiagrams();
    // With a zone 0<=x<=10 and one transition enabled for 3<=x<=5, the zone subtracted is x<=5 if
    // time may pass, leaving 5<x<=10; otherwise x<3 stays deadlocked too. A past that reaches
    // beyond the original zone does no harm, because the accumulator only ever shrinks.
    accumulator = cddAnd(diagrams, accumulator,
                         cddNot(cddFromDbm(diagrams, zone.getMatrix(), zone.getDim())));
  }
  // The sink owns the successor, so it is released whether or not anything was subtracted.
  transition->state->release();
  return true;
}

bool enablingZoneOf(model::System& system, model::GlobalState& current,
                    model::Transition& transition, bool currentMayDelay) {
  model::GlobalState& successor = *transition.state;
  if (!system.checkInvariants(successor)) return false;
  ZoneBlock& zone = *successor.getZoneBlock();
  try {
    // From here the successor's zone describes points of the source, not of the target, so the
    // state no longer serves as a successor.
    if (!system.enablingZone(current, transition.edges, zone)) return false;
  } catch (const model::CannotEvaluateExpression& failure) {
    // The update succeeded on the state itself but not when replayed for its clocks; the
    // transition cannot be shown to be enabled anywhere.
    current.getContext().reportEvaluationFailure(
        "State discarded: ", failure, [&transition] { return transition.edges.describe(); });
    return false;
  }
  if (currentMayDelay) dbmPast(zone.getMatrix(), zone.getDim());
  return true;
}

}  // namespace verifier

#include "liveness/deadlock_detector.h"

#include <cassert>
#include <cstring>

#include "dbm/dbm.h"
#include "liveness/waiting_stack.h"
#include "pipeline/function_to_sink_adapter.h"
#include "property/property_keys.h"
#include "state/model_context.h"
#include "state/runtime_error.h"
#include "state/state_guard.h"
#include "successor/deadlock_helper.h"
#include "successor/delay_filter.h"
#include "successor/enumerating_transition_filter.h"
#include "successor/new_successor_filter.h"

namespace verifier {

namespace {

// Releases every state left in a list when the scope ends.
struct StateListGuard {
  StateList& states;
  ~StateListGuard() {
    for (model::GlobalState* s : states) s->release();
    states.clear();
  }
};

}  // namespace

DeadlockDetector::DeadlockDetector() {
  auto* enumerating = new EnumeratingTransitionFilter;
  members.add(enumerating);
  auto* note = pipeline::makeMemberSink(this, &DeadlockDetector::noteTransition);
  members.add(note);
  enumerating->connect(note);
  enumerator = enumerating;

  auto* successor = new NewSuccessorFilter;
  members.add(successor);
  auto* subtractSink = pipeline::makeMemberSink(this, &DeadlockDetector::subtractEnabled);
  members.add(subtractSink);
  successor->connect(subtractSink);
  successors = successor;
}

DeadlockDetector::~DeadlockDetector() = default;

void DeadlockDetector::setProperty(const char* key, void* value) {
  if (key == KEY_SYSTEM) {
    system = static_cast<model::System*>(value);
  } else if (key == KEY_EXPRESSION) {
    negated = value == nullptr ? nullptr : static_cast<TCTLExpression*>(value)->negate();
  }
  CompoundFilter::setProperty(key, value);
}

bool DeadlockDetector::put(model::Transition* transition) {
  model::GlobalState& state = *transition->state;
  if (isDeadlocked(state)) {
    ++reports;
    TraceIdPair ids{state.traceId, state.traceId};
    next->put(&ids);
  }
  return true;
}

bool DeadlockDetector::isDeadlocked(model::GlobalState& given) {
  assert(system && negated && "a system and a property");
  CDDPackage* diagrams = given.getPool()->getDiagrams();
  assert(diagrams != nullptr && cddIsSetUp(*diagrams) &&
         given.getDim() <= cddGetClockCount(*diagrams) &&
         "the state's pool has a diagram package that knows its clocks");
  // Only the points that satisfy the invariants count: an extrapolated zone may reach beyond
  // them (the lower/upper extrapolation drops upper bounds), and a point outside an invariant
  // is no state of the model, stuck or not.
  model::StateGuard inside(given.clone());
  model::GlobalState& state = *inside.get();
  if (!system->checkInvariants(state)) return false;
  struct Reset {
    DeadlockDetector& detector;
    ~Reset() {
      detector.current = nullptr;
      detector.probing = false;
      detector.accumulator = CDDHandle();
    }
  } reset{*this};
  current = &state;
  accumulator = CDDHandle(*diagrams);

  transitionEdges.clear();
  transitionStarts.clear();
  transitionUnguarded.clear();
  if (transitionSource != nullptr) {
    for (model::Transition t : transitionSource->newestOf(&given)) noteTransition(&t);
  } else {
    enumerator->put(&state);
  }
  const auto edgesOf = [this](size_t k) {
    return model::ConstEdgeArray(transitionEdges.data() + transitionStarts[k]);
  };
  const size_t count = transitionStarts.size();

  // A transition whose clock guards mention no clock is enabled from every point when its
  // successor exists and the invariants it leads into cut nothing of it; then nothing is
  // deadlocked. A clock-free guard alone is not enough: the target's invariant may forbid the
  // move (a time-lock), and an update may fail.
  probing = true;
  for (size_t k = 0; k < count; ++k) {
    if (!transitionUnguarded[k]) continue;
    probeCovers = false;
    model::Transition item{state.clone(), edgesOf(k)};
    successors->put(&item);
    if (probeCovers) return false;
  }
  probing = false;

  // What no transition can ever leave from: subtract, for every transition, the part of the
  // zone from which it is enabled after some delay (the successors are taken from the delayed
  // zone, and their enabling zones widened to their past where time may pass).
  currentMayDelay = mayDelay(state);
  model::StateGuard delayed(state.clone());
  model::GlobalState* future = delayed.get();
  if (currentMayDelay) {
    future->delay();
    system->checkInvariants(*future);  // holds: the zone already satisfies the invariants
  }
  remaining = Remaining::WHOLE;
  for (size_t k = 0; k < count && remaining != Remaining::NONE; ++k) {
    model::Transition item{future->clone(), edgesOf(k)};
    successors->put(&item);
  }
  if (!anyRemaining()) return false;

  // Points from which letting time pass reaches a violation of the property do not count.
  StateList parts{delayed.take()};
  StateListGuard partsGuard{parts};
  try {
    negated->restrict(parts);
  } catch (const model::CannotEvaluateExpression& failure) {
    state.getContext().reportEvaluationFailure("Cannot evaluate property: ", failure);
    return false;  // unknown whether the property keeps holding: no witness
  }
  for (model::GlobalState* part : parts) {
    if (remaining == Remaining::NONE) break;
    dbmPast(part->getZone(), part->getDim());
    subtract(part->getZone());
  }
  return anyRemaining();
}

bool DeadlockDetector::noteTransition(model::Transition* transition) {
  const model::ConstEdgeArray edges = transition->edges;
  if (edges.edgeCount() == 0) return true;  // the end mark
  transitionStarts.push_back(static_cast<uint32_t>(transitionEdges.size()));
  bool unguarded = true;
  for (const model::Edge* const* e = edges.get(); *e != nullptr; ++e) {
    transitionEdges.push_back(*e);
    if ((*e)->clockGuard && !(*e)->clockGuard->isDiscrete()) unguarded = false;
  }
  transitionEdges.push_back(nullptr);
  transitionUnguarded.push_back(unguarded ? 1 : 0);
  return true;
}

bool DeadlockDetector::subtractEnabled(model::Transition* transition) {
  if (probing) return probeUnguarded(transition);
  model::StateGuard successor(transition->state);
  if (remaining == Remaining::NONE) return true;
  if (enablingZoneOf(*system, *current, *transition, currentMayDelay)) {
    subtract(transition->state->getZoneBlock()->getMatrix());
  }
  return true;
}

bool DeadlockDetector::probeUnguarded(model::Transition* transition) {
  model::StateGuard successor(transition->state);
  model::GlobalState& u = *transition->state;
  const size_t words = size_t{u.getDim()} * u.getDim();
  zoneCopy.assign(u.getZone(), u.getZone() + words);
  // Tightening by bounds that the zone already meets leaves a canonical matrix as it was, so an
  // unchanged matrix means that no invariant cut anything.
  if (system->checkInvariants(u) &&
      std::memcmp(zoneCopy.data(), u.getZone(), words * sizeof(int32_t)) == 0) {
    probeCovers = true;
  }
  return true;
}

void DeadlockDetector::subtract(const int32_t* z) {
  if (remaining == Remaining::NONE) return;
  const int32_t* zone = current->getZone();
  const uint32_t dim = current->getDim();
  if (!dbmMayIntersect(z, zone, dim)) return;
  if ((dbmCompare(z, zone, dim) & RELATION_SUPERSET) != 0) {
    remaining = Remaining::NONE;
    accumulator = cddFalse;
    return;
  }
  CDDPackage& diagrams = *current->getPool()->getDiagrams();
  if (remaining == Remaining::WHOLE) {
    accumulator = cddFromDbm(diagrams, zone, dim);
    remaining = Remaining::PART;
    ++diagramStates;
  }
  accumulator = cddAnd(diagrams, accumulator, cddNot(cddFromDbm(diagrams, z, dim)));
  if (accumulator.get() == cddFalse) remaining = Remaining::NONE;
}

bool DeadlockDetector::anyRemaining() {
  if (remaining == Remaining::PART) {
    accumulator = cddReduce(*current->getPool()->getDiagrams(), accumulator);
    if (accumulator.get() == cddFalse) remaining = Remaining::NONE;
  }
  return remaining != Remaining::NONE;
}

}  // namespace verifier

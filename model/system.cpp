/*
 * Builds the network and answers questions about its states: which may delay, which satisfy their
 * invariants, and from which valuations a transition can be taken. Processes and locations are
 * added first, then prepareProcesses() derives the edge lists and flags that the checks on
 * urgency, invariants and loop entries rely on. The delay checks collect candidate locations in
 * one walk and evaluate guards only for those. The system itself is not written by these checks;
 * they work on the state or zone passed in and on local scratch.
 */
#include "model/system.h"

#include "dbm/dbm.h"
#include "state/model_context.h"
#include "state/runtime_error.h"
#include "state/substitute_states.h"

namespace model {

namespace {

// The limit itself is accepted: 65535 passes and 65536 throws.
uint32_t checkedLocationCount(uint32_t locationCount) {
  if (locationCount > MAX_LOCATIONS) {
    throw RuntimeError("Cannot handle systems with more than 65535 locations");
  }
  return locationCount;
}

// The channel an edge synchronises on, in `value`; false, reported under diagnostics, when the
// synchronisation cannot be evaluated (a computed channel index out of range).
bool evaluateSync(const Edge& edge, GlobalState& state, int32_t& value) {
  // A constant channel needs no evaluation. With 0 here the channel is computed from the state, so
  // `sync` must be set; callers pass edges from urgentHandshakeEdges, which have at least one
  // channel.
  if (edge.constantSync != 0) {
    value = edge.constantSync;
    return true;
  }
  try {
    value = edge.sync->evaluate(state);
    return true;
  } catch (const CannotEvaluateExpression& e) {
    state.getContext().reportEvaluationFailure("Cannot evaluate synchronisation: ", e,
                                               [&edge] { return edge.describe(); });
    return false;
  }
}

// Nests to the left, so updates keep the order in which they were added: a, b, c becomes ((a, b),
// c).
compiler::ExpressionRef chain(const compiler::ExpressionRef& first, compiler::ExpressionRef next) {
  if (!first) return next;
  return new compiler::CommaExpression(first, std::move(next));
}

}  // namespace

// The pool's initialiser dereferences the member `context`, which must therefore be declared
// before `pool`. The parameter has another name because it is empty once moved from.
System::System(base::Ref<ModelContext> givenContext, uint32_t processCount, uint32_t locationCount)
    : processes(processCount), context(std::move(givenContext)),
      pool(*context, this, processCount) {
  locations.reserve(checkedLocationCount(locationCount));
}

System::~System() = default;

void System::setProcess(uint32_t index, base::Ref<Process> process) {
  processes[index] = std::move(process);
}

ControlState* System::addLocation(int32_t process, int32_t number, const std::string& name,
                                  bool committed, bool urgent) {
  // Growing past the reserved capacity would move the locations and leave dangling the pointers
  // already returned and registered with the pool.
  if (locations.size() == locations.capacity()) return nullptr;
  const auto globalIndex = static_cast<int32_t>(locations.size());
  ControlState* location =
      &locations.emplace_back(process, globalIndex, number, name, committed, urgent);
  pool.registerLocation(static_cast<uint32_t>(globalIndex), location, number);
  return location;
}

void System::addBeforeUpdate(compiler::ExpressionRef expression) {
  beforeUpdate = chain(beforeUpdate, std::move(expression));
}

void System::addAfterUpdate(compiler::ExpressionRef expression) {
  afterUpdate = chain(afterUpdate, std::move(expression));
}

// Each process must be set and have its `initial` location. The caller owns the returned state and
// gives it back with release().
GlobalState* System::createInitialState() {
  GlobalState* state = createState();
  for (uint32_t p = 0; p < processes.size(); ++p) {
    state->setLocationIndex(p, static_cast<uint32_t>(processes[p]->initial->globalIndex));
  }
  dbmMakeOrigin(state->getZone(), state->getDim());
  int32_t* integers = state->getIntegers();
  const VariableRegistry& ints = context->integers;
  for (uint32_t v = 0; v < state->getIntegerCount(); ++v) integers[v] = ints.entry(v).initial;
  int32_t* metas = state->getMetaVariables();
  const VariableRegistry& metaInfo = context->metas;
  for (uint32_t v = 0; v < state->getMetaCount(); ++v) metas[v] = metaInfo.entry(v).initial;
  state->searchMark = 0;
  state->traceId = -1;
  // Runs last because it may read the locations, clocks and variables set above.
  if (initialUpdate) {
    try {
      initialUpdate->evaluate(*state);
    } catch (...) {
      // Nobody else holds the state yet, so it has to go back before the exception leaves.
      state->release();
      throw;
    }
  }
  return state;
}

// On false the zone may already be narrowed by the invariants of earlier processes, so the state
// should not be used as if untouched.
bool System::checkInvariants(GlobalState& state) const {
  const uint32_t processCount = state.getProcessCount();
  for (uint32_t p = 0; p < processCount; ++p) {
    const ControlState* location = locationOf(state, p);
    // The flag comes from Process::prepare and spares the evaluation of a constant invariant.
    if (!location->invariant || location->invariantIsTrue) continue;
    try {
      if (!location->invariant->evaluate(state)) return false;
    } catch (const CannotEvaluateExpression& e) {
      context->reportEvaluationFailure("Cannot evaluate invariant: ", e, [this, p, location] {
        return getProcess(p)->name + "." + location->name;
      });
      return false;
    }
  }
  return true;
}

int32_t System::countCommitted(GlobalState& state) const {
  int32_t count = 0;
  const uint32_t processCount = state.getProcessCount();
  for (uint32_t p = 0; p < processCount; ++p) count += locationOf(state, p)->committed;
  return count;
}

bool System::anyUrgent(GlobalState& state) const {
  const uint32_t processCount = state.getProcessCount();
  for (uint32_t p = 0; p < processCount; ++p) {
    if (locationOf(state, p)->urgent != 0) return true;
  }
  return false;
}

bool System::urgentSynchronisationEnabled(GlobalState& state) const {
  // Without urgent channels no edge can qualify, so the walk is skipped.
  if (context->channels.urgentCount() == 0) return false;
  const uint32_t processCount = state.getProcessCount();
  UrgentCandidates candidates;
  for (uint32_t p = 0; p < processCount; ++p) candidates.add(locationOf(state, p));
  return urgentEnabled(state, candidates);
}

bool System::mayDelay(GlobalState& state) const {
  // One walk over the locations finds the urgent and committed ones and lists the candidates
  // of urgent synchronisations; their guards are evaluated after it, only when time may pass
  // so far.
  const uint32_t processCount = state.getProcessCount();
  UrgentCandidates candidates;
  for (uint32_t p = 0; p < processCount; ++p) {
    const ControlState* location = locationOf(state, p);
    // Returns before any guard is evaluated, since one such location is enough to stop time.
    if (location->urgent != 0 || location->committed != 0) return false;
    candidates.add(location);
  }
  return context->channels.urgentCount() == 0 || !urgentEnabled(state, candidates);
}

void System::UrgentCandidates::add(const ControlState* location) {
  // Noted before the early return because broadcasts leave urgentChannels empty: a location may
  // have urgent broadcast edges and no bit set.
  broadcasts = broadcasts || !location->urgentBroadcastEdges.empty();
  if (location->urgentChannels.isEmpty()) return;
  if (count < MOST) {
    locations[count++] = location;
  } else {
    // From the 65th location on, `count` stays at 64 and the list is incomplete; urgentPairEnabled
    // then ignores it and walks the processes.
    allFit = false;
  }
}

bool System::urgentEnabled(GlobalState& state, const UrgentCandidates& candidates) const {
  if (candidates.broadcasts) {
    const uint32_t processCount = state.getProcessCount();
    for (uint32_t p = 0; p < processCount; ++p) {
      for (const base::Ref<Edge>& edge : locationOf(state, p)->urgentBroadcastEdges) {
        // One sender is enough, whether or not another process can receive.
        if (edge->guardHolds(state)) return true;
      }
    }
  }
  return urgentPairEnabled(state, candidates);
}

bool System::urgentPairEnabled(GlobalState& state, const UrgentCandidates& candidates) const {
  // A handshake takes two processes. An overfull list has a count of 64, so it is never turned
  // away here.
  if (candidates.count < 2) return false;
  // Whether an urgent handshake edge of j and one of k synchronise, both guards holding.
  auto pairEnabled = [&state](const ControlState* j, const ControlState* k) {
    // Comparing the channel sets is cheap and rules out most pairs before a guard or
    // synchronisation is evaluated.
    if (!ChannelSet::canSynchronise(j->urgentChannels, k->urgentChannels)) return false;
    for (const base::Ref<Edge>& e : j->urgentHandshakeEdges) {
      int32_t channel = 0;
      if (!e->guardHolds(state) || !evaluateSync(*e, state, channel)) continue;
      for (const base::Ref<Edge>& f : k->urgentHandshakeEdges) {
        int32_t partner = 0;
        // Partners carry opposite signs: 3 meets -3, but neither 3 nor -4. The comparison is in 64
        // bits because negating the smallest 32-bit value would overflow. The partner's guard
        // comes last, so it is evaluated only on a matching channel.
        if (evaluateSync(*f, state, partner) && int64_t{partner} == -int64_t{channel} &&
            f->guardHolds(state)) {
          return true;
        }
      }
    }
    return false;
  };
  // Each unordered pair is tried once, for three candidates (0,1), (0,2), (1,2). That suffices
  // because the sign test accepts the sender on either side.
  if (candidates.allFit) {
    for (uint32_t a = 0; a < candidates.count; ++a)
      for (uint32_t b = a + 1; b < candidates.count; ++b)
        if (pairEnabled(candidates.locations[a], candidates.locations[b])) return true;
    return false;
  }
  const uint32_t processCount = state.getProcessCount();
  for (uint32_t a = 0; a < processCount; ++a) {
    const ControlState* j = locationOf(state, a);
    if (j->urgentChannels.isEmpty()) continue;
    for (uint32_t b = a + 1; b < processCount; ++b) {
      const ControlState* k = locationOf(state, b);
      if (!k->urgentChannels.isEmpty() && pairEnabled(j, k)) return true;
    }
  }
  return false;
}

bool System::noLoopEntry(ConstEdgeArray edges, GlobalState& state) const {
  // A null array has no terminator to read, so it must be caught before the loop.
  if (edges.edgeCount() == 0) return false;
  for (uint32_t k = 0; edges[k] != nullptr; ++k) {
    if (locationOf(state, static_cast<uint32_t>(edges[k]->process))->loopEntry != 0) return false;
  }
  return true;
}

// Works backwards from the valuations after the updates: undoes the clock assignments, then
// applies the conditions that held before them. The recorder collects both from the expressions.
// An expression that cannot be evaluated is not handled here; its exception reaches the caller.
bool System::enablingZone(GlobalState& state, ConstEdgeArray edges, ZoneBlock& zone) const {
  RegionRecorder recorder(&state, state.getIntegerCount(), state.getMetaCount());
  const uint32_t processCount = state.getProcessCount();
  for (uint32_t p = 0; p < processCount; ++p) {
    const ControlState* location = locationOf(state, p);
    if (location->invariant) location->invariant->evaluate(recorder);
  }
  const uint32_t edgeCount = edges.edgeCount();
  for (uint32_t k = 0; k < edgeCount; ++k) edges[k]->applyClockGuard(recorder);
  for (uint32_t k = 0; k < edgeCount; ++k) edges[k]->applyUpdate(recorder);

  int32_t* d = zone.getMatrix();
  const uint32_t dim = zone.getDim();
  // The last assignment is undone first. For x := 1 followed by x := 2, the zone must allow x = 2;
  // x is then freed, pinned to 1 and freed again. In forward order, pinning x to 1 would empty a
  // zone where x is 2.
  for (auto it = recorder.resets.rbegin(); it != recorder.resets.rend(); ++it) {
    if (!dbmPinClock(d, dim, it->clock, it->value)) return false;
    dbmReleaseClock(d, dim, it->clock);
  }
  // Invariants and guards speak of the clocks before the updates, so they may be applied only once
  // the assigned clocks are free.
  const std::vector<ClockConstraint>& constraints = recorder.constraints;
  if (constraints.size() == 1) {
    return dbmTighten(d, dim, static_cast<uint32_t>(constraints[0].i),
                      static_cast<uint32_t>(constraints[0].j), constraints[0].b);
  }
  if (constraints.empty()) return true;
  return dbmTightenList(d, dim, constraints.data(), static_cast<uint32_t>(constraints.size()));
}

// Call after the last edge is added and before the first check of a state; edges added later are
// missing from the derived lists until it runs again.
void System::prepareProcesses() {
  for (const base::Ref<Process>& process : processes) process->prepare(*context);
}

void System::accept(ModelVisitor& visitor) {
  for (const base::Ref<Process>& process : processes) process->accept(visitor);
  visitor.visitSystem(*this);
}

}  // namespace model

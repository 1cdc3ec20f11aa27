/*
 * Splits a successor into delayed zones by walking depth first through the alternatives of the
 * property. Setting the property sorts the conditions of each alternative once. For each
 * transition, put rules out alternatives by their discrete conditions and starts a walk in each
 * remaining one that the arriving zone meets, and moveInto computes every further step. The walk
 * shares its marks and frame stack with put through the filter object, so one object handles one
 * transition at a time.
 */
#include "liveness/restricted_delay_filter.h"

#include <cassert>
#include <cstring>

#include "dbm/dbm.h"
#include "model/system.h"
#include "property/clock_expr.h"
#include "property/property_keys.h"
#include "state/model_context.h"
#include "state/runtime_error.h"
#include "successor/delay_filter.h"

namespace verifier {

namespace {

// Lets clock constraints act on a state's zone with every strict lower bound x > c (an entry
// 0 - x < -c) taken as x >= c; values and locations are the state's own.
class WeakLowerBounds final : public model::PublicState {
public:
  WeakLowerBounds(model::GlobalState& target, std::vector<ClockConstraint>& scratch)
      : target(target), scratch(scratch) {}

  int32_t* getIntegers() override { return target.getIntegers(); }
  int32_t* getMetaVariables() override { return target.getMetaVariables(); }
  int32_t* getStatics() override { return target.getStatics(); }
  bool constrain(const ClockConstraint* constraints, uint32_t n) override {
    // The constraints are const and belong to the caller, so the weakening works on a copy in a
    // reused buffer.
    scratch.assign(constraints, constraints + n);
    for (ClockConstraint& c : scratch) {
      // The lowest bit marks a weak bound, so setting it keeps the value and admits the boundary:
      // x > 5 becomes x >= 5, which meets the zone x <= 5 in the point 5. Upper bounds and
      // differences of two clocks keep their strictness.
      if (c.i == 0 && dbmIsFinite(c.b) && dbmIsStrict(c.b)) c.b |= 1;
    }
    return target.constrain(scratch.data(), n);
  }
  void resetClock(uint32_t clock, int32_t value) override { target.resetClock(clock, value); }
  const model::ControlState* getLocation(uint32_t process) override {
    return target.getLocation(process);
  }
  model::GlobalState* getGlobalState() override { return nullptr; }

private:
  model::GlobalState& target;
  std::vector<ClockConstraint>& scratch;
};

// `context` is the evaluated state's, which hears of a failure.
bool holdsAll(const std::vector<const TCTLExpression*>& conditions, model::PublicState& state,
              const model::ModelContext& context) {
  // Stops at the first failing condition, so the zone may stay tightened by those before it;
  // callers then drop the state or restore its zone. An empty list holds.
  try {
    for (const TCTLExpression* c : conditions) {
      if (!c->evaluate(state)) return false;
    }
  } catch (const model::CannotEvaluateExpression& failure) {
    context.reportEvaluationFailure("Cannot evaluate property: ", failure);
    return false;
  }
  return true;
}

}  // namespace

void RestrictedDelayFilter::setProperty(const char* key, void* value) {
  if (key != KEY_EXPRESSION) return;
  // The parts hold plain pointers to expressions that the alternatives keep alive, so both are
  // emptied together. After a null value put hands on nothing.
  alternatives.clear();
  parts.clear();
  if (value == nullptr) return;
  static_cast<TCTLExpression*>(value)->decompose(alternatives);
  parts.resize(alternatives.size());
  for (size_t a = 0; a < alternatives.size(); ++a) {
    for (const TCTLExpressionRef& c : alternatives[a]) {
      if (c->isDiscrete()) {
        parts[a].discrete.push_back(c.get());
        continue;
      }
      parts[a].timed.push_back(c.get());
      if (dynamic_cast<const ClockExpr*>(c.get()) != nullptr) {
        parts[a].clockConstraints.push_back(c.get());
      }
    }
  }
}

bool RestrictedDelayFilter::discreteHolds(model::GlobalState& state, uint32_t alternative) const {
  return holdsAll(parts[alternative].discrete, state, state.getContext());
}

bool RestrictedDelayFilter::clockPartHolds(model::GlobalState& state, uint32_t alternative) const {
  return holdsAll(parts[alternative].timed, state, state.getContext());
}

bool RestrictedDelayFilter::put(model::Transition* transition) {
  model::GlobalState* source = transition->state;
  const model::ConstEdgeArray edges = transition->edges;
  struct ReleaseSource {
    model::GlobalState* state;
    ~ReleaseSource() { state->release(); }
  } releaseSource{source};
  const auto count = static_cast<uint32_t>(parts.size());
  marked.assign(count, 0);
  for (uint32_t a = 0; a < count; ++a) {
    // Passing time changes clocks but not discrete values, so one check per put is valid for the
    // whole walk.
    if (!discreteHolds(*source, a)) marked[a] = 1;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (marked[i] != 0) continue;
    model::GlobalState* piece = source->clone();
    if (!clockPartHolds(*piece, i)) {
      piece->release();
      continue;
    }
    if (!mayDelay(*piece)) {
      if (piece->getSystem()->checkInvariants(*piece)) {
        handOn(piece, edges);
      } else {
        piece->release();
      }
      continue;
    }
    piece->delay();
    // Delay lifts the upper bounds, so invariant and alternative must cut the zone again: x = 0
    // under x <= 5 grows to x >= 0 and is cut to 0 <= x <= 5.
    if (!piece->getSystem()->checkInvariants(*piece) || !clockPartHolds(*piece, i)) {
      piece->release();
      continue;
    }
    // The start is on its own chain. The walk clears this mark when it ends, so walks from later
    // alternatives may enter this one.
    marked[i] = 1;
    exploreAlternatives(piece, i, edges);
  }
  return true;
}

void RestrictedDelayFilter::exploreAlternatives(model::GlobalState* start, uint32_t at,
                                                model::ConstEdgeArray edges) {
  assert(frames.empty() && "one walk at a time");
  struct ReleaseFrames {
    std::vector<Frame>& frames;
    ~ReleaseFrames() {  // only an exception leaves frames behind
      for (Frame& f : frames) f.state->release();
      frames.clear();
    }
  } releaseFrames{frames};
  const auto count = static_cast<uint32_t>(parts.size());
  frames.push_back(Frame{start, at, 0});
  while (!frames.empty()) {
    Frame& top = frames.back();
    uint32_t to = top.nextCandidate;
    while (to < count && marked[to] != 0) ++to;
    if (to == count) {
      // Copied because the pop destroys the frame. Popping before the hand-over keeps the cleanup
      // from releasing a state that the receiver already owns.
      const Frame done = top;
      frames.pop_back();
      marked[done.alternative] = 0;
      handOn(done.state, edges);
      continue;
    }
    // Stored before the push below, which may reallocate the frames and leave top dangling.
    top.nextCandidate = to + 1;
    model::GlobalState* reached = moveInto(*top.state, top.alternative, to);
    if (reached != nullptr) {
      marked[to] = 1;
      frames.push_back(Frame{reached, to, 0});
    }
  }
}

model::GlobalState* RestrictedDelayFilter::moveInto(model::GlobalState& from, uint32_t at,
                                                    uint32_t to) {
  model::GlobalState* reached = from.clone();
  struct ReleaseUnlessKept {
    model::GlobalState* state;
    ~ReleaseUnlessKept() {
      if (state != nullptr) state->release();
    }
  } guard{reached};

  WeakLowerBounds weakened(*reached, relaxed);
  // Leaves the points where the two alternatives touch: 0 <= x <= 5 entering x > 5 is cut with x
  // >= 5 to the point x = 5.
  if (!holdsAll(parts[to].clockConstraints, weakened, reached->getContext())) return nullptr;
  const size_t words = size_t{reached->getDim()} * reached->getDim();
  zoneCopy.assign(reached->getZone(), reached->getZone() + words);
  // A failed check may have tightened the zone halfway, so it is put back from the copy; the
  // points must then satisfy the new alternative with its strict bounds.
  if (!clockPartHolds(*reached, at)) {
    std::memcpy(reached->getZone(), zoneCopy.data(), words * sizeof(int32_t));
    if (!clockPartHolds(*reached, to)) return nullptr;
  }
  reached->delay();
  // Here the strict bounds count again: the point x = 5 delays to x >= 5 and is cut to x > 5, so
  // the shared boundary stays with the earlier piece.
  if (!reached->getSystem()->checkInvariants(*reached) || !clockPartHolds(*reached, to)) {
    return nullptr;
  }
  // Disarms the guard, since the caller now owns the state.
  guard.state = nullptr;
  return reached;
}

void RestrictedDelayFilter::handOn(model::GlobalState* state, model::ConstEdgeArray edges) {
  model::Transition item{state, edges};
  next->put(&item);
}

}  // namespace verifier

#include "trace/concrete_path.h"

#include <list>
#include <new>
#include <utility>

#include "base/errors.h"
#include "model/edge_array_table.h"
#include "model/transition.h"
#include "pipeline/connectable.h"
#include "pipeline/function_to_sink_adapter.h"
#include "property/property_keys.h"
#include "state/runtime_error.h"

namespace verifier {

namespace {

using TransitionFilter = pipeline::Filter<model::Transition, model::Transition>;

// Collects what reaches the end of the replay pipeline as new path nodes, each continuing the
// path end that is being extended.
struct Frontier {
  PathRef extending;  // null while the start state goes through
  std::vector<PathRef> produced;

  bool append(model::Transition* transition) {
    PathRef node;
    try {
      node = new Path(extending, transition->edges, transition->state);
    } catch (const std::bad_alloc&) {
      transition->state->release();  // accepted items are ours to dispose of
      throw;
    }
    produced.push_back(std::move(node));  // should this throw, `node` releases the state
    return true;
  }
};

// Lets through only the transition the trace takes next, so that a step counts only when the
// path end really enables it (source locations, integer guards, synchronisation, committed
// locations); every other transition's state is released.
class TraceStepFilter final
    : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  bool put(model::Transition* transition) override {
    if (transition->edges == wanted) return next->put(transition);
    transition->state->release();
    return false;
  }

  model::ConstEdgeArray wanted;
};

using StateFilter = pipeline::Filter<model::GlobalState, model::Transition>;

template <class F>
F* createElement(const FilterConfiguration& configuration, const char* name,
                 pipeline::ConnectableCollection& owner) {
  pipeline::Connectable* element = configuration.create(name);
  owner.add(element);
  auto* filter = dynamic_cast<F*>(element);
  if (filter == nullptr) throw base::Bug("Cannot replay a trace without a \"%s\"", name);
  return filter;
}

// Releases whatever states are still in the list when it goes out of scope.
struct StateListGuard {
  StateList& states;
  ~StateListGuard() {
    for (model::GlobalState* state : states) state->release();
  }
};

bool satisfies(const TCTLExpression& goal, const model::GlobalState& state) {
  StateList states{state.clone()};
  StateListGuard guard{states};
  try {
    goal.restrict(states);
  } catch (const model::CannotEvaluateExpression&) {
    return false;
  }
  return !states.empty();
}

}  // namespace

std::vector<PathRef> replayTrace(const FilterConfiguration& configuration,
                                 const model::GlobalState& start, Trace& trace) {
  Frontier frontier;
  pipeline::ConnectableCollection elements;
  auto* transitions = createElement<StateFilter>(configuration, FILTER_NEW_TRANSITION, elements);
  auto* step = new TraceStepFilter;
  elements.add(step);
  auto* successor = createElement<TransitionFilter>(configuration, FILTER_NEW_SUCCESSOR, elements);
  auto* delay = createElement<TransitionFilter>(configuration, FILTER_DELAY, elements);
  auto* sink = pipeline::makeMemberSink(&frontier, &Frontier::append);
  elements.add(sink);
  transitions->connect(step);
  step->connect(successor);
  successor->connect(delay);
  delay->connect(sink);
  elements.setPropertyAll(KEY_SYSTEM, start.getSystem());
  elements.initialiseAll();

  model::Transition first{start.clone(), model::emptyEdgeArray()};
  delay->put(&first);
  std::vector<PathRef> ends;
  for (trace.reset(); !trace.atEnd() && !frontier.produced.empty(); trace.advance()) {
    ends.swap(frontier.produced);
    frontier.produced.clear();
    step->wanted = trace.current();
    for (const PathRef& end : ends) {
      frontier.extending = end;
      transitions->put(end->state->clone());
    }
    frontier.extending = nullptr;
  }
  elements.finishAll();
  // The loop ends early only when no path is left to extend.
  return std::move(frontier.produced);
}

PathRef choosePathEnd(const std::vector<PathRef>& ends, const TCTLExpression* goal) {
  if (goal == nullptr) return ends.empty() ? nullptr : ends.front();
  for (const PathRef& end : ends) {
    if (satisfies(*goal, *end->state)) return end;
  }
  return nullptr;
}

ConcretePath concretePath(const FilterConfiguration& configuration, const model::GlobalState& start,
                          Trace& trace, const TCTLExpression* goal) {
  const std::vector<PathRef> ends = replayTrace(configuration, start, trace);
  if (ends.empty()) return {nullptr, REPLAY_NOT_ENABLED};
  PathRef chosen = choosePathEnd(ends, goal);
  if (!chosen) return {nullptr, REPLAY_GOAL_NOT_REACHED};
  return {std::move(chosen), REPLAY_FOUND};
}

const char* replayFailureMessage(ReplayOutcome outcome) {
  switch (outcome) {
  case REPLAY_FOUND: return nullptr;
  case REPLAY_NOT_ENABLED:
    return "The trace cannot be replayed from the current state: one of its transitions is "
           "not enabled";
  case REPLAY_GOAL_NOT_REACHED:
    return "The trace cannot be replayed from the current state: it does not end in a state "
           "satisfying the property";
  }
  return nullptr;
}

}  // namespace verifier

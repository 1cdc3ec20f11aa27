#include "successor/enabled_transitions.h"

#include "model/transition.h"
#include "pipeline/connectable.h"
#include "pipeline/roles.h"
#include "property/property_keys.h"
#include "successor/delay_filter.h"
#include "successor/evaluate_clock_guard_filter.h"
#include "successor/new_successor_filter.h"
#include "successor/new_transition_filter.h"

namespace verifier {

namespace {

// Keeps a copy of each transition's state while the transition travels further down, so that
// the visitor sees where the transition started. Placed after the clock-guard filter, the copy
// is the source restricted to the guards.
class SourceFilter final : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  bool put(model::Transition* transition) override {
    // Released however the rest of the chain ends.
    struct Copy {
      model::GlobalState*& slot;
      model::GlobalState* saved;
      ~Copy() {
        slot->release();
        slot = saved;
      }
    } copy{source, source};
    source = transition->state->clone();
    return next->put(transition);
  }
  const model::GlobalState* getSource() const { return source; }

private:
  model::GlobalState* source = nullptr;
};

class VisitorSink final : public pipeline::Sink<model::Transition> {
public:
  VisitorSink(const SourceFilter& sourceFilter, const TransitionVisitor& visit)
      : sourceFilter(sourceFilter), visit(visit) {}
  bool put(model::Transition* transition) override {
    visit(*sourceFilter.getSource(), transition->edges, transition->state);
    return true;
  }

private:
  const SourceFilter& sourceFilter;
  const TransitionVisitor& visit;
};

}  // namespace

void forEachEnabledTransition(model::System& system, model::GlobalState* state,
                              const TransitionVisitor& visit) {
  pipeline::ConnectableCollection elements;
  auto* transitions = new NewTransitionFilter;
  elements.add(transitions);
  auto* guards = new EvaluateClockGuardFilter;
  elements.add(guards);
  auto* source = new SourceFilter;
  elements.add(source);
  auto* successors = new NewSuccessorFilter;
  elements.add(successors);
  auto* delay = new DelayFilter;
  elements.add(delay);
  auto* sink = new VisitorSink(*source, visit);
  elements.add(sink);
  transitions->connect(guards);
  guards->connect(source);
  source->connect(successors);
  successors->connect(delay);
  delay->connect(sink);
  elements.setPropertyAll(KEY_SYSTEM, &system);
  elements.initialiseAll();
  transitions->put(state);
  elements.finishAll();
}

}  // namespace verifier

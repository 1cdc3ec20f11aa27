#include "server/transition_printer.h"

#include <sstream>
#include <string>

#include "pipeline/connectable.h"
#include "verifier/core/property_keys.h"
#include "verifier/deadlock_expr.h"
#include "verifier/delay_filter.h"
#include "verifier/evaluate_clock_guard_filter.h"
#include "verifier/new_successor_filter.h"
#include "verifier/new_transition_filter.h"

namespace server {

namespace {

// Releases the source copy however the rest of the chain ends.
class SourceCopy {
public:
  SourceCopy(model::GlobalState*& slot, model::GlobalState* copy) : slot(slot), saved(slot) {
    slot = copy;
  }
  ~SourceCopy() {
    slot->release();
    slot = saved;
  }
  SourceCopy(const SourceCopy&) = delete;
  SourceCopy& operator=(const SourceCopy&) = delete;

private:
  model::GlobalState*& slot;
  model::GlobalState* saved;
};

// Releases the states still in a list when the list goes out of scope.
struct ReleaseAll {
  verifier::StateList& states;
  ~ReleaseAll() {
    for (model::GlobalState* s : states) s->release();
  }
};

}  // namespace

bool SourceFilter::put(model::Transition* transition) {
  SourceCopy copy(source, transition->state->clone());
  return next->put(transition);
}

void writeState(Channel& channel, const model::GlobalState& state, bool minimal) {
  std::ostringstream text;
  state.print(text, minimal);
  channel.write(text.str());
}

bool PrintTransitionSink::put(model::Transition* transition) {
  std::ostringstream text;
  sourceFilter.getSource()->print(text, minimal);
  text << transition->edges.edgeCount() << '\n';
  for (const model::Edge* const* e = transition->edges.get(); *e != nullptr; ++e) {
    (*e)->printShort(text);
  }
  text << ".\n";
  transition->state->print(text, minimal);
  transition->state->release();
  channel.write(text.str());
  return true;
}

void writeTransitions(Channel& channel, model::System& system, model::GlobalState* state,
                      bool minimal) {
  verifier::StateList parts{state->clone()};
  ReleaseAll releaseParts{parts};
  {
    pipeline::ConnectableCollection elements;
    auto* transitions = new verifier::NewTransitionFilter;
    elements.add(transitions);
    auto* guards = new verifier::EvaluateClockGuardFilter;
    elements.add(guards);
    auto* source = new SourceFilter;
    elements.add(source);
    auto* successors = new verifier::NewSuccessorFilter;
    elements.add(successors);
    auto* delay = new verifier::DelayFilter;
    elements.add(delay);
    auto* printer = new PrintTransitionSink(channel, *source, minimal);
    elements.add(printer);
    transitions->connect(guards);
    guards->connect(source);
    source->connect(successors);
    successors->connect(delay);
    delay->connect(printer);
    elements.setPropertyAll(verifier::KEY_SYSTEM, &system);
    elements.initialiseAll();
    transitions->put(state);
    elements.finishAll();
  }
  base::Ref<verifier::CDDDeadlockExpr> deadlock =
      new verifier::CDDDeadlockExpr(new verifier::DeadlockHelper(system));
  deadlock->restrict(parts);
  for (model::GlobalState* part : parts) {
    writeState(channel, *part, minimal);
    channel.write("0\n.\n");
  }
}

}  // namespace server

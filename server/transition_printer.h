#pragma once
// The simulator's view of a state's transitions: each enabled transition as its source
// restricted to the clock guards, the edges taken and the delayed successor, then the zones in
// which the state is deadlocked. States are written in the wire form, minimal or complete as
// the client's zone format asks.

#include "model/state/global_state.h"
#include "model/system.h"
#include "model/transition.h"
#include "pipeline/roles.h"
#include "server/channel.h"

namespace server {

// Keeps a copy of each transition's state while the transition travels further down, so that
// a later element can show where the transition started. Placed after the clock-guard filter,
// the copy is the source restricted to the guards.
class SourceFilter final : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  // Copies the state, passes the transition on, releases the copy; the receiver's answer.
  bool put(model::Transition* transition) override;
  // The copy of the transition being passed on; null outside put.
  const model::GlobalState* getSource() const { return source; }

private:
  model::GlobalState* source = nullptr;
};

// Writes each transition: the source kept by `sourceFilter`, the number of edges, one line
// "process number+1" per edge, ".", then the transition's state, which it releases.
class PrintTransitionSink final : public pipeline::Sink<model::Transition> {
public:
  PrintTransitionSink(Channel& channel, const SourceFilter& sourceFilter, bool minimal)
      : channel(channel), sourceFilter(sourceFilter), minimal(minimal) {}
  bool put(model::Transition* transition) override;

private:
  Channel& channel;
  const SourceFilter& sourceFilter;
  bool minimal;
};

// Writes the state in wire form.
void writeState(Channel& channel, const model::GlobalState& state, bool minimal);

// The body of the reply to getTransitions for `state` (taken over and released): every enabled
// transition in the order successor generation produces them, then, for each zone of the
// state's deadlocked part, that state followed by "0" and ".". The diagram package must be set
// up for the system's clocks.
void writeTransitions(Channel& channel, model::System& system, model::GlobalState* state,
                      bool minimal);

}  // namespace server

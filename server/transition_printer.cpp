/*
 * Turns a state into the transition reply by letting successor generation call back once per
 * transition and writing that transition as one text. A copy of the state, made beforehand, is
 * then cut down to its deadlocked zones, which follow as states with no edges. States are owned by
 * hand here: the callback releases its target, and a guard releases the copies.
 */
#include "server/transition_printer.h"

#include <sstream>
#include <string>

#include "successor/deadlock_expr.h"
#include "successor/enabled_transitions.h"

namespace server {

namespace {

// Releases the states still in a list when the list goes out of scope.
struct ReleaseAll {
  // A reference, so the states released are those in the list at the end of the scope, after
  // restrict has worked on it.
  verifier::StateList& states;
  ~ReleaseAll() {
    for (model::GlobalState* s : states) s->release();
  }
};

}  // namespace

void writeState(Channel& channel, const model::GlobalState& state, bool minimal) {
  std::ostringstream text;
  state.print(text, minimal);
  channel.write(text.str());
}

void writeTransitions(Channel& channel, model::System& system, model::GlobalState* state,
                      bool minimal) {
  // Cloned first, because the generation below takes over `state` and it cannot be used
  // afterwards.
  verifier::StateList parts{state->clone()};
  ReleaseAll releaseParts{parts};
  verifier::forEachEnabledTransition(system, state,
                                     [&](const model::GlobalState& source,
                                         model::ConstEdgeArray edges, model::GlobalState* target) {
                                       std::ostringstream text;
                                       source.print(text, minimal);
                                       text << edges.edgeCount() << '\n';
                                       // The edge array ends with a null pointer.
                                       for (const model::Edge* const* e = edges.get();
                                            *e != nullptr; ++e) {
                                         (*e)->printShort(text);
                                       }
                                       text << ".\n";
                                       target->print(text, minimal);
                                       target->release();
                                       channel.write(text.str());
                                     });
  base::Ref<verifier::CDDDeadlockExpr> deadlock =
      new verifier::CDDDeadlockExpr(new verifier::DeadlockHelper(system));
  deadlock->restrict(parts);
  for (model::GlobalState* part : parts) {
    writeState(channel, *part, minimal);
    channel.write("0\n.\n");
  }
}

}  // namespace server

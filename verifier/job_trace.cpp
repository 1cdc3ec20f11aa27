/*
 * Replays the transitions a job has stored into a concrete path from a start state, and prints
 * such a path as alternating states and transitions.
 */
#include "verifier/job_trace.h"

#include <cassert>
#include <ostream>

#include "verifier/model_checker.h"

namespace verifier {

JobTrace replayJobTrace(ModelChecker& checker, const model::GlobalState& start,
                        const PropertyJob& job) {
  assert(job.getFirstTrace() && "only a job that holds a trace can be replayed");
  const TraceRef& second = job.getSecondTrace();
  TraceRef joined = second ? joinTraces(job.getFirstTrace(), second) : job.getFirstTrace();

  TCTLExpressionRef goal;
  switch (job.getKind()) {
  case PROPERTY_POSSIBLY:
  case PROPERTY_POTENTIALLY_ALWAYS: goal = job.getCompiled(); break;
  case PROPERTY_INVARIANTLY:
  // The trace of these kinds is a counterexample, so its goal is the negated property.
  case PROPERTY_EVENTUALLY: goal = job.getCompiled()->negate(); break;
  default: break;
  }

  checker.activate();
  JobTrace result;
  result.length = joined->length();
  // `length` covers both parts: 5 and 2 mean three transitions, then two of the second trace.
  result.secondLength = second ? second->length() : 0;
  result.path = concretePath(checker.getConfiguration(), start, *joined, goal.get());
  return result;
}

void printWireTrace(std::ostream& out, const JobTrace& trace) {
  assert(trace.path.outcome == REPLAY_FOUND && "only a replayed trace can be printed");
  out << trace.length << ' ' << trace.secondLength << '\n';
  for (const Path* node = linkForward(trace.path.last.get());;) {
    node->state->print(out, /*minimal=*/true);
    node = node->next;
    // The last state has no transition after it, so a path of n transitions prints n + 1 states
    // before the closing dot.
    if (node == nullptr) break;
    out << node->edges.edgeCount() << '\n';
    for (uint32_t k = 0; node->edges[k] != nullptr; ++k) node->edges[k]->printShort(out);
    out << ".\n";
  }
  out << ".\n";
}

}  // namespace verifier

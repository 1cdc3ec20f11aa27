#include "checker/job_trace.h"

#include <cassert>
#include <ostream>

#include "checker/model_checker.h"
#include "property/and_or_expr.h"
#include "state/runtime_error.h"
#include "successor/delay_filter.h"

namespace verifier {

namespace {

// How a liveness run without a cycle ends in `last`: time diverges when some part of the state
// where `kept` holds lets time pass for ever; otherwise the search found a point from which
// the run cannot go on.
TraceEnd endWithoutCycle(const model::GlobalState& last, const TCTLExpression& kept) {
  StateList parts{last.clone()};
  bool diverges = false;
  try {
    kept.restrict(parts);
    for (model::GlobalState* part : parts) {
      diverges = diverges || (part->isTimeUnbounded() && mayDelay(*part));
    }
  } catch (const model::CannotEvaluateExpression&) {
    // The search decided on this state, so the property evaluated there; nothing to add.
  }
  for (model::GlobalState* part : parts) part->release();
  return diverges ? TRACE_END_TIME_DIVERGES : TRACE_END_DEADLOCK;
}

}  // namespace

JobTrace replayJobTrace(ModelChecker& checker, const model::GlobalState& start,
                        const PropertyJob& job) {
  assert(job.getFirstTrace() && "only a job that holds a trace can be replayed");
  const TraceRef& second = job.getSecondTrace();
  TraceRef joined = second ? joinTraces(job.getFirstTrace(), second) : job.getFirstTrace();

  TCTLExpressionRef goal;
  TCTLExpressionRef kept;  // what a liveness run keeps holding
  switch (job.getKind()) {
  case PROPERTY_POSSIBLY: goal = job.getCompiled(); break;
  case PROPERTY_POTENTIALLY_ALWAYS: goal = kept = job.getCompiled(); break;
  case PROPERTY_INVARIANTLY: goal = job.getCompiled()->negate(); break;
  case PROPERTY_EVENTUALLY: goal = kept = job.getCompiled()->negate(); break;
  case PROPERTY_LEADS_TO:
    if (const auto* leadsTo = dynamic_cast<const OrExpr*>(job.getCompiled().get())) {
      kept = leadsTo->right->negate();
    }
    break;
  default: break;
  }

  JobTrace result;
  result.length = joined->length();
  result.secondLength = second ? second->length() : 0;
  result.path = concretePath(checker.getConfiguration(), start, *joined, goal.get());
  if (result.secondLength > 0) {
    result.end = TRACE_END_CYCLE;
  } else if (kept && result.path.outcome == REPLAY_FOUND) {
    result.end = endWithoutCycle(*result.path.last->state, *kept);
  }
  return result;
}

void printWireTrace(std::ostream& out, const JobTrace& trace) {
  assert(trace.path.outcome == REPLAY_FOUND && "only a replayed trace can be printed");
  out << trace.length << ' ' << trace.secondLength << '\n';
  for (const Path* node = linkForward(trace.path.last.get());;) {
    node->state->print(out, /*minimal=*/true);
    node = node->next;
    if (node == nullptr) break;
    out << node->edges.edgeCount() << '\n';
    for (uint32_t k = 0; node->edges[k] != nullptr; ++k) node->edges[k]->printShort(out);
    out << ".\n";
  }
  out << ".\n";
}

}  // namespace verifier

// The final sink of the liveness and leads-to searches: it receives the trace identifiers of a
// counterexample (the state that reaches the cycle and the state that closes it) and stops the
// search that reported them.
#pragma once

#include <cstdint>
#include <utility>

#include "pipeline/roles.h"
#include "trace/trace_store.h"

namespace verifier {

// A pair of trace identifiers: the end of the path to a cycle and the end of the cycle.
using TraceIdPair = std::pair<int32_t, int32_t>;

// Created and owned by the search driver that connects it; `target` is not owned.
class TraceStopSink final : public pipeline::Sink<TraceIdPair> {
public:
  explicit TraceStopSink(pipeline::Connectable* target) : target(target) {}

  // Keeps the pair (a later report replaces an earlier one), sets `found` and sends
  // "old-marlin:STOP" to the target. Accepts every pair.
  bool put(TraceIdPair* ids) override;

  int32_t first = NO_TRACE;
  int32_t second = NO_TRACE;
  bool found = false;

private:
  pipeline::Connectable* target;
};

}  // namespace verifier

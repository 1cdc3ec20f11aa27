// The options a checker is built with, copied by value into every checker. The front ends parse
// their own words for them once (the server's option values, the verifier's flags) and hand the
// record down; everything below reads the enums.
#pragma once

#include <cstdint>
#include <optional>

#include "state/reduction.h"

namespace verifier {

enum class Representation : int32_t {
  DBM,
  COMPACT,
  UNDER,  // bit-state hashing: an under-approximation
  OVER,   // convex hulls: an over-approximation
  // A code the server accepted but no search supports; a check refuses it with
  // "Representation not supported".
  UNSUPPORTED,
};

enum class SearchOrder : int32_t { BREADTH_FIRST, DEPTH_FIRST, RANDOM_DEPTH_FIRST };

enum class TraceKind : int32_t { NONE, SOME, SHORTEST, FASTEST };

using Reduction = model::Reduction;

enum class Extrapolation : int32_t { AUTOMATIC, DIFFERENCE, LOCAL, LOWER_UPPER };

struct CheckerOptions {
  Representation representation = Representation::COMPACT;
  SearchOrder order = SearchOrder::BREADTH_FIRST;
  TraceKind trace = TraceKind::NONE;
  Reduction reduction = Reduction::CONSERVATIVE;
  Extrapolation extrapolation = Extrapolation::AUTOMATIC;
  // The states carry the meta variable "#passed mode" (for the simulator).
  bool passedMode = false;
  bool diagnostics = false;
  bool reuse = false;
  bool progress = false;
  bool sweepLine = false;
  int32_t passedSize = 134217728;
  // Code words one evaluation of model code may take; 0: model::DEFAULT_STEP_LIMIT. Set by the
  // executable, not by a client.
  uint64_t stepLimit = 0;
  // The workers of a reachability search (E<> and A[]); 1 is the search on the calling thread.
  // Searches that cannot be shared among workers (liveness, leads-to, shortest and fastest
  // traces, the sweep-line list) run on one. Set by the executable, not by a client.
  uint32_t workers = 1;
  // The seed of the random depth-first order; without one each checker draws its own from the
  // C library's generator.
  std::optional<uint32_t> seed;

  bool operator==(const CheckerOptions&) const = default;
};

}  // namespace verifier

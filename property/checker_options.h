// The options a checker is built with, copied by value into every checker. The server keeps its
// copy among the client's settings.
#pragma once

#include <cstdint>

namespace verifier {

struct CheckerOptions {
  int32_t representation =
      1;                  // 0 DBM, 1 compact, 2 under-, 3 over-approximation; bit 4: passed mode
  int32_t order = 0;      // 0 breadth first, 1 depth first, 2 random depth first
  int32_t trace = 0;      // 0 none, 1 some, 2 shortest, 3 fastest
  int32_t reduction = 1;  // 0 none, 1 conservative, 2 aggressive
  int32_t passedSize = 134217728;
  int32_t reserved = 0;
  uint8_t diagnostics = 0;
  uint8_t reuse = 0;
  uint8_t progress = 0;
  uint8_t sweepLine = 0;
  int32_t extrapolation = 0;  // 0 automatic, 1 difference, 2 local, 3 lower/upper
  // Code words one evaluation of model code may take; 0: model::DEFAULT_STEP_LIMIT. Set by the
  // executable, not by a client.
  uint64_t stepLimit = 0;
};

// Bit of `representation` that asks for the meta variable "#passed mode".
constexpr int32_t REPRESENTATION_PASSED_MODE = 16;

}  // namespace verifier

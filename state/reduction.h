// The state-space reductions a search may apply. Defined beside the model's context, which
// holds the one its checker chose for the successor filters; the checker's options name it as
// verifier::Reduction.
#pragma once

#include <cstdint>

namespace model {

enum class Reduction : int32_t {
  NONE,          // every state is kept
  CONSERVATIVE,  // states with no process in a committed location are kept, too
  AGGRESSIVE,    // only states entered through a loop entry (or with no edges at all)
};

}  // namespace model

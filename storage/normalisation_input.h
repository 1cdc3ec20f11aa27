// The two properties every normalisation filter reads before it is initialised: the compiled
// system ("old-marlin:SYSTEM") and the normalisation information of the model and property
// ("old-marlin:EXPRESSION_INFO"). Each filter keeps its own copy of the information.
#pragma once

#include <cstdint>

#include "base/object.h"
#include "model/system.h"
#include "storage/normalisation_info.h"

namespace storage {

struct NormalisationInput {
  // Takes the system (a counted reference, the previous one released) or copies the
  // information; false, and nothing changed, for any other key.
  bool setProperty(const char* key, void* value);
  // The system; throws base::Bug naming `filter` when none was given, a fault of the set-up.
  model::System& requireSystem(const char* filter) const;
  // The number of clocks of a system, at least 1.
  static uint32_t dimOf(const model::System& system);

  base::Ref<model::System> system;
  NormalisationInfo info{1};  // no constants until the information arrives
};

}  // namespace storage

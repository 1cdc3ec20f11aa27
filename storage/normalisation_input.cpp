/*
 * Takes the system and the constants one property at a time, so whether a system ever arrived is
 * only checked when requireSystem is called.
 */
#include "storage/normalisation_input.h"

#include <algorithm>

#include "base/errors.h"
#include "property/property_keys.h"

namespace storage {

bool NormalisationInput::setProperty(const char* key, void* value) {
  if (key == verifier::KEY_SYSTEM) {
    system = static_cast<model::System*>(value);
    return true;
  }
  if (key == verifier::KEY_EXPRESSION_INFO) {
    // A null value counts as handled but leaves the information already held in place.
    if (value != nullptr) info = *static_cast<const NormalisationInfo*>(value);
    return true;
  }
  return false;
}

model::System& NormalisationInput::requireSystem(const char* filter) const {
  if (!system) throw base::Bug("%s initialised without a system", filter);
  return *system;
}

uint32_t NormalisationInput::dimOf(const model::System& system) {
  return std::max(system.getContext().clocks.size(), 1u);
}

}  // namespace storage

/*
 * Fills the two values that prunes() compares; the bound is read through the pointer once, so
 * later changes there go unseen until the property is set again.
 */
#include "successor/cost_pruning.h"

#include "property/property_keys.h"

namespace verifier {

bool CostPruning::setProperty(const char* key, void* value) {
  if (key == KEY_MINCOST) {
    minCost = *static_cast<const int32_t*>(value);
    return true;
  }
  if (key == KEY_PRUNING) {
    pruning = reinterpret_cast<model::StateCostFunction>(value);
    return true;
  }
  return false;
}

}  // namespace verifier

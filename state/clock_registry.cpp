/*
 * Hands out clock indices in order of arrival, starting with 0.
 */
#include "state/clock_registry.h"

namespace model {

int32_t ClockRegistry::addClock(const std::string& name) {
  const auto index = static_cast<int32_t>(entries.size());
  entries.push_back(ClockInfo{index, name});
  return index;
}

}  // namespace model

/*
 * Appends channels while keeping the urgent count in step.
 */
#include "state/channel_registry.h"

namespace model {

int32_t ChannelRegistry::addChannel(bool urgent, bool broadcast, const std::string& name,
                                    int32_t priority) {
  // Taken before the append: the first channel gets 0 + 1 = 1.
  const auto number = static_cast<int32_t>(entries.size()) + 1;
  entries.push_back(ChannelInfo{number, static_cast<uint8_t>(urgent),
                                static_cast<uint8_t>(broadcast), name, priority});
  urgentChannels += urgent ? 1 : 0;
  return number;
}

}  // namespace model

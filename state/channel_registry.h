// The channel registry of a model: one entry per channel with its urgency and broadcast flags.
// Channel numbers start at 1 so that a synchronisation can carry a send as +c and a receive as -c;
// the registry also counts its urgent channels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace model {

struct ChannelInfo {
  int32_t id;
  uint8_t urgent;
  uint8_t broadcast;
  std::string name;
  int32_t priority;
};

class ChannelRegistry {
public:
  // Appends a channel and returns its number (the size before the append, plus 1).
  int32_t addChannel(bool urgent, bool broadcast, const std::string& name, int32_t priority);
  uint32_t size() const { return static_cast<uint32_t>(entries.size()); }
  // The channel with number `number`, from 1 to size(); unchecked.
  const ChannelInfo& entry(int32_t number) const {
    return entries[static_cast<uint32_t>(number - 1)];
  }
  uint32_t urgentCount() const { return urgentChannels; }
  void clear() {
    entries.clear();
    urgentChannels = 0;
  }

private:
  std::vector<ChannelInfo> entries;
  uint32_t urgentChannels = 0;
};

}  // namespace model

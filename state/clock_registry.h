// The clock registry of a model: one entry per clock, the reference clock first. Its size is the
// dimension of every zone of the model, so it must not change once states of the model exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace model {

struct ClockInfo {
  int32_t index;
  std::string name;
};

class ClockRegistry {
public:
  // Appends a clock and returns its index; names are not checked for duplicates.
  int32_t addClock(const std::string& name);
  uint32_t size() const { return static_cast<uint32_t>(entries.size()); }
  // Unchecked: the index must be below size().
  const ClockInfo& entry(uint32_t index) const { return entries[index]; }
  void clear() { entries.clear(); }

private:
  std::vector<ClockInfo> entries;
};

}  // namespace model

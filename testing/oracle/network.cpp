#include "testing/oracle/network.h"

#include <algorithm>
#include <cstdlib>

namespace oracle {

std::string processName(uint32_t process) { return "P" + std::to_string(process); }

std::string locationName(uint32_t location) { return "l" + std::to_string(location); }

std::string clockName(uint32_t clock) { return clock == 0 ? "x" : "y"; }

std::string channelName(uint32_t channel) {
  return std::string(1, static_cast<char>('a' + channel));
}

int32_t maxClockConstant(const Network& network) {
  int32_t most = 0;
  for (const Process& p : network.processes) {
    for (const Location& l : p.locations) {
      if (l.invariantBound) most = std::max(most, std::abs(*l.invariantBound));
    }
    for (const Edge& e : p.edges) {
      for (const ClockAtom& a : e.clockGuard) most = std::max(most, std::abs(a.bound));
      for (const Reset& r : e.resets) most = std::max(most, std::abs(r.value));
    }
  }
  return most;
}

}  // namespace oracle

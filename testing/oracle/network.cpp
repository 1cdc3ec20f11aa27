/*
 * Derives names, channel kinds and clock numbers from positions in a Network, and the largest
 * constant its clocks meet. The explorer and the XML writer both rely on this numbering, so a
 * change here must keep the two in step.
 */
#include "testing/oracle/network.h"

#include <algorithm>
#include <cstdlib>

namespace oracle {

std::string processName(uint32_t process) { return "P" + std::to_string(process); }

std::string locationName(uint32_t location) { return "l" + std::to_string(location); }

std::string clockName(const Network& network, uint32_t clock) {
  static const char* const GLOBAL[] = {"x", "y", "z", "u"};
  // With 2 global clocks, numbers 2 and 3 both give "c": the name does not tell which process owns
  // the clock.
  return clock < network.clocks ? GLOBAL[clock] : "c";
}

ChannelKind channelKind(const Network& network, uint32_t channel) {
  if (channel < network.channels) return ChannelKind::HANDSHAKE;
  if (channel < network.channels + network.broadcasts) return ChannelKind::BROADCAST;
  return ChannelKind::ARRAY;
}

std::string channelName(const Network& network, uint32_t channel) {
  switch (channelKind(network, channel)) {
  case ChannelKind::HANDSHAKE: return std::string(1, static_cast<char>('a' + channel));
  // With 2 handshake channels and 1 broadcast, channel 2 becomes "bc0" and channel 3 becomes
  // "hs0".
  case ChannelKind::BROADCAST: return "bc" + std::to_string(channel - network.channels);
  case ChannelKind::ARRAY:
    return "hs" + std::to_string(channel - network.channels - network.broadcasts);
  }
  return "";
}

uint32_t clockCount(const Network& network) {
  uint32_t count = network.clocks;
  for (const Process& p : network.processes) count += p.localClock ? 1 : 0;
  return count;
}

uint32_t localClockOf(const Network& network, uint32_t process) {
  uint32_t clock = network.clocks;
  // Only earlier processes with a local clock move the number on: with 2 global clocks and one
  // such process before it, the result is 3.
  for (uint32_t p = 0; p < process; ++p) clock += network.processes[p].localClock ? 1 : 0;
  return clock;
}

int32_t maxClockConstant(const Network& network) {
  int32_t most = 0;
  const auto raise = [&](int32_t bound, bool plusValue) {
    // Both ends of v's range count, as a negative bound can be larger without v: -5 with intMax 2
    // gives 5 and 3, so 5 is kept.
    most = std::max({most, std::abs(bound), std::abs(bound + (plusValue ? network.intMax : 0))});
  };
  for (const Process& p : network.processes) {
    for (const Location& l : p.locations) {
      if (l.invariantBound) raise(*l.invariantBound, l.invariantPlusValue);
    }
    for (const Edge& e : p.edges) {
      for (const ClockAtom& a : e.clockGuard) raise(a.bound, a.plusValue);
      for (const Reset& r : e.resets) raise(r.value, false);
    }
  }
  return most;
}

}  // namespace oracle

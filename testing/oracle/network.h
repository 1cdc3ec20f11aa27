// Small networks of timed automata as plain values, for differential tests: global clocks
// (at most two), one bounded integer variable v, handshake channels, and processes whose
// guards, invariants and resets use closed constraints with small integer constants. Every
// process starts in its location 0. Names are fixed by position: processes P0, P1, ...,
// locations l0, l1, ..., clocks x and y, channels a, b, ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace oracle {

constexpr uint32_t MAX_CLOCKS = 2;

enum class ClockOp : uint8_t { LE, GE, EQ };
enum class IntOp : uint8_t { LT, LE, EQ, NE, GE, GT };

// clock - other op bound, or clock op bound when other is NO_CLOCK.
struct ClockAtom {
  static constexpr int32_t NO_CLOCK = -1;
  uint32_t clock = 0;
  int32_t other = NO_CLOCK;
  ClockOp op = ClockOp::LE;
  int32_t bound = 0;
};

// v op value.
struct IntAtom {
  IntOp op = IntOp::EQ;
  int32_t value = 0;
};

// v = value (SET) or v = v + value (ADD). An update that leaves v's range disables the edge.
struct IntUpdate {
  enum Kind : uint8_t { NONE, SET, ADD };
  Kind kind = NONE;
  int32_t value = 0;
};

struct Reset {
  uint32_t clock = 0;
  int32_t value = 0;
};

struct Edge {
  static constexpr int32_t NO_CHANNEL = -1;
  uint32_t source = 0;
  uint32_t target = 0;
  std::vector<ClockAtom> clockGuard;  // a conjunction; empty is true
  std::optional<IntAtom> intGuard;
  int32_t channel = NO_CHANNEL;  // a handshake on this channel when set
  bool send = false;             // "!" when set, "?" otherwise
  std::vector<Reset> resets;
  IntUpdate update;
};

// invariantClock <= invariantBound when a bound is set.
struct Location {
  uint32_t invariantClock = 0;
  std::optional<int32_t> invariantBound;
};

struct Process {
  std::vector<Location> locations;
  std::vector<Edge> edges;
};

struct Network {
  uint32_t clocks = 1;    // 0 to MAX_CLOCKS
  uint32_t channels = 0;  // handshake channels
  int32_t intMax = 1;     // v ranges over [0, intMax]
  int32_t intInitial = 0;
  std::vector<Process> processes;
};

std::string processName(uint32_t process);
std::string locationName(uint32_t location);
std::string clockName(uint32_t clock);
std::string channelName(uint32_t channel);

// The largest constant a clock is compared with, bounded by or reset to (0 when none).
int32_t maxClockConstant(const Network& network);

}  // namespace oracle

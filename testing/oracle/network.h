// Small networks of timed automata as plain values, for differential tests: global clocks and
// at most one local clock per process (four clocks in all), a bounded integer variable v, an
// optional array w of two bounded integers, handshake and broadcast channels and arrays of
// handshake channels, and processes whose guards, invariants and resets use closed constraints
// with small integer constants, possibly plus v. Locations may be urgent or committed. Every
// process starts in its location 0. Names are fixed by position: processes P0, P1, ...,
// locations l0, l1, ..., global clocks x, y, z, u, the local clock c, channels a, b (handshake),
// bc0 (broadcast), hs0[2] (an array of handshake channels).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace oracle {

constexpr uint32_t MAX_CLOCKS = 4;
constexpr int32_t ARRAY_MAX = 2;  // the elements of w range over [0, ARRAY_MAX]

enum class ClockOp : uint8_t { LE, GE, EQ };
enum class IntOp : uint8_t { LT, LE, EQ, NE, GE, GT };

// Which integer an atom or update reads or writes: v, an element of w at a fixed index, or
// the element w[v % 2].
enum class IntVar : uint8_t { V, W0, W1, WV };

// clock - other op bound (+ v when plusValue), or clock op bound (+ v) when other is NO_CLOCK.
// Clocks are numbered over the whole network: the global ones first, then the local clock of
// each process that has one, in process order.
struct ClockAtom {
  static constexpr int32_t NO_CLOCK = -1;
  uint32_t clock = 0;
  int32_t other = NO_CLOCK;
  ClockOp op = ClockOp::LE;
  int32_t bound = 0;
  bool plusValue = false;
};

// var op value.
struct IntAtom {
  IntOp op = IntOp::EQ;
  int32_t value = 0;
  IntVar var = IntVar::V;
};

// var = value (SET) or var = var + value (ADD). An update that leaves the variable's range
// disables the transition.
struct IntUpdate {
  enum Kind : uint8_t { NONE, SET, ADD };
  Kind kind = NONE;
  int32_t value = 0;
  IntVar var = IntVar::V;
};

struct Reset {
  uint32_t clock = 0;
  int32_t value = 0;
};

struct Edge {
  static constexpr int32_t NO_CHANNEL = -1;
  static constexpr int32_t INDEX_BY_VALUE = -1;  // the channel element v % 2
  uint32_t source = 0;
  uint32_t target = 0;
  std::vector<ClockAtom> clockGuard;  // a conjunction; empty is true
  std::optional<IntAtom> intGuard;
  int32_t channel = NO_CHANNEL;  // a synchronisation on this channel when set
  bool send = false;             // "!" when set, "?" otherwise
  std::vector<Reset> resets;
  IntUpdate update;
  int32_t channelIndex = 0;  // the element of an array channel, or INDEX_BY_VALUE
};

enum class LocationKind : uint8_t { NORMAL, URGENT, COMMITTED };

// invariantClock <= invariantBound (+ v when invariantPlusValue) when a bound is set.
struct Location {
  uint32_t invariantClock = 0;
  std::optional<int32_t> invariantBound;
  LocationKind kind = LocationKind::NORMAL;
  bool invariantPlusValue = false;
};

struct Process {
  std::vector<Location> locations;
  std::vector<Edge> edges;
  bool localClock = false;  // declares the clock c
};

// Channels are numbered handshake channels first, then broadcast channels, then arrays of
// two handshake channels.
struct Network {
  uint32_t clocks = 1;      // global clocks
  uint32_t channels = 0;    // handshake channels
  uint32_t broadcasts = 0;  // broadcast channels
  uint32_t channelArrays = 0;
  int32_t intMax = 1;  // v ranges over [0, intMax]
  int32_t intInitial = 0;
  bool array = false;        // declares w, both elements 0 initially
  bool freeRunning = false;  // the last global clock is never reset
  std::vector<Process> processes;
};

enum class ChannelKind : uint8_t { HANDSHAKE, BROADCAST, ARRAY };

std::string processName(uint32_t process);
std::string locationName(uint32_t location);
// The name of a global clock, or of the local clock as its process's labels write it.
std::string clockName(const Network& network, uint32_t clock);
std::string channelName(const Network& network, uint32_t channel);
ChannelKind channelKind(const Network& network, uint32_t channel);

// All clocks of the network, global and local.
uint32_t clockCount(const Network& network);
// The number of the local clock of a process that has one.
uint32_t localClockOf(const Network& network, uint32_t process);

// The largest constant a clock is compared with, bounded by or reset to, counting v at its
// largest where a bound adds it (0 when none).
int32_t maxClockConstant(const Network& network);

}  // namespace oracle

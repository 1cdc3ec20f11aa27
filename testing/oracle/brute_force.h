// Exact location reachability of a Network by brute force, as the reference side of a
// differential test against the symbolic engine.
//
// Why it is exact. Every constraint of a Network is closed (<=, >=, ==) with integer
// constants and every reset sets a clock to an integer. For such automata a location is
// reachable with real-valued delays if and only if it is reachable with integer delays: round
// every event time of a run up or down according to whether its fractional part lies above a
// fixed threshold; the order of events is kept, and a closed constraint with an integer bound
// that holds between two event times, or on a clock (a difference of event times), still
// holds after rounding. So the explorer lets time pass one unit at a time.
//
// Integer clock values grow without bound, so they are folded into finitely many classes.
// With M the largest clock constant of the network and K = 2M, two valuations are equivalent
// when every clock is equal in both or above K in both, and every difference x - y is equal in
// both, or above M in both, or below -M in both. Equivalent valuations satisfy the same
// constraints, and the equivalence survives a unit delay and a reset to a value in [0, M]
// (after a reset of x to c, x - y is below c - K <= -M for every y above K); it is therefore a
// bisimulation. The explorer keeps one canonical valuation per class: with the clocks sorted by
// value, clocks up to K keep their values and each clock above K lies min(gap, M + 1) above
// the clock before it (but above K), where gap is their distance in the valuation. Gaps up to M
// are kept and larger ones stay larger than M, so every difference keeps its class, and the
// result depends on the class only.
//
// Semantics followed (those of the engine): an edge is enabled when its clock and integer
// guards hold in the source valuation; a handshake joins a sender and a receiver of two
// different processes on the same channel (the same element of an array of channels, whose
// index is read in the source state); a broadcast joins a sender with one enabled receiving
// edge of every other process that has one; updates apply sender first, then the receivers in
// process order; an update that takes an integer out of its range disables the transition;
// while a process is in a committed location only transitions with a participant that leaves
// a committed location are enabled, and no time passes in an urgent or committed location;
// the successor must satisfy the invariants of all current locations, and time may pass while
// it keeps satisfying them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/oracle/network.h"

namespace oracle {

struct Exploration {
  // reachable[p][l]: whether some run reaches location l of process p.
  std::vector<std::vector<bool>> reachable;
  uint64_t states = 0;          // canonical states, clocks included
  uint64_t discreteStates = 0;  // locations and integer values
  bool complete = true;         // false when the exploration stopped at its state limit
};

// Networks have at most MAX_CLOCKS clocks (asserted). The exploration stops, incomplete, once
// it has stored `stateLimit` states.
Exploration explore(const Network& network, uint64_t stateLimit = UINT64_MAX);

// reachable[p][l] of a complete exploration.
std::vector<std::vector<bool>> reachableLocations(const Network& network);

// One location reachability property and its answer.
struct LocationQuery {
  uint32_t process;
  uint32_t location;
  std::string property;  // "E<> P1.l2"
  bool reachable;
};

// The entry point of a differential verdict test: install toXml(network) in the engine, check
// every property of this list, and compare each verdict with `reachable`.
std::vector<LocationQuery> locationQueries(const Network& network);
// The same from an exploration already made.
std::vector<LocationQuery> locationQueries(const Exploration& exploration);

}  // namespace oracle

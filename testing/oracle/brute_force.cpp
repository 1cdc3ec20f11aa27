#include "testing/oracle/brute_force.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <set>

namespace oracle {

namespace {

// A state: the location of every process, then v, then the clock values.
using State = std::vector<int32_t>;

class Explorer {
public:
  explicit Explorer(const Network& network)
      : network(network), processCount(static_cast<uint32_t>(network.processes.size())),
        maxConstant(maxClockConstant(network)) {
    assert(network.clocks <= MAX_CLOCKS && "the folding of clock values handles two clocks");
    for (const Process& p : network.processes) reachable.emplace_back(p.locations.size(), false);
  }

  std::vector<std::vector<bool>> run() {
    State initial(processCount + 1 + network.clocks, 0);
    initial[processCount] = network.intInitial;
    if (invariantsHold(initial)) add(initial);
    while (!waiting.empty()) {
      const State state = waiting.front();
      waiting.pop_front();
      for (uint32_t p = 0; p < processCount; ++p) reachable[p][location(state, p)] = true;
      delay(state);
      transitions(state);
    }
    return reachable;
  }

private:
  uint32_t location(const State& s, uint32_t process) const {
    return static_cast<uint32_t>(s[process]);
  }
  int32_t& value(State& s) const { return s[processCount]; }
  int32_t clock(const State& s, uint32_t c) const { return s[processCount + 1 + c]; }
  int32_t& clock(State& s, uint32_t c) const { return s[processCount + 1 + c]; }

  bool invariantsHold(const State& s) const {
    for (uint32_t p = 0; p < processCount; ++p) {
      const Location& l = network.processes[p].locations[location(s, p)];
      if (l.invariantBound && clock(s, l.invariantClock) > *l.invariantBound) return false;
    }
    return true;
  }

  bool holds(const State& s, const ClockAtom& a) const {
    int32_t left = clock(s, a.clock);
    if (a.other != ClockAtom::NO_CLOCK) left -= clock(s, static_cast<uint32_t>(a.other));
    switch (a.op) {
    case ClockOp::LE: return left <= a.bound;
    case ClockOp::GE: return left >= a.bound;
    case ClockOp::EQ: return left == a.bound;
    }
    return false;
  }

  bool holds(const State& s, const IntAtom& a) const {
    const int32_t v = s[processCount];
    switch (a.op) {
    case IntOp::LT: return v < a.value;
    case IntOp::LE: return v <= a.value;
    case IntOp::EQ: return v == a.value;
    case IntOp::NE: return v != a.value;
    case IntOp::GE: return v >= a.value;
    case IntOp::GT: return v > a.value;
    }
    return false;
  }

  bool enabled(const State& s, const Edge& e) const {
    for (const ClockAtom& a : e.clockGuard) {
      if (!holds(s, a)) return false;
    }
    return !e.intGuard || holds(s, *e.intGuard);
  }

  // Applies one edge's resets and update; false when v leaves its range.
  bool update(State& s, const Edge& e) const {
    for (const Reset& r : e.resets) clock(s, r.clock) = r.value;
    int32_t& v = value(s);
    if (e.update.kind == IntUpdate::SET) v = e.update.value;
    if (e.update.kind == IntUpdate::ADD) v += e.update.value;
    return v >= 0 && v <= network.intMax;
  }

  // Replaces the clock values by the canonical member of their class (see the header).
  void fold(State& s) const {
    const int32_t m = maxConstant;
    const int32_t k = 2 * m;
    if (network.clocks == 1) {
      clock(s, 0) = std::min(clock(s, 0), k + 1);
      return;
    }
    if (network.clocks != 2) return;
    int32_t& x = clock(s, 0);
    int32_t& y = clock(s, 1);
    if (x > k && y > k) {
      const int32_t d = std::clamp(x - y, -(m + 1), m + 1);
      x = k + 1 + std::max(d, 0);
      y = k + 1 + std::max(-d, 0);
    } else if (x > k) {
      if (x - y > m) x = std::max(k + 1, y + m + 1);
    } else if (y > k) {
      if (y - x > m) y = std::max(k + 1, x + m + 1);
    }
  }

  void add(State& s) {
    fold(s);
    if (seen.insert(s).second) waiting.push_back(s);
  }

  void delay(const State& state) {
    State next = state;
    for (uint32_t c = 0; c < network.clocks; ++c) ++clock(next, c);
    // Invariants are upper bounds: holding after the delay, they held all along it.
    if (invariantsHold(next)) add(next);
  }

  void fire(const State& state, const Edge& first, uint32_t firstProcess, const Edge* second,
            uint32_t secondProcess) {
    State next = state;
    next[firstProcess] = static_cast<int32_t>(first.target);
    if (second != nullptr) next[secondProcess] = static_cast<int32_t>(second->target);
    if (!update(next, first)) return;
    if (second != nullptr && !update(next, *second)) return;
    if (invariantsHold(next)) add(next);
  }

  void transitions(const State& state) {
    for (uint32_t i = 0; i < processCount; ++i) {
      for (const Edge& e : network.processes[i].edges) {
        if (e.source != location(state, i) || !enabled(state, e)) continue;
        if (e.channel == Edge::NO_CHANNEL) {
          fire(state, e, i, nullptr, 0);
          continue;
        }
        if (!e.send) continue;  // receivers are paired with senders
        for (uint32_t j = 0; j < processCount; ++j) {
          if (j == i) continue;
          for (const Edge& f : network.processes[j].edges) {
            if (f.source == location(state, j) && f.channel == e.channel && !f.send &&
                enabled(state, f)) {
              fire(state, e, i, &f, j);
            }
          }
        }
      }
    }
  }

  const Network& network;
  const uint32_t processCount;
  const int32_t maxConstant;
  std::vector<std::vector<bool>> reachable;
  std::set<State> seen;
  std::deque<State> waiting;
};

}  // namespace

std::vector<std::vector<bool>> reachableLocations(const Network& network) {
  return Explorer(network).run();
}

std::vector<LocationQuery> locationQueries(const Network& network) {
  const std::vector<std::vector<bool>> reachable = reachableLocations(network);
  std::vector<LocationQuery> queries;
  for (uint32_t p = 0; p < reachable.size(); ++p) {
    for (uint32_t l = 0; l < reachable[p].size(); ++l) {
      queries.push_back(
          LocationQuery{p, l, "E<> " + processName(p) + "." + locationName(l), reachable[p][l]});
    }
  }
  return queries;
}

}  // namespace oracle

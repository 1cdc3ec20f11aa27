/*
 * Explores a network breadth first over concrete integer states and records which locations are
 * visited. A state taken from the queue yields a unit delay and its discrete transitions; each
 * successor must satisfy the invariants, is folded to its canonical clock values and is queued
 * only if unseen. Folding is what keeps the clock part finite, so the search can end without a
 * state limit. The query functions then flatten the result into one property per location.
 */
#include "testing/oracle/brute_force.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <numeric>
#include <set>

namespace oracle {

namespace {

// A state: the location of every process, then v, w[0] and w[1], then the clock values.
using State = std::vector<int32_t>;
// Slots for w exist even when the network declares no array, so clock offsets do not depend on it:
// with 2 processes, clock 0 sits at index 5.
constexpr uint32_t INTEGERS = 3;

// One participant of a transition.
struct Step {
  uint32_t process;
  const Edge* edge;
};

// Holds one search: the seen set, queue and result build up during run(), so an Explorer serves a
// single run. It keeps a reference to the network, which must outlive it.
class Explorer {
public:
  Explorer(const Network& network, uint64_t stateLimit)
      : network(network), processCount(static_cast<uint32_t>(network.processes.size())),
        clocks(clockCount(network)), maxConstant(maxClockConstant(network)),
        stateLimit(stateLimit) {
    assert(clocks <= MAX_CLOCKS && "clock values are folded for at most four clocks");
    for (const Process& p : network.processes)
      result.reachable.emplace_back(p.locations.size(), false);
  }

  Exploration run() {
    State initial(processCount + INTEGERS + clocks, 0);
    value(initial, IntVar::V) = network.intInitial;
    // An initial state that breaks an invariant leaves the queue empty: the exploration is then
    // complete with no states and no reachable location.
    if (invariantsHold(initial)) add(initial);
    while (!waiting.empty()) {
      // The limit is tested between expansions, so the successors of one state can carry the count
      // past it. States still waiting at the stop are counted but not marked reachable, because
      // marking happens when a state is taken out. If the queue empties first, the result stays
      // complete even at the limit.
      if (seen.size() >= stateLimit) {
        result.complete = false;
        break;
      }
      const State state = waiting.front();
      waiting.pop_front();
      for (uint32_t p = 0; p < processCount; ++p) result.reachable[p][location(state, p)] = true;
      // Cutting off the clock values merges states that differ only in time.
      discrete.insert(State(state.begin(), state.begin() + processCount + INTEGERS));
      if (timeMayPass(state)) delay(state);
      transitions(state);
    }
    result.states = seen.size();
    result.discreteStates = discrete.size();
    return result;
  }

private:
  uint32_t location(const State& s, uint32_t process) const {
    return static_cast<uint32_t>(s[process]);
  }
  const Location& locationOf(const State& s, uint32_t process) const {
    return network.processes[process].locations[location(s, process)];
  }
  int32_t& value(State& s, IntVar var) const { return s[processCount + slot(s, var)]; }
  int32_t value(const State& s, IntVar var) const { return s[processCount + slot(s, var)]; }
  // The index for WV is taken from v in the very state passed in: v = 3 gives slot 1 + 1 = 2,
  // which is w[1].
  uint32_t slot(const State& s, IntVar var) const {
    switch (var) {
    case IntVar::V: return 0;
    case IntVar::W0: return 1;
    case IntVar::W1: return 2;
    case IntVar::WV: return 1 + static_cast<uint32_t>(s[processCount] % 2);
    }
    return 0;
  }
  int32_t upperOf(IntVar var) const { return var == IntVar::V ? network.intMax : ARRAY_MAX; }
  int32_t clock(const State& s, uint32_t c) const { return s[processCount + INTEGERS + c]; }
  int32_t& clock(State& s, uint32_t c) const { return s[processCount + INTEGERS + c]; }

  // The bound reads v from the state being checked, so for a successor it is the value after the
  // updates: bound 1 with v = 2 allows the clock up to 3.
  bool invariantsHold(const State& s) const {
    for (uint32_t p = 0; p < processCount; ++p) {
      const Location& l = locationOf(s, p);
      if (!l.invariantBound) continue;
      const int32_t bound = *l.invariantBound + (l.invariantPlusValue ? value(s, IntVar::V) : 0);
      if (clock(s, l.invariantClock) > bound) return false;
    }
    return true;
  }

  bool timeMayPass(const State& s) const {
    for (uint32_t p = 0; p < processCount; ++p) {
      if (locationOf(s, p).kind != LocationKind::NORMAL) return false;
    }
    return true;
  }

  bool committed(const State& s, uint32_t process) const {
    return locationOf(s, process).kind == LocationKind::COMMITTED;
  }

  // With clocks at 5 and 3, bound 1 and plusValue at v = 1, LE compares 5 - 3 = 2 with 1 + 1 = 2
  // and holds.
  bool holds(const State& s, const ClockAtom& a) const {
    int32_t left = clock(s, a.clock);
    if (a.other != ClockAtom::NO_CLOCK) left -= clock(s, static_cast<uint32_t>(a.other));
    const int32_t bound = a.bound + (a.plusValue ? value(s, IntVar::V) : 0);
    switch (a.op) {
    case ClockOp::LE: return left <= bound;
    case ClockOp::GE: return left >= bound;
    case ClockOp::EQ: return left == bound;
    }
    return false;
  }

  bool holds(const State& s, const IntAtom& a) const {
    const int32_t v = value(s, a.var);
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

  // The element of an array channel an edge names in the source state (0 for the others).
  int32_t channelElement(const State& s, const Edge& e) const {
    return e.channelIndex == Edge::INDEX_BY_VALUE ? value(s, IntVar::V) % 2 : e.channelIndex;
  }

  // Checks only channel, direction and array element; the callers test the receiver's source
  // location and guards themselves. Both elements are read from the same source state, so v = 3
  // pairs an index of v % 2 with a fixed index 1.
  bool partners(const State& s, const Edge& sender, const Edge& receiver) const {
    return receiver.channel == sender.channel && !receiver.send &&
           (channelKind(network, static_cast<uint32_t>(sender.channel)) != ChannelKind::ARRAY ||
            channelElement(s, receiver) == channelElement(s, sender));
  }

  // Applies one edge's resets and update; false when an integer leaves its range.
  bool update(State& s, const Edge& e) const {
    // Works on the state in place and may leave it half changed when it returns false, so the
    // caller must discard it. Because steps share one state, a receiver's w[v % 2] uses v as the
    // sender left it.
    for (const Reset& r : e.resets) clock(s, r.clock) = r.value;
    if (e.update.kind == IntUpdate::NONE) return true;
    int32_t& v = value(s, e.update.var);
    if (e.update.kind == IntUpdate::SET) v = e.update.value;
    if (e.update.kind == IntUpdate::ADD) v += e.update.value;
    return v >= 0 && v <= upperOf(e.update.var);
  }

  // Replaces the clock values by the canonical member of their class (see the header).
  void fold(State& s) const {
    const int32_t m = maxConstant;
    const int32_t k = 2 * m;
    std::vector<uint32_t> order(clocks);
    std::iota(order.begin(), order.end(), 0u);
    // Ascending order matters, since each clock above K is placed relative to the one before it,
    // whose canonical value must already be known.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return clock(s, a) < clock(s, b); });
    int32_t previousValue = 0, previousCanonical = 0;
    bool first = true;
    for (uint32_t c : order) {
      const int32_t original = clock(s, c);
      int32_t canonical = original;
      // With M = 2 and K = 4, the values 3, 7, 20 become 3, 6, 9: both gaps, 4 and 13, are cut to
      // M + 1 = 3. For 0 and 20 the capped gap would give 3, which is no longer above K, so the
      // maximum lifts it to 5.
      if (original > k) {
        canonical =
            first ? k + 1
                  : std::max(k + 1, previousCanonical + std::min(original - previousValue, m + 1));
      }
      previousValue = original;
      previousCanonical = canonical;
      clock(s, c) = canonical;
      first = false;
    }
  }

  // Folds the caller's state in place before the lookup; comparing unfolded values would let equal
  // classes pass as new states.
  void add(State& s) {
    fold(s);
    if (seen.insert(s).second) waiting.push_back(s);
  }

  // One unit is enough, as longer delays arise when the successor is itself expanded. Waiting ends
  // on its own: with a single clock and K = 4, the value 5 becomes 6, folds back to 5 and is
  // already seen.
  void delay(const State& state) {
    State next = state;
    for (uint32_t c = 0; c < clocks; ++c) ++clock(next, c);
    // Invariants are upper bounds: holding after the delay, they held all along it.
    if (invariantsHold(next)) add(next);
  }

  // The steps must list the sender first, since updates run in that order. Commitment is judged on
  // the source state: if only process 2 is committed, a handshake between 0 and 1 is dropped.
  void fire(const State& state, const std::vector<Step>& steps) {
    bool anyCommitted = false, takesCommitted = false;
    for (uint32_t p = 0; p < processCount; ++p) anyCommitted |= committed(state, p);
    for (const Step& step : steps) takesCommitted |= committed(state, step.process);
    if (anyCommitted && !takesCommitted) return;
    State next = state;
    for (const Step& step : steps) next[step.process] = static_cast<int32_t>(step.edge->target);
    for (const Step& step : steps) {
      // The range is checked after every step, not just at the end. With intMax 1 and v = 1, a
      // sender adding 1 stops the transition even if the receiver would subtract 1 again.
      if (!update(next, *step.edge)) return;
    }
    if (invariantsHold(next)) add(next);
  }

  // Every choice of one enabled receiving edge in each process after `from` that has one.
  void broadcast(const State& state, std::vector<Step>& steps, uint32_t from) {
    if (from == processCount) {
      fire(state, steps);
      return;
    }
    const uint32_t sender = steps.front().process;
    bool any = false;
    if (from != sender) {
      for (const Edge& f : network.processes[from].edges) {
        if (f.source != location(state, from) || !partners(state, *steps.front().edge, f) ||
            !enabled(state, f)) {
          continue;
        }
        any = true;
        steps.push_back(Step{from, &f});
        broadcast(state, steps, from + 1);
        steps.pop_back();
      }
    }
    // A process is passed over only when it has no enabled receiving edge, so an able receiver
    // cannot stay out. Two other processes with 2 and 3 such edges give 6 firings; with none
    // anywhere, the sender fires alone.
    if (!any) broadcast(state, steps, from + 1);
  }

  // All guards are tested on the source state before anything is updated, so a sender's update
  // cannot enable or disable its receiver.
  void transitions(const State& state) {
    for (uint32_t i = 0; i < processCount; ++i) {
      for (const Edge& e : network.processes[i].edges) {
        if (e.source != location(state, i) || !enabled(state, e)) continue;
        if (e.channel == Edge::NO_CHANNEL) {
          fire(state, {Step{i, &e}});
          continue;
        }
        if (!e.send) continue;  // receivers are paired with senders
        if (channelKind(network, static_cast<uint32_t>(e.channel)) == ChannelKind::BROADCAST) {
          std::vector<Step> steps{Step{i, &e}};
          broadcast(state, steps, 0);
          continue;
        }
        // Processes before and after the sender are both tried, and each matching receiving edge
        // gives a transition of its own.
        for (uint32_t j = 0; j < processCount; ++j) {
          if (j == i) continue;
          for (const Edge& f : network.processes[j].edges) {
            if (f.source == location(state, j) && partners(state, e, f) && enabled(state, f)) {
              fire(state, {Step{i, &e}, Step{j, &f}});
            }
          }
        }
      }
    }
  }

  const Network& network;
  const uint32_t processCount;
  const uint32_t clocks;
  const int32_t maxConstant;
  const uint64_t stateLimit;
  Exploration result;
  // Holds folded states, including those still in the waiting queue.
  std::set<State> seen;
  std::set<State> discrete;
  std::deque<State> waiting;
};

}  // namespace

Exploration explore(const Network& network, uint64_t stateLimit) {
  return Explorer(network, stateLimit).run();
}

std::vector<std::vector<bool>> reachableLocations(const Network& network) {
  return explore(network).reachable;
}

std::vector<LocationQuery> locationQueries(const Network& network) {
  return locationQueries(explore(network));
}

// Lists locations process by process, unreached ones included. For an incomplete exploration, a
// false answer says only that the location was not visited before the stop.
std::vector<LocationQuery> locationQueries(const Exploration& exploration) {
  const std::vector<std::vector<bool>>& reachable = exploration.reachable;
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

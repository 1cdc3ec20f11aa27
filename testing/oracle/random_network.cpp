/*
 * Builds a random timed-automata network by running every choice through one seeded engine. The
 * network's counts and flags are drawn first, then which processes own a local clock, and only
 * then each process's locations and edges, which pick from the clocks that process may name. The
 * helpers take the Draw by reference and advance the same engine, so a result depends on how many
 * draws came before it. Adding, removing or reordering a draw therefore changes the networks that
 * existing seeds stand for.
 */
#include "testing/oracle/random_network.h"

#include <random>

namespace oracle {

namespace {

class Draw {
public:
  explicit Draw(uint32_t seed) : engine(seed) {}
  // A value in [low, high]; the modulo bias is irrelevant at these sizes.
  int32_t range(int32_t low, int32_t high) {
    // Needs low <= high, since high = low - 1 would divide by zero. For range(-2, 2) the span is
    // 5, the remainder 0..4, and the result -2..2.
    return low + static_cast<int32_t>(engine() % static_cast<uint32_t>(high - low + 1));
  }
  // True with probability numerator / denominator.
  bool chance(uint32_t numerator, uint32_t denominator) {
    return engine() % denominator < numerator;
  }
  template <class T> T pick(const std::vector<T>& values) {
    // The list must not be empty, or range(0, -1) would take a remainder by zero. Lists from
    // clocksOf meet this because randomNetwork draws at least one global clock.
    return values[static_cast<size_t>(range(0, static_cast<int32_t>(values.size()) - 1))];
  }

private:
  std::mt19937 engine;
};

// The clocks one process may name: the global ones and its own.
std::vector<uint32_t> clocksOf(const Network& network, uint32_t process) {
  std::vector<uint32_t> clocks;
  for (uint32_t c = 0; c < network.clocks; ++c) clocks.push_back(c);
  if (network.processes[process].localClock) clocks.push_back(localClockOf(network, process));
  return clocks;
}

ClockAtom randomAtom(Draw& draw, const std::vector<uint32_t>& clocks) {
  ClockAtom atom;
  atom.clock = draw.pick(clocks);
  // With a single clock the && skips the draw, so the engine does not advance here.
  if (clocks.size() >= 2 && draw.chance(1, 4)) {
    // Redraws until the two clocks differ; this ends because clocksOf lists distinct clocks and
    // there are at least two.
    do {
      atom.other = static_cast<int32_t>(draw.pick(clocks));
    } while (atom.other == static_cast<int32_t>(atom.clock));
    atom.op = draw.chance(1, 2) ? ClockOp::LE : ClockOp::GE;
    atom.bound = draw.range(-2, 2);
    atom.plusValue = draw.chance(1, 4);
    return atom;
  }
  atom.op = static_cast<ClockOp>(draw.range(0, 2));
  atom.plusValue = draw.chance(1, 3);
  // plusValue is drawn first because it selects the range of the bound. As v lies in 0..3 at most,
  // v + c spans -1 to 5.
  atom.bound = atom.plusValue ? draw.range(-1, 2) : draw.range(0, 3);
  return atom;
}

IntVar randomVar(Draw& draw, const Network& network) {
  if (!network.array || draw.chance(1, 2)) return IntVar::V;
  return static_cast<IntVar>(draw.range(1, 3));
}

Edge randomEdge(Draw& draw, const Network& network, uint32_t process, uint32_t locations) {
  const std::vector<uint32_t> clocks = clocksOf(network, process);
  const uint32_t channels = network.channels + network.broadcasts + network.channelArrays;
  Edge edge;
  edge.source = static_cast<uint32_t>(draw.range(0, static_cast<int32_t>(locations) - 1));
  edge.target = static_cast<uint32_t>(draw.range(0, static_cast<int32_t>(locations) - 1));
  if (draw.chance(2, 5)) {
    edge.channel = draw.range(0, static_cast<int32_t>(channels) - 1);
    edge.send = draw.chance(1, 2);
    edge.channelIndex = draw.chance(1, 3) ? Edge::INDEX_BY_VALUE : draw.range(0, 1);
  }
  // Receivers of a broadcast may not have clock guards.
  const bool clockGuards =
      edge.channel == Edge::NO_CHANNEL || edge.send ||
      channelKind(network, static_cast<uint32_t>(edge.channel)) != ChannelKind::BROADCAST;
  if (clockGuards && draw.chance(1, 2)) {
    // Two atoms are a conjunction and may contradict each other, as x <= 0 with x >= 3 does; such
    // an edge can never fire.
    edge.clockGuard.push_back(randomAtom(draw, clocks));
    if (draw.chance(1, 4)) edge.clockGuard.push_back(randomAtom(draw, clocks));
  }
  if (draw.chance(1, 3)) {
    const IntVar var = randomVar(draw, network);
    const int32_t upper = var == IntVar::V ? network.intMax : ARRAY_MAX;
    // Braces evaluate their elements left to right, so the operator is drawn before the constant.
    // Parentheses would leave that order to the compiler and let a seed mean different networks.
    edge.intGuard = IntAtom{static_cast<IntOp>(draw.range(0, 5)), draw.range(0, upper), var};
  }
  for (uint32_t c : clocks) {
    // The last global clock has index clocks - 1: with three clocks, index 2 is skipped while a
    // local clock can still be reset.
    if (c + 1 == network.clocks && network.freeRunning) continue;
    if (draw.chance(2, 5))
      edge.resets.push_back(Reset{c, draw.chance(3, 4) ? 0 : draw.range(1, 2)});
  }
  if (draw.chance(1, 3)) {
    const IntVar var = randomVar(draw, network);
    const int32_t upper = var == IntVar::V ? network.intMax : ARRAY_MAX;
    if (draw.chance(1, 2)) {
      edge.update = IntUpdate{IntUpdate::SET, draw.range(0, upper), var};
    } else {
      // Unlike SET, whose value is drawn within the range, a step can leave it: v + 1 at intMax,
      // or v - 1 at 0.
      edge.update = IntUpdate{IntUpdate::ADD, draw.chance(2, 3) ? 1 : -1, var};
    }
  }
  return edge;
}

}  // namespace

Network randomNetwork(uint32_t seed) {
  Draw draw(seed);
  Network network;
  network.clocks = static_cast<uint32_t>(draw.range(1, 3));
  network.channels = static_cast<uint32_t>(draw.range(1, 2));
  network.broadcasts = draw.chance(1, 3) ? 1 : 0;
  network.channelArrays = draw.chance(1, 4) ? 1 : 0;
  network.intMax = draw.range(1, 3);
  network.intInitial = draw.range(0, network.intMax);
  network.array = draw.chance(1, 3);
  // Needs a second global clock, so that one that can be reset remains beside the free-running
  // one.
  network.freeRunning = network.clocks >= 2 && draw.chance(1, 3);
  const int32_t processes = draw.range(2, 5);
  uint32_t clocks = network.clocks;
  for (int32_t p = 0; p < processes; ++p) {
    Process process;
    // The running total counts global and local clocks together, so earlier processes get the
    // first chance at the places left below MAX_CLOCKS.
    process.localClock = clocks < MAX_CLOCKS && draw.chance(1, 4);
    clocks += process.localClock ? 1 : 0;
    network.processes.push_back(process);
  }
  for (uint32_t p = 0; p < network.processes.size(); ++p) {
    // The reference stays valid because the loop above has already added all the processes;
    // growing the vector here could invalidate it.
    Process& process = network.processes[p];
    const std::vector<uint32_t> own = clocksOf(network, p);
    const auto locations = static_cast<uint32_t>(draw.range(2, processes > 3 ? 4 : 5));
    for (uint32_t l = 0; l < locations; ++l) {
      Location location;
      if (draw.chance(1, 3)) {
        location.invariantClock = draw.pick(own);
        location.invariantPlusValue = draw.chance(1, 5);
        location.invariantBound = draw.range(1, 3);
      }
      if (draw.chance(1, 12)) location.kind = LocationKind::URGENT;
      // Drawn after urgent and overrides it, so a location ends up urgent with probability 1/12 *
      // 11/12.
      if (draw.chance(1, 12)) location.kind = LocationKind::COMMITTED;
      process.locations.push_back(location);
    }
    const int32_t edges = static_cast<int32_t>(locations) + draw.range(0, 2);
    for (int32_t e = 0; e < edges; ++e)
      process.edges.push_back(randomEdge(draw, network, p, locations));
  }
  return network;
}

}  // namespace oracle

#include "testing/oracle/random_network.h"

#include <random>

namespace oracle {

namespace {

class Draw {
public:
  explicit Draw(uint32_t seed) : engine(seed) {}
  // A value in [low, high]; the modulo bias is irrelevant at these sizes.
  int32_t range(int32_t low, int32_t high) {
    return low + static_cast<int32_t>(engine() % static_cast<uint32_t>(high - low + 1));
  }
  // True with probability numerator / denominator.
  bool chance(uint32_t numerator, uint32_t denominator) {
    return engine() % denominator < numerator;
  }

private:
  std::mt19937 engine;
};

ClockAtom randomAtom(Draw& draw, const Network& network) {
  ClockAtom atom;
  atom.clock = static_cast<uint32_t>(draw.range(0, static_cast<int32_t>(network.clocks) - 1));
  if (network.clocks == 2 && draw.chance(1, 4)) {
    atom.other = 1 - static_cast<int32_t>(atom.clock);
    atom.op = draw.chance(1, 2) ? ClockOp::LE : ClockOp::GE;
    atom.bound = draw.range(-2, 2);
    return atom;
  }
  atom.op = static_cast<ClockOp>(draw.range(0, 2));
  atom.bound = draw.range(0, 3);
  return atom;
}

Edge randomEdge(Draw& draw, const Network& network, uint32_t locations) {
  Edge edge;
  edge.source = static_cast<uint32_t>(draw.range(0, static_cast<int32_t>(locations) - 1));
  edge.target = static_cast<uint32_t>(draw.range(0, static_cast<int32_t>(locations) - 1));
  if (draw.chance(1, 2)) {
    edge.clockGuard.push_back(randomAtom(draw, network));
    if (draw.chance(1, 4)) edge.clockGuard.push_back(randomAtom(draw, network));
  }
  if (draw.chance(1, 3)) {
    edge.intGuard = IntAtom{static_cast<IntOp>(draw.range(0, 5)), draw.range(0, network.intMax)};
  }
  if (draw.chance(2, 5)) {
    edge.channel = draw.range(0, static_cast<int32_t>(network.channels) - 1);
    edge.send = draw.chance(1, 2);
  }
  for (uint32_t c = 0; c < network.clocks; ++c) {
    if (draw.chance(2, 5))
      edge.resets.push_back(Reset{c, draw.chance(3, 4) ? 0 : draw.range(1, 2)});
  }
  if (draw.chance(1, 3)) {
    if (draw.chance(1, 2)) {
      edge.update = IntUpdate{IntUpdate::SET, draw.range(0, network.intMax)};
    } else {
      edge.update = IntUpdate{IntUpdate::ADD, draw.chance(2, 3) ? 1 : -1};
    }
  }
  return edge;
}

}  // namespace

Network randomNetwork(uint32_t seed) {
  Draw draw(seed);
  Network network;
  network.clocks = static_cast<uint32_t>(draw.range(1, 2));
  network.channels = static_cast<uint32_t>(draw.range(1, 2));
  network.intMax = draw.range(1, 3);
  network.intInitial = draw.range(0, network.intMax);
  const int32_t processes = draw.range(2, 3);
  for (int32_t p = 0; p < processes; ++p) {
    Process process;
    const auto locations = static_cast<uint32_t>(draw.range(2, 4));
    for (uint32_t l = 0; l < locations; ++l) {
      Location location;
      if (draw.chance(1, 3)) {
        location.invariantClock =
            static_cast<uint32_t>(draw.range(0, static_cast<int32_t>(network.clocks) - 1));
        location.invariantBound = draw.range(1, 3);
      }
      process.locations.push_back(location);
    }
    const int32_t edges = static_cast<int32_t>(locations) + draw.range(0, 2);
    for (int32_t e = 0; e < edges; ++e)
      process.edges.push_back(randomEdge(draw, network, locations));
    network.processes.push_back(process);
  }
  return network;
}

}  // namespace oracle

#include "testing/oracle/brute_force.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oracle {
namespace {

constexpr uint32_t X = 0;
constexpr uint32_t Y = 1;

ClockAtom atom(uint32_t clock, ClockOp op, int32_t bound) {
  return ClockAtom{clock, ClockAtom::NO_CLOCK, op, bound};
}

ClockAtom difference(ClockOp op, int32_t bound) {
  return ClockAtom{X, static_cast<int32_t>(Y), op, bound};
}

Location bounded(uint32_t clock, int32_t bound) { return Location{clock, bound}; }

Edge edge(uint32_t source, uint32_t target, std::vector<ClockAtom> guard = {},
          std::vector<Reset> resets = {}) {
  Edge e;
  e.source = source;
  e.target = target;
  e.clockGuard = std::move(guard);
  e.resets = std::move(resets);
  return e;
}

Edge withUpdate(Edge e, IntUpdate::Kind kind, int32_t value) {
  e.update = IntUpdate{kind, value};
  return e;
}

Edge withSync(Edge e, int32_t channel, bool send) {
  e.channel = channel;
  e.send = send;
  return e;
}

Edge withIntGuard(Edge e, IntOp op, int32_t value) {
  e.intGuard = IntAtom{op, value};
  return e;
}

// "P0.l0 P0.l1 P1.l0": the reachable locations in process and location order.
std::string reachableText(const Network& network) {
  std::string text;
  for (const LocationQuery& q : locationQueries(network)) {
    if (q.reachable) text += (text.empty() ? "" : " ") + q.property.substr(4);
  }
  return text;
}

Network network(uint32_t clocks, std::vector<Process> processes, int32_t intMax = 1,
                int32_t intInitial = 0) {
  Network n;
  n.clocks = clocks;
  n.channels = 1;
  n.intMax = intMax;
  n.intInitial = intInitial;
  n.processes = std::move(processes);
  return n;
}

TEST(BruteForce, ReachableLocationsOfHandBuiltNetworks) {
  struct Case {
    const char* name;
    Network network;
    const char* reachable;
  };
  const Case cases[] = {
      {"a guard beyond the invariant",
       network(1, {{{bounded(X, 1), {}}, {edge(0, 1, {atom(X, ClockOp::GE, 2)})}}}), "P0.l0"},
      {"a guard met at the invariant's bound",
       network(1, {{{bounded(X, 2), {}}, {edge(0, 1, {atom(X, ClockOp::GE, 2)})}}}), "P0.l0 P0.l1"},
      {"an equality met at one instant",
       network(1, {{{bounded(X, 3), {}}, {edge(0, 1, {atom(X, ClockOp::EQ, 3)})}}}), "P0.l0 P0.l1"},
      {"an invariant that pins the clock after a reset",
       network(1, {{{{}, bounded(X, 0), {}},
                    {edge(0, 1, {}, {{X, 0}}), edge(1, 2, {atom(X, ClockOp::GE, 1)})}}}),
       "P0.l0 P0.l1"},
      // x - y is 3 once y is reset at x = 3 and stays so while both grow past every constant.
      {"a difference met long after the reset",
       network(2, {{{bounded(X, 3), {}, {}},
                    {edge(0, 1, {atom(X, ClockOp::GE, 3)}, {{Y, 0}}),
                     edge(1, 2, {atom(Y, ClockOp::GE, 3), difference(ClockOp::LE, 3)})}}}),
       "P0.l0 P0.l1 P0.l2"},
      {"a difference never met",
       network(2, {{{bounded(X, 3), {}, {}},
                    {edge(0, 1, {atom(X, ClockOp::GE, 3)}, {{Y, 0}}),
                     edge(1, 2, {difference(ClockOp::LE, 2)})}}}),
       "P0.l0 P0.l1"},
      // Folding the clocks one by one would make x and y equal once both are large.
      {"a difference kept while both clocks are large",
       network(2, {{{{}, {}, {}},
                    {edge(0, 1, {atom(X, ClockOp::EQ, 1)}, {{Y, 0}}),
                     edge(1, 2, {difference(ClockOp::LE, 0)})}}}),
       "P0.l0 P0.l1"},
      // x may grow to 5 before y is set to 3; telling 5 from 4 needs values above the largest
      // constant.
      {"a reset to a constant far below the other clock",
       network(2, {{{{}, {}, {}},
                    {edge(0, 1, {}, {{Y, 3}}), edge(1, 2, {difference(ClockOp::GE, 2)})}}}),
       "P0.l0 P0.l1 P0.l2"},
      {"an update out of range disables the edge",
       network(1,
               {{{{}, {}, {}},
                 {withUpdate(edge(0, 1), IntUpdate::ADD, 1),
                  withUpdate(edge(0, 2), IntUpdate::ADD, -1)}}},
               1, 1),
       "P0.l0 P0.l2"},
      {"a handshake needs both guards",
       network(1, {{{{}, {}}, {withSync(edge(0, 1), 0, true)}},
                   {{{}, {}}, {withIntGuard(withSync(edge(0, 1), 0, false), IntOp::EQ, 1)}}}),
       "P0.l0 P1.l0"},
      // Sender first: v = 0 then v = v + 1 stays in [0, 1]; the other order would leave it.
      {"the sender's update comes first",
       network(1,
               {{{{}, {}}, {withUpdate(withSync(edge(0, 1), 0, true), IntUpdate::SET, 0)}},
                {{{}, {}}, {withUpdate(withSync(edge(0, 1), 0, false), IntUpdate::ADD, 1)}}},
               1, 1),
       "P0.l0 P0.l1 P1.l0 P1.l1"},
      {"no handshake within one process",
       network(1, {{{{}, {}, {}}, {withSync(edge(0, 1), 0, true), withSync(edge(0, 2), 0, false)}},
                   {{Location{}}, {}}}),
       "P0.l0 P1.l0"},
      {"a reset that breaks another process's invariant",
       network(1, {{{{}, {}}, {edge(0, 1, {}, {{X, 3}})}}, {{bounded(X, 2)}, {}}}), "P0.l0 P1.l0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reachableText(c.network), c.reachable);
  }
}

Location ofKind(LocationKind kind) {
  Location l;
  l.kind = kind;
  return l;
}

// The newer constructs: channels of every kind, urgency, arrays, bounds over v, and clock
// folding with more than two clocks.
TEST(BruteForce, ReachableLocationsWithMoreConstructs) {
  Network broadcastNet =
      network(1, {{{{}, {}}, {withSync(edge(0, 1), 1, true)}},
                  {{{}, {}}, {withSync(edge(0, 1), 1, false)}},
                  {{{}, {}}, {withIntGuard(withSync(edge(0, 1), 1, false), IntOp::EQ, 1)}}});
  broadcastNet.broadcasts = 1;  // channel 1

  // P0 waits in committed l1 until its own edge fires; P1 may not move meanwhile, and when
  // P0 leaves l1 it sets v back, which P1's guard needs.
  Network committedNet = network(
      1, {{{{}, ofKind(LocationKind::COMMITTED), {}},
           {withUpdate(edge(0, 1), IntUpdate::SET, 1), withUpdate(edge(1, 2), IntUpdate::SET, 0)}},
          {{{}, {}}, {withIntGuard(edge(0, 1), IntOp::EQ, 1)}}});

  Network urgentNet =
      network(1, {{{{}, ofKind(LocationKind::URGENT), {}},
                   {edge(0, 1, {}, {{X, 0}}), edge(1, 2, {atom(X, ClockOp::GE, 1)})}}});

  ClockAtom valueBound = atom(X, ClockOp::GE, 1);
  valueBound.plusValue = true;  // x >= v + 1
  Location boundedTwo = bounded(X, 2);
  Network valueNet = network(1, {{{boundedTwo, {}}, {edge(0, 1, {valueBound})}}}, 3, 2);
  Network valueNetLow = network(1, {{{boundedTwo, {}}, {edge(0, 1, {valueBound})}}}, 3, 1);

  // w[v % 2] = 2 with v = 1 writes w[1]; the guard on w[0] never holds.
  Edge write = edge(0, 1);
  write.update = IntUpdate{IntUpdate::SET, 2, IntVar::WV};
  Edge readW0 = edge(1, 2);
  readW0.intGuard = IntAtom{IntOp::EQ, 2, IntVar::W0};
  Edge readW1 = edge(1, 3);
  readW1.intGuard = IntAtom{IntOp::EQ, 2, IntVar::W1};
  Network arrayNet = network(1, {{{{}, {}, {}, {}}, {write, readW0, readW1}}}, 1, 1);
  arrayNet.array = true;

  // hs0[v % 2] with v = 1 meets hs0[1], not hs0[0].
  Edge sendByValue = withSync(edge(0, 1), 1, true);
  sendByValue.channelIndex = Edge::INDEX_BY_VALUE;
  Edge receiveZero = withSync(edge(0, 1), 1, false);
  Edge receiveOne = withSync(edge(0, 2), 1, false);
  receiveOne.channelIndex = 1;
  Network arrayChannelNet =
      network(1, {{{{}, {}}, {sendByValue}}, {{{}, {}, {}}, {receiveZero, receiveOne}}}, 1, 1);
  arrayChannelNet.channelArrays = 1;

  // Three clocks: z is reset at x = 1 and y at x = 3, after which all three grow past every
  // constant; x - y = 3 and y - z = -2 must survive the folding.
  const uint32_t Z = 2;
  ClockAtom xy = ClockAtom{X, static_cast<int32_t>(Y), ClockOp::EQ, 3};
  ClockAtom yz = ClockAtom{Y, static_cast<int32_t>(Z), ClockOp::GE, -1};
  Network threeClocks =
      network(3, {{{{}, {}, {}, {}, {}},
                   {edge(0, 1, {atom(X, ClockOp::EQ, 1)}, {{Z, 0}}),
                    edge(1, 2, {atom(X, ClockOp::EQ, 3)}, {{Y, 0}}),
                    edge(2, 3, {atom(Y, ClockOp::GE, 3), xy}), edge(2, 4, {yz})}}});

  struct Case {
    const char* name;
    Network network;
    const char* reachable;
  };
  const Case cases[] = {
      {"a broadcast takes every enabled receiver and needs none", broadcastNet,
       "P0.l0 P0.l1 P1.l0 P1.l1 P2.l0"},
      {"a committed location comes first", committedNet, "P0.l0 P0.l1 P0.l2 P1.l0"},
      {"no time passes in an urgent location", urgentNet, "P0.l0 P0.l1"},
      {"a bound over v beyond the invariant", valueNet, "P0.l0"},
      {"a bound over v within the invariant", valueNetLow, "P0.l0 P0.l1"},
      {"an array element chosen by v", arrayNet, "P0.l0 P0.l1 P0.l3"},
      {"an array channel element chosen by v", arrayChannelNet, "P0.l0 P0.l1 P1.l0 P1.l2"},
      {"differences among three large clocks", threeClocks, "P0.l0 P0.l1 P0.l2 P0.l3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reachableText(c.network), c.reachable);
  }
}

TEST(BruteForce, AStateLimitStopsTheExploration) {
  const Network n =
      network(2, {{{{}, {}}, {edge(0, 1, {atom(X, ClockOp::GE, 3)}, {{Y, 0}}), edge(1, 0)}}});
  const Exploration whole = explore(n);
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.discreteStates, 2u);
  EXPECT_GT(whole.states, 10u);
  const Exploration cut = explore(n, 5);
  EXPECT_FALSE(cut.complete);
  EXPECT_LT(cut.states, whole.states);
}

TEST(BruteForce, QueriesNameEveryLocation) {
  const Network n = network(1, {{{{}, {}}, {edge(0, 1)}}, {{{}, {}, {}}, {}}});
  std::vector<std::string> properties;
  for (const LocationQuery& q : locationQueries(n)) properties.push_back(q.property);
  EXPECT_EQ(properties, std::vector<std::string>(
                            {"E<> P0.l0", "E<> P0.l1", "E<> P1.l0", "E<> P1.l1", "E<> P1.l2"}));
}

}  // namespace
}  // namespace oracle

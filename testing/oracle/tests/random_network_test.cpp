// The generated networks: their XML form is a model our parser accepts without a message, with
// location properties that type check, and the seeds give networks that exercise what a
// differential test needs.

#include <gtest/gtest.h>

#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "parser/parser.h"
#include "parser/tests/property_checker.h"
#include "testing/oracle/brute_force.h"
#include "testing/oracle/network_xml.h"
#include "testing/oracle/random_network.h"

namespace oracle {
namespace {

// Shared by the parsing test and the coverage test, whose thresholds scale with it: SEEDS / 10 is
// 30 and SEEDS / 20 is 15.
constexpr uint32_t SEEDS = 300;

// Joins the messages into one string, empty when there are none, so that comparing it with ""
// prints the messages themselves on a failure.
std::string describe(const std::vector<Quill::error_t>& list) {
  std::string all;
  for (const Quill::error_t& e : list) all += e.msg + " at " + e.xpath + "; ";
  return all;
}

// Each network goes through two stages: its XML is parsed into a system, then the properties
// naming its locations are checked against that same system.
TEST(RandomNetwork, GeneratedModelsAndTheirPropertiesCheck) {
  for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
    SCOPED_TRACE(seed);
    const Network network = randomNetwork(seed);
    const std::string xml = toXml(network);
    Quill::TimedAutomataSystem system;
    Quill::ErrorHandler errors;
    // Only an EXPECT, so that the next line still runs and reports the parser's messages. That one
    // is an ASSERT: properties checked against a system that was not read properly would only add
    // misleading failures.
    EXPECT_TRUE(Quill::parseXMLBuffer(xml.c_str(), &errors, &system, true)) << xml;
    ASSERT_EQ(describe(errors.getErrors()) + describe(errors.getWarnings()), "") << xml;

    std::string properties;
    // One property per line, so a single parse covers all locations of the network.
    for (const LocationQuery& q : locationQueries(network)) properties += q.property + "\n";
    Quill::ErrorHandler propertyErrors;
    Quill::test::PropertyChecker checker(system, propertyErrors);
    EXPECT_EQ(Quill::parsePropertyText(properties.c_str(), &checker, &propertyErrors), 0);
    EXPECT_EQ(describe(propertyErrors.getErrors()), "") << properties;
  }
}

// One edge is changed step by step, so each expectation depends on the assignments before it,
// including fields left over from earlier steps.
TEST(RandomNetwork, LabelTexts) {
  Network n;
  n.clocks = 2;
  // Channel indices run through the handshake channels, then the broadcasts, then the arrays: here
  // 0 and 1 are handshakes, 2 is bc0 and 3 is hs0.
  n.channels = 2;
  n.broadcasts = 1;
  n.channelArrays = 1;
  n.processes.resize(2);
  n.processes[1].localClock = true;  // clock 2
  Edge e;
  EXPECT_EQ(guardText(n, e) + syncText(n, e) + updateText(n, e), "");
  // In a difference the first clock is the minuend: clock 1 with other 0 reads y - x.
  e.clockGuard = {{0, ClockAtom::NO_CLOCK, ClockOp::EQ, 3}, {1, 0, ClockOp::GE, -2}};
  e.intGuard = IntAtom{IntOp::NE, 1};
  e.channel = 1;
  e.send = true;
  e.resets = {{0, 0}, {1, 2}};
  // A negative step must come out as a subtraction, v - 1, rather than as v + -1.
  e.update = IntUpdate{IntUpdate::ADD, -1};
  EXPECT_EQ(guardText(n, e), "x == 3 && y - x >= -2 && v != 1");
  EXPECT_EQ(syncText(n, e), "b!");
  EXPECT_EQ(updateText(n, e), "x = 0, y = 2, v = v - 1");
  e.send = false;
  e.update = IntUpdate{IntUpdate::SET, 2};
  EXPECT_EQ(syncText(n, e), "b?");
  EXPECT_EQ(updateText(n, e), "x = 0, y = 2, v = 2");

  // The trailing true is plusValue, which adds v to the bound. The bounds 1, -1 and 0 cover the
  // three spellings v + 1, v - 1 and plain v.
  e.clockGuard = {{2, ClockAtom::NO_CLOCK, ClockOp::GE, 1, true},
                  {2, 0, ClockOp::LE, -1, true},
                  {0, ClockAtom::NO_CLOCK, ClockOp::LE, 0, true}};
  e.intGuard = IntAtom{IntOp::EQ, 2, IntVar::WV};
  e.channel = 2;
  e.resets = {{2, 0}};
  e.update = IntUpdate{IntUpdate::ADD, 1, IntVar::W1};
  EXPECT_EQ(guardText(n, e), "c >= v + 1 && c - x <= v - 1 && x <= v && w[v % 2] == 2");
  EXPECT_EQ(syncText(n, e), "bc0?");
  EXPECT_EQ(updateText(n, e), "c = 0, w[1] = w[1] + 1");
  e.channel = 3;
  e.channelIndex = Edge::INDEX_BY_VALUE;
  // The question mark comes from send, still false since the SET step above.
  EXPECT_EQ(syncText(n, e), "hs0[v % 2]?");
  e.channelIndex = 1;
  e.send = true;
  EXPECT_EQ(syncText(n, e), "hs0[1]!");
}

TEST(RandomNetwork, SeedsFixTheNetwork) {
  EXPECT_EQ(toXml(randomNetwork(7)), toXml(randomNetwork(7)));
  // Guards against a generator that ignores its seed, which the comparison above would not notice.
  EXPECT_NE(toXml(randomNetwork(7)), toXml(randomNetwork(8)));
}

// Over the seeds a differential test runs, the networks must not be degenerate: some locations
// are reachable only through edges, some are never reached, and the constructs that need care
// (differences, synchronisations of every kind, resets to other values than 0, updates that
// may leave the range, bounds over v, local clocks, arrays, urgent and committed locations)
// all occur.
TEST(RandomNetwork, SeedsCoverWhatADifferentialTestNeeds) {
  uint32_t reachedByEdges = 0, unreachable = 0, differences = 0, handshakes = 0, broadcasts = 0,
           arrayChannels = 0, resets = 0, decrements = 0, valueBounds = 0, localClocks = 0,
           arrays = 0, urgent = 0, committed = 0, largeNetworks = 0;
  for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
    const Network network = randomNetwork(seed);
    for (const LocationQuery& q : locationQueries(network)) {
      if (!q.reachable) ++unreachable;
      // Location 0 is left out because a process starts there, so reaching it says nothing about
      // the edges.
      if (q.reachable && q.location != 0) ++reachedByEdges;
    }
    // The comparison yields a bool, added as 0 or 1; the counters below that add a condition work
    // the same way.
    largeNetworks += network.processes.size() >= 4 && clockCount(network) >= 3;
    arrays += network.array;
    for (const Process& p : network.processes) {
      localClocks += p.localClock;
      for (const Location& l : p.locations) {
        urgent += l.kind == LocationKind::URGENT;
        committed += l.kind == LocationKind::COMMITTED;
        valueBounds += l.invariantBound && l.invariantPlusValue;
      }
      for (const Edge& e : p.edges) {
        for (const ClockAtom& a : e.clockGuard) {
          differences += a.other != ClockAtom::NO_CLOCK;
          valueBounds += a.plusValue;
        }
        // Counts only resets to a value other than 0, the less common kind: randomEdge picks 0 in
        // three of four resets.
        for (const Reset& r : e.resets) resets += r.value != 0;
        if (e.channel != Edge::NO_CHANNEL) {
          // The cast to an unsigned index is meaningful only because NO_CHANNEL has been ruled
          // out.
          switch (channelKind(network, static_cast<uint32_t>(e.channel))) {
          case ChannelKind::HANDSHAKE: ++handshakes; break;
          case ChannelKind::BROADCAST: ++broadcasts; break;
          case ChannelKind::ARRAY: ++arrayChannels; break;
          }
        }
        // The kind is tested too, because value is a step only for ADD; for SET it is the new
        // value.
        decrements += e.update.kind == IntUpdate::ADD && e.update.value < 0;
      }
    }
  }
  // Asks for more than one such location per network on average. The seeds are fixed, so the
  // counts do not vary between runs, but a change to the draws in randomNetwork can shift them.
  EXPECT_GT(reachedByEdges, SEEDS);
  EXPECT_GT(unreachable, SEEDS / 10);
  for (uint32_t count : {differences, handshakes, broadcasts, arrayChannels, resets, decrements,
                         valueBounds, localClocks, arrays, urgent, committed}) {
    // Each construct must occur more than 30 times over the 300 seeds, so that a differential test
    // does not rest on a few lucky networks.
    EXPECT_GT(count, SEEDS / 10);
  }
  // The bar is lower here because a network counts once at most and must have both four processes
  // and three clocks.
  EXPECT_GT(largeNetworks, SEEDS / 20);
}

}  // namespace
}  // namespace oracle

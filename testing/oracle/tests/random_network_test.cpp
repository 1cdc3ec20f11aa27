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

constexpr uint32_t SEEDS = 300;

std::string describe(const std::vector<Quill::error_t>& list) {
  std::string all;
  for (const Quill::error_t& e : list) all += e.msg + " at " + e.xpath + "; ";
  return all;
}

TEST(RandomNetwork, GeneratedModelsAndTheirPropertiesCheck) {
  for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
    SCOPED_TRACE(seed);
    const Network network = randomNetwork(seed);
    const std::string xml = toXml(network);
    Quill::TimedAutomataSystem system;
    Quill::ErrorHandler errors;
    EXPECT_TRUE(Quill::parseXMLBuffer(xml.c_str(), &errors, &system, true)) << xml;
    ASSERT_EQ(describe(errors.getErrors()) + describe(errors.getWarnings()), "") << xml;

    std::string properties;
    for (const LocationQuery& q : locationQueries(network)) properties += q.property + "\n";
    Quill::ErrorHandler propertyErrors;
    Quill::test::PropertyChecker checker(system, propertyErrors);
    EXPECT_EQ(Quill::parsePropertyText(properties.c_str(), &checker, &propertyErrors), 0);
    EXPECT_EQ(describe(propertyErrors.getErrors()), "") << properties;
  }
}

TEST(RandomNetwork, LabelTexts) {
  Edge e;
  EXPECT_EQ(guardText(e) + syncText(e) + updateText(e), "");
  e.clockGuard = {{0, ClockAtom::NO_CLOCK, ClockOp::EQ, 3}, {1, 0, ClockOp::GE, -2}};
  e.intGuard = IntAtom{IntOp::NE, 1};
  e.channel = 1;
  e.send = true;
  e.resets = {{0, 0}, {1, 2}};
  e.update = IntUpdate{IntUpdate::ADD, -1};
  EXPECT_EQ(guardText(e), "x == 3 && y - x >= -2 && v != 1");
  EXPECT_EQ(syncText(e), "b!");
  EXPECT_EQ(updateText(e), "x = 0, y = 2, v = v - 1");
  e.send = false;
  e.update = IntUpdate{IntUpdate::SET, 2};
  EXPECT_EQ(syncText(e), "b?");
  EXPECT_EQ(updateText(e), "x = 0, y = 2, v = 2");
}

TEST(RandomNetwork, SeedsFixTheNetwork) {
  EXPECT_EQ(toXml(randomNetwork(7)), toXml(randomNetwork(7)));
  EXPECT_NE(toXml(randomNetwork(7)), toXml(randomNetwork(8)));
}

// Over the seeds a differential test runs, the networks must not be degenerate: some locations
// are reachable only through edges, some are never reached, and the constructs that need care
// (differences, handshakes, resets to other values than 0, updates that may leave the range)
// all occur.
TEST(RandomNetwork, SeedsCoverWhatADifferentialTestNeeds) {
  uint32_t reachedByEdges = 0, unreachable = 0, differences = 0, handshakes = 0, resets = 0,
           decrements = 0;
  for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
    const Network network = randomNetwork(seed);
    for (const LocationQuery& q : locationQueries(network)) {
      if (!q.reachable) ++unreachable;
      if (q.reachable && q.location != 0) ++reachedByEdges;
    }
    for (const Process& p : network.processes) {
      for (const Edge& e : p.edges) {
        for (const ClockAtom& a : e.clockGuard) differences += a.other != ClockAtom::NO_CLOCK;
        for (const Reset& r : e.resets) resets += r.value != 0;
        handshakes += e.channel != Edge::NO_CHANNEL;
        decrements += e.update.kind == IntUpdate::ADD && e.update.value < 0;
      }
    }
  }
  EXPECT_GT(reachedByEdges, SEEDS);
  EXPECT_GT(unreachable, SEEDS / 10);
  EXPECT_GT(differences, 0u);
  EXPECT_GT(handshakes, 0u);
  EXPECT_GT(resets, 0u);
  EXPECT_GT(decrements, 0u);
}

}  // namespace
}  // namespace oracle

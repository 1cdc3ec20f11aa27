// The engine against the brute-force explorer of the test oracle on random networks, in
// process: every generated network compiles with the expected initial state, every location
// reachability property (as E<> and as A[] not) gets the oracle's answer under an option set
// that the seed picks (representation, order, extrapolation, reduction), and every search ends
// within a generous multiple of the oracle's discrete state count. A disagreement is a fault
// of one of the two; a seed that showed one stays in the range below as its regression case.

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>

#include "checker/model_checker.h"
#include "checker/tests/oracle_verdicts.h"
#include "checker/tests/test_job.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "state/model_context.h"
#include "testing/oracle/brute_force.h"
#include "testing/oracle/network_xml.h"
#include "testing/oracle/random_network.h"

namespace verifier {
namespace {

using test::ORACLE_STATE_LIMIT;
using test::TRANSITIONS_BASE;
using test::TRANSITIONS_PER_DISCRETE_STATE;

constexpr uint32_t SEEDS = 600;

TEST(RandomNetwork, EveryGeneratedNetworkCompiles) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    const oracle::Network network = oracle::randomNetwork(seed);
    const std::string xml = oracle::toXml(network);
    Quill::TimedAutomataSystem model;
    Quill::ErrorHandler errors;
    ASSERT_TRUE(Quill::parseXMLBuffer(xml.c_str(), &errors, &model, true)) << xml;
    base::Ref<ModelChecker> checker = new ModelChecker(model, CheckerOptions(), &errors);
    model::GlobalState* initial = checker->initialState();
    for (uint32_t p = 0; p < network.processes.size(); ++p) {
      EXPECT_EQ(initial->getLocation(p)->number, 0);
    }
    EXPECT_EQ(initial->getIntegers()[0], network.intInitial);
    checker->releaseState(initial);
  }
}

TEST(RandomNetwork, VerdictsAgreeWithTheBruteForceExplorerAndSearchesEnd) {
  test::compareWithOracle(SEEDS, [](uint32_t) { return 1u; });
}

// The liveness searches extrapolate with lower/upper constants when the options leave the
// choice to the checker, and confirm a deadlock they find with the local constants; the local
// constants alone keep every run of the model. Both must give the same verdict on every E[],
// A<> and leads-to property, and every search must end.
TEST(RandomNetwork, LivenessVerdictsAgreeUnderBothExtrapolations) {
  uint32_t compared = 0;
  for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
    const oracle::Network network = oracle::randomNetwork(seed);
    // With clock differences both take the difference extrapolation: nothing to compare.
    if (test::featuresOf(network).differences) continue;
    const oracle::Exploration exploration = oracle::explore(network, ORACLE_STATE_LIMIT);
    if (!exploration.complete) continue;
    const uint64_t limit =
        TRANSITIONS_BASE + TRANSITIONS_PER_DISCRETE_STATE * exploration.discreteStates;
    // Locations by the seed, reachable or not, and a bound on the first clock.
    const auto location = [&](uint32_t k) {
      const uint32_t p = (seed + k) % network.processes.size();
      const uint32_t l = (seed / 3 + k) % network.processes[p].locations.size();
      return oracle::processName(p) + "." + oracle::locationName(l);
    };
    const std::string properties[] = {
        "E[] not " + location(0),
        "A<> " + location(1),
        "E[] x <= 3 or " + location(2),
        "A<> x >= 2 and " + location(3),
        location(4) + " --> " + location(5),
        location(6) + " --> x > 1 and " + location(7),
        "v == " + std::to_string(seed % 2) + " --> " + location(8),
    };
    CheckerOptions options;
    options.representation = static_cast<Representation>(seed / 2 % 2);
    options.reduction = static_cast<Reduction>(seed / 4 % 3);
    options.progress = true;
    const std::string xml = oracle::toXml(network);
    Quill::TimedAutomataSystem model;
    Quill::ErrorHandler errors;
    ASSERT_TRUE(Quill::parseXMLBuffer(xml.c_str(), &errors, &model, true)) << xml;
    CheckerOptions local = options;
    local.extrapolation = Extrapolation::LOCAL;
    base::Ref<ModelChecker> automatic = new ModelChecker(model, options, &errors);
    base::Ref<ModelChecker> exact = new ModelChecker(model, local, &errors);
    for (const std::string& property : properties) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ": " + property);
      try {
        const std::string a = test::verdict(*automatic, model, property.c_str(), nullptr, limit);
        const std::string e = test::verdict(*exact, model, property.c_str(), nullptr, limit);
        EXPECT_EQ(a, e) << xml;
        ++compared;
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << " (limit " << limit << ")\n" << xml;
      }
    }
  }
  std::cout << compared << " liveness verdicts compared\n";
}

}  // namespace
}  // namespace verifier

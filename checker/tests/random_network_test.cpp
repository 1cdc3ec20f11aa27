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

constexpr uint32_t SEEDS = 600;
// Networks whose brute-force exploration needs more states are left out (and counted).
constexpr uint64_t ORACLE_STATE_LIMIT = 200000;
// A search may generate this many transitions per discrete state of the network, plus a
// constant; a search over a finite zone graph stays far below it, one that cycles does not.
constexpr uint64_t TRANSITIONS_PER_DISCRETE_STATE = 2000;
constexpr uint64_t TRANSITIONS_BASE = 20000;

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

struct Features {
  bool differences = false;    // compares clock differences
  bool nonZeroResets = false;  // gives a clock a value other than 0
};

Features featuresOf(const oracle::Network& network) {
  Features f;
  for (const oracle::Process& process : network.processes) {
    for (const oracle::Edge& edge : process.edges) {
      for (const oracle::ClockAtom& atom : edge.clockGuard) {
        f.differences |= atom.other != oracle::ClockAtom::NO_CLOCK;
      }
      for (const oracle::Reset& reset : edge.resets) f.nonZeroResets |= reset.value != 0;
    }
  }
  return f;
}

// The option set of a seed: every representation, order, extrapolation and reduction meets
// many networks. Combinations the checker refuses for a network are replaced: clock
// differences need the difference extrapolation, and with non-zero clock values as well the
// search over-approximates and cannot under-approximate.
CheckerOptions optionsFor(uint32_t seed, const Features& f) {
  CheckerOptions options;
  options.representation = static_cast<Representation>(seed % 4);
  options.order = static_cast<SearchOrder>(seed / 4 % 3);
  options.extrapolation = static_cast<Extrapolation>(seed / 12 % 4);
  options.reduction = static_cast<Reduction>(seed / 48 % 3);
  options.reuse = seed % 7 == 0;
  options.progress = true;  // the step limit counts progress reports
  if (f.differences && (options.extrapolation == Extrapolation::LOCAL ||
                        options.extrapolation == Extrapolation::LOWER_UPPER)) {
    options.extrapolation = Extrapolation::DIFFERENCE;
  }
  if (f.differences && f.nonZeroResets && options.representation == Representation::UNDER) {
    options.representation = Representation::DBM;
  }
  return options;
}

// The letter an exact search gives reachable and unreachable states, per representation.
struct Expected {
  const char* reachable;
  const char* unreachable;
};

Expected expectedFor(const CheckerOptions& options, bool over) {
  switch (options.representation) {
  case Representation::UNDER: return {"T", "M"};  // a bit-state under-approximation may miss states
  case Representation::OVER: return {"M", "F"};   // the convex hull may add states
  default: return {over ? "M" : "T", "F"};
  }
}

TEST(RandomNetwork, VerdictsAgreeWithTheBruteForceExplorerAndSearchesEnd) {
  uint32_t checked = 0, skipped = 0;
  for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
    const oracle::Network network = oracle::randomNetwork(seed);
    const oracle::Exploration exploration = oracle::explore(network, ORACLE_STATE_LIMIT);
    if (!exploration.complete) {
      ++skipped;
      continue;
    }
    ++checked;
    const Features features = featuresOf(network);
    const CheckerOptions options = optionsFor(seed, features);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", representation " +
                 std::to_string(static_cast<int>(options.representation)) + ", order " +
                 std::to_string(static_cast<int>(options.order)) + ", extrapolation " +
                 std::to_string(static_cast<int>(options.extrapolation)) + ", reduction " +
                 std::to_string(static_cast<int>(options.reduction)));
    const std::string xml = oracle::toXml(network);
    Quill::TimedAutomataSystem model;
    Quill::ErrorHandler errors;
    ASSERT_TRUE(Quill::parseXMLBuffer(xml.c_str(), &errors, &model, true)) << xml;
    base::Ref<ModelChecker> checker;
    try {
      checker = new ModelChecker(model, options, &errors);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the checker refused the model: " << e.what() << "\n" << xml;
      continue;
    }
    const Expected expected = expectedFor(options, features.differences && features.nonZeroResets);
    const uint64_t limit =
        TRANSITIONS_BASE + TRANSITIONS_PER_DISCRETE_STATE * exploration.discreteStates;
    for (const oracle::LocationQuery& query : oracle::locationQueries(exploration)) {
      const std::string location = query.property.substr(4);
      const bool asInvariant = (seed + query.location) % 2 == 0;
      const std::string property = asInvariant ? "A[] not " + location : query.property;
      std::string got;
      try {
        got = test::verdict(*checker, model, property.c_str(), nullptr, limit);
      } catch (const std::exception& e) {
        ADD_FAILURE() << property << ": " << e.what() << " (limit " << limit << ")\n" << xml;
        continue;
      }
      // A[] not p is the complement of E<> p, and "M" stays "M".
      std::string want = query.reachable ? expected.reachable : expected.unreachable;
      if (asInvariant && want != "M") want = want == "T" ? "F" : "T";
      EXPECT_EQ(got, want) << property << "\n" << xml;
    }
  }
  std::cout << checked << " networks checked, " << skipped << " too large for the oracle\n";
  // The limit leaves out only a few networks.
  EXPECT_LT(skipped, SEEDS / 20);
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
    if (featuresOf(network).differences) continue;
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

// The engine against the brute-force explorer of the test oracle on random networks: every
// location reachability property (as E<> and as A[] not) must get the oracle's answer under an
// option set that the seed picks (representation, order, extrapolation, reduction), and every
// search must end within a generous multiple of the oracle's discrete state count. Shared by
// the sequential and the parallel differential tests.
#pragma once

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
#include "testing/oracle/brute_force.h"
#include "testing/oracle/network_xml.h"
#include "testing/oracle/random_network.h"

namespace verifier::test {

// Networks whose brute-force exploration needs more states are left out (and counted).
constexpr uint64_t ORACLE_STATE_LIMIT = 200000;
// A search may generate this many transitions per discrete state of the network, plus a
// constant; a search over a finite zone graph stays far below it, one that cycles does not.
constexpr uint64_t TRANSITIONS_PER_DISCRETE_STATE = 2000;
constexpr uint64_t TRANSITIONS_BASE = 20000;

struct Features {
  bool differences = false;    // compares clock differences
  bool nonZeroResets = false;  // gives a clock a value other than 0
};

inline Features featuresOf(const oracle::Network& network) {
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
inline CheckerOptions optionsFor(uint32_t seed, const Features& f) {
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

inline Expected expectedFor(const CheckerOptions& options, bool over) {
  switch (options.representation) {
  case Representation::UNDER: return {"T", "M"};  // a bit-state under-approximation may miss states
  case Representation::OVER: return {"M", "F"};   // the convex hull may add states
  default: return {over ? "M" : "T", "F"};
  }
}

// Checks every location property of the networks of seeds 1 to `seeds` against the oracle,
// each under the option set of its seed and on the workers `workersOf(seed)` names.
template <class WorkersOf> void compareWithOracle(uint32_t seeds, WorkersOf workersOf) {
  uint32_t checked = 0, skipped = 0;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    const oracle::Network network = oracle::randomNetwork(seed);
    const oracle::Exploration exploration = oracle::explore(network, ORACLE_STATE_LIMIT);
    if (!exploration.complete) {
      ++skipped;
      continue;
    }
    ++checked;
    const Features features = featuresOf(network);
    CheckerOptions options = optionsFor(seed, features);
    options.workers = workersOf(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", representation " +
                 std::to_string(static_cast<int>(options.representation)) + ", order " +
                 std::to_string(static_cast<int>(options.order)) + ", extrapolation " +
                 std::to_string(static_cast<int>(options.extrapolation)) + ", reduction " +
                 std::to_string(static_cast<int>(options.reduction)) + ", workers " +
                 std::to_string(options.workers));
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
  EXPECT_LT(skipped, seeds / 20);
}

}  // namespace verifier::test

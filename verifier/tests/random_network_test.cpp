// The random networks of the differential verdict test: every one the seeds give compiles into
// a checker, whose initial state has every process in its location 0 and v at its initial
// value. The comparison of their verdicts with the brute-force explorer runs through the server
// (server/tests/model_check_test.cpp).

#include <gtest/gtest.h>

#include <string>

#include "model/state/tests/registry_scope.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "testing/oracle/network_xml.h"
#include "testing/oracle/random_network.h"
#include "verifier/model_checker.h"

namespace verifier {
namespace {

TEST(RandomNetwork, EveryGeneratedNetworkCompiles) {
  model::test::RegistryScope registries;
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

}  // namespace
}  // namespace verifier

// Differential test of the reachability search: one model explored in every search order, with
// both exact representations and every reduction, must reach the same discrete states (the
// locations and integer values of the states handed to the property query).

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "checker/model_checker.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "pipeline/roles.h"
#include "property/property_keys.h"
#include "reachability/reachability_filter.h"
#include "state/model_context.h"
#include "storage/list_factories.h"
#include "storage/normalisation_info.h"

namespace verifier {
namespace {

using DiscreteState = std::vector<int32_t>;

// Records the discrete part of every state the query hands on.
class DiscreteRecorder final : public pipeline::Sink<model::GlobalState> {
public:
  bool put(model::GlobalState* state) override {
    DiscreteState d;
    for (uint32_t p = 0; p < state->getProcessCount(); ++p) {
      d.push_back(static_cast<int32_t>(state->getLocationIndex(p)));
    }
    for (uint32_t v = 0; v < state->getIntegerCount(); ++v) d.push_back(state->getIntegers()[v]);
    seen.insert(d);
    return true;
  }
  std::set<DiscreteState> seen;
};

// Every discrete state the search reaches under the options, found by a query that every
// state satisfies.
std::set<DiscreteState> reachable(Quill::TimedAutomataSystem& model,
                                  const CheckerOptions& options) {
  base::Ref<ModelChecker> checker = new ModelChecker(model, options);
  checker->getConfiguration().alias(FILTER_NORMALISATION, FILTER_DIFFERENCE_NORMALISATION);
  ReachabilityFilter search(checker->getConfiguration());
  bool reuse = false;
  search.setProperty(KEY_REUSE, &reuse);
  storage::StorageSettings settings;
  settings.representation = options.representation;
  settings.order = options.order;
  storage::ListFactory lists(settings);
  search.setProperty(KEY_PWLISTFACTORY, &lists);
  search.setProperty(KEY_SYSTEM, checker->getSystem().get());
  search.setProperty(KEY_TRACESTORE, nullptr);
  storage::NormalisationInfo info(checker->getContext());
  search.setProperty(KEY_EXPRESSION_INFO, &info);
  DiscreteRecorder recorder;
  search.connect(&recorder);
  TCTLExpressionRef always = checker->getCompiler().trueExpression();
  search.setProperty(KEY_EXPRESSION, always.get());
  int32_t passedSize = options.passedSize;
  search.setProperty(KEY_PASSEDSIZE, &passedSize);
  search.initialise();
  model::GlobalState* start = checker->initialState();
  search.put(start);
  start->release();
  search.finish();
  return recorder.seen;
}

// Fischer's protocol with three processes, an urgent-free request and a committed step, and a
// broadcast that counts the processes that see it.
const char* const MODELS[] = {
    "const int N = 3; const int k = 2; int[0,N] id; int[0,9] entered;\n"
    "process P(const int[1,N] pid) { clock x;\n"
    "  state idle, req { x <= k }, wait, cs, leave; commit leave; init idle;\n"
    "  trans idle -> req { guard id == 0; assign x = 0; },\n"
    "        req -> wait { guard x <= k; assign x = 0, id = pid; },\n"
    "        wait -> req { guard id == 0; assign x = 0; },\n"
    "        wait -> cs { guard x > k && id == pid; },\n"
    "        cs -> leave { assign entered = entered < 9 ? entered + 1 : 9; },\n"
    "        leave -> idle { assign id = 0; }; }\n"
    "P1 = P(1); P2 = P(2); P3 = P(3);\nsystem P1, P2, P3;",

    "broadcast chan tick; int heard; clock x;\n"
    "process S() { state s { x <= 3 }; init s;\n"
    "  trans s -> s { guard x >= 2 && heard < 4; sync tick!; assign x = 0; }; }\n"
    "process R() { int n; state a, b; init a;\n"
    "  trans a -> b { guard n < 2; sync tick?; assign n = n + 1, heard = heard + 1; },\n"
    "        b -> a { sync tick?; }; }\n"
    "R1 = R(); R2 = R();\nsystem S, R1, R2;",
};

TEST(ExploredStates, EveryOrderAndExactRepresentationReachesTheSameDiscreteStates) {
  for (const char* text : MODELS) {
    Quill::TimedAutomataSystem model;
    Quill::ErrorHandler handler;
    ASSERT_TRUE(Quill::parseXTABuffer(text, &handler, &model, true));
    ASSERT_FALSE(handler.hasErrors());
    CheckerOptions reference;
    reference.representation = Representation::DBM;
    reference.reduction = Reduction::NONE;
    const std::set<DiscreteState> expected = reachable(model, reference);
    EXPECT_GT(expected.size(), 3u);  // not a vacuous comparison
    for (int32_t representation = 0; representation <= 1; ++representation) {
      for (int32_t order = 0; order <= 2; ++order) {
        for (int32_t reduction = 0; reduction <= 2; ++reduction) {
          SCOPED_TRACE(std::to_string(representation) + " " + std::to_string(order) + " " +
                       std::to_string(reduction));
          CheckerOptions options;
          options.representation = static_cast<Representation>(representation);
          options.order = static_cast<SearchOrder>(order);
          options.reduction = static_cast<Reduction>(reduction);
          EXPECT_EQ(reachable(model, options), expected);
        }
      }
    }
  }
}

}  // namespace
}  // namespace verifier

// The checker's set-up: compilation once per checker, the hidden clock and metas that the
// options ask for, and switching between two checkers without invalidating either.

#include "checker/model_checker.h"

#include <gtest/gtest.h>

#include <sstream>

#include "checker/checker_errors.h"
#include "checker/tests/parsed_model.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "state/clock_registry.h"
#include "state/model_context.h"
#include "state/variable_registry.h"
#include "storage/list_factories.h"

namespace verifier {
namespace {

using test::Parsed;

// One clock and one integer are declared here, against two of each in OTHER, so a registry taken
// from the wrong model shows up in the sizes.
const char* const COUNTER =
    "int n; clock x;\n"
    "process P() { state a { x <= 3 }; init a; trans a -> a { assign n = 1; }; }\n"
    "system P;";
const char* const OTHER = "int[2,4] u, v; clock y, z; chan c;\n"
                          "process Q() { state b; init b; }\nsystem Q;";

// Each name is followed by a semicolon, in registry order, so one string comparison checks the
// number, names and order of the metas; no metas give an empty string.
std::string metaNames(const model::ModelContext& context) {
  std::string names;
  for (uint32_t k = 0; k < context.metas.size(); ++k) {
    names += context.metas.entry(k).name + ";";
  }
  return names;
}

TEST(ModelChecker, OptionsAddTheHiddenClockAndMetas) {
  Parsed model(COUNTER);
  struct Case {
    TraceKind trace;
    bool passedMode;
    uint32_t clocks;
    const char* metas;
  };
  // The clock counts include the reference clock at index 0: x makes 2, and the hidden clock of
  // the fastest trace makes 3.
  const Case cases[] = {
      {TraceKind::NONE, false, 2, ""},
      {TraceKind::SHORTEST, false, 2, "#depth;"},
      {TraceKind::FASTEST, false, 3, ""},
      {TraceKind::NONE, true, 2, "#passed mode;"},
  };
  for (const Case& c : cases) {
    // The trace kind fills the hundreds and passedMode the units, so the number identifies the
    // failing row.
    SCOPED_TRACE(static_cast<int>(c.trace) * 100 + c.passedMode);
    CheckerOptions options;
    options.trace = c.trace;
    options.passedMode = c.passedMode;
    base::Ref<ModelChecker> checker = new ModelChecker(model.system, options);
    const model::ModelContext& context = checker->getContext();
    EXPECT_EQ(context.clocks.size(), c.clocks);
    EXPECT_EQ(metaNames(context), c.metas);
    // Indices 0 and 1 belong to the reference clock and x, so the hidden clock comes next at 2; -1
    // means there is none.
    EXPECT_EQ(context.hiddenClock, c.trace == TraceKind::FASTEST ? 2 : -1);
    model::GlobalState* s = checker->initialState();
    EXPECT_EQ(s->getMetaCount(), std::string(c.metas).empty() ? 0u : 1u);
    checker->releaseState(s);
  }
}

TEST(ModelChecker, ShortestTracesCountTheDepth) {
  Parsed model(COUNTER);
  CheckerOptions options;
  options.trace = TraceKind::SHORTEST;
  base::Ref<ModelChecker> checker = new ModelChecker(model.system, options);
  model::GlobalState* s = checker->initialState();
  // Running the after-update by hand counts one step in place without a search; the cost function
  // must then read the same depth from the state.
  checker->getSystem()->getAfterUpdate()->evaluate(*s);
  EXPECT_EQ(s->getMetaVariables()[0], 1);
  EXPECT_EQ(checker->getCostFunction()(s), 1);
  checker->releaseState(s);
}

TEST(ModelChecker, FastestTracesNeedLUExtrapolation) {
  Parsed model(COUNTER);
  CheckerOptions options;
  options.trace = TraceKind::FASTEST;
  options.extrapolation = Extrapolation::LOCAL;
  EXPECT_THROW(new ModelChecker(model.system, options), InvalidOptionsException);
}

TEST(ModelChecker, CheckersKeepTheirRegistriesApart) {
  Parsed first(COUNTER);
  Parsed second(OTHER);
  base::Ref<ModelChecker> a = new ModelChecker(first.system, CheckerOptions());
  // This state stays alive while the second checker is built and used, so it can later show
  // whether that disturbed the first.
  model::GlobalState* kept = a->initialState();
  base::Ref<ModelChecker> b = new ModelChecker(second.system, CheckerOptions());
  EXPECT_EQ(b->getContext().integers.size(), 2u);
  EXPECT_EQ(b->getContext().clocks.size(), 3u);
  model::GlobalState* other = b->initialState();
  EXPECT_EQ(other->getIntegers()[0], 2);  // 0 is outside [2,4]
  b->releaseState(other);

  EXPECT_EQ(a->getContext().integers.size(), 1u);
  EXPECT_EQ(a->getContext().clocks.size(), 2u);
  // A state built after the switch must equal the one built before it, which sizes alone would not
  // prove.
  model::GlobalState* again = a->initialState();
  EXPECT_TRUE(again->equal(*kept));
  a->releaseState(again);
  a->releaseState(kept);
}

TEST(ModelChecker, ModelsThatCannotBeCompiledReportTheirError) {
  // The constructor must fail on the invariant's large bound, and the failure is expected twice:
  // as the exception and as exactly one entry in the caller's handler, which outlives the throw.
  Parsed model("clock x;\nprocess P() { state a { x <= 5000000 }; init a; }\nsystem P;");
  Quill::ErrorHandler handler;
  EXPECT_THROW(new ModelChecker(model.system, CheckerOptions(), &handler), ModelCompilationError);
  ASSERT_EQ(handler.getErrors().size(), 1u);
}

}  // namespace
}  // namespace verifier

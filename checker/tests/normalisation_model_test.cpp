// The extrapolation constants and the active clocks of compiled models: what the compiler's
// clock expressions and update code give the normalisation analyses.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "base/errors.h"
#include "checker/model_checker.h"
#include "dbm/extrapolation.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "property/filter_configuration.h"
#include "property/property_keys.h"
#include "state/model_context.h"
#include "storage/active_clock_reduction_filter.h"
#include "storage/normalisation_info.h"

namespace verifier {
namespace {

constexpr int32_t NONE = DBM_NO_CONSTANT;

// A model compiled by a checker with default options.
struct Compiled {
  explicit Compiled(const std::string& text) {
    EXPECT_TRUE(Quill::parseXTABuffer(text.c_str(), &handler, &parsed, true));
    checker = new ModelChecker(parsed, CheckerOptions());
  }
  model::System& system() const { return *checker->getSystem(); }

  Quill::TimedAutomataSystem parsed;
  Quill::ErrorHandler handler;
  base::Ref<ModelChecker> checker;
};

TEST(NormalisationOfCompiledModels, ConstantsAndDifferencesOfGuardsAndInvariants) {
  Compiled m("clock x, y; int[0,2] n;\n"
             "process P() { state a { x <= 5 }, b; init a;\n"
             "  trans a -> b { guard y > 2 && x - y < n; }, b -> a { assign x = 0; }; }\n"
             "system P;");
  storage::NormalisationInfo info(m.system().getContext());
  m.system().accept(info);
  EXPECT_EQ(info.lowerBounds, (std::vector<int32_t>{0, 2, 2}));
  EXPECT_EQ(info.upperBounds, (std::vector<int32_t>{0, 5, 0}));
  // x - y < n for n = 0, 1, 2, and the complements, since n may be 0.
  EXPECT_EQ(info.differences,
            (std::set<storage::DifferenceConstraint>{
                {1, 2, 0}, {1, 2, 2}, {1, 2, 4}, {2, 1, -3}, {2, 1, -1}, {2, 1, 1}}));
}

TEST(NormalisationOfCompiledModels, BoundsFromIntegerExpressionsTakeTheirLargestValue) {
  // Clock x is compared with an expression over n in [0, 3] and m in [1, 5]; its constant is
  // the largest value the expression can take, not the whole integer domain.
  struct Case {
    const char* guard;
    int32_t lower;
    int32_t upper;
  };
  const Case cases[] = {
      {"x >= n + 1", 4, NONE},           {"x > m + 2", 7, NONE},  {"x <= n + 1", NONE, 4},
      {"x < 2 * n - 1", NONE, 5},        {"x >= 5 - n", 5, NONE}, {"x >= -n + 5", 5, NONE},
      {"x <= (n > 1 ? n : m)", NONE, 5}, {"x >= a[n]", 6, NONE},  // any element of the array
      {"x >= a[1] + f()", 15, NONE},  // the function's declared result range
      {"x <= n / 2 + 3", NONE, 4},       {"x + n >= 2", 2, NONE},  // the bound is 2 - n
      {"x - 2 <= n", NONE, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guard);
    Compiled m(std::string("clock x; int[0,3] n; int[1,5] m; int[0,6] a[2];\n"
                           "int[0,9] f() { return 2; }\n"
                           "process P() { state s; init s; trans s -> s { guard ") +
               c.guard + "; }; }\nsystem P;");
    ASSERT_TRUE(m.checker);
    storage::NormalisationInfo info(m.system().getContext());
    m.system().accept(info);
    EXPECT_EQ(info.lowerBounds[1], c.lower);
    EXPECT_EQ(info.upperBounds[1], c.upper);
  }
}

TEST(NormalisationOfCompiledModels, ADifferenceOverAWholeIntegerRangeIsRefused) {
  Compiled m("clock x, y; int v;\n"
             "process P() { state a; init a; trans a -> a { guard x - y < v; }; }\nsystem P;");
  storage::NormalisationInfo info(m.system().getContext());
  try {
    m.system().accept(info);
    FAIL() << "a split for each of 65535 values was accepted";
  } catch (const base::ProtocolError& e) {
    EXPECT_NE(std::string(e.what()).find("x - y < c with c in [-32767, 32767]"), std::string::npos)
        << e.what();
  }
}

// x (clock 1) is read by the guard of d -> a; the update of a -> b decides whether it is still
// active in a. c[0] and c[1] are clocks 3 and 4.
TEST(NormalisationOfCompiledModels, OnlyUpdatesThatAlwaysAssignTheClockMakeItInactive) {
  struct Case {
    const char* update;
    const char* guard;
    uint32_t clock;
    bool activeInA;
  };
  const Case cases[] = {
      {"x = 0", "x > 2", 1, false},       {"i = 1", "x > 2", 1, true},
      {"resetIf()", "x > 2", 1, true},  // assigns x only when i is set
      {"reset()", "x > 2", 1, false},     {"i == 1 ? (x = 0) : (x = 1)", "x > 2", 1, false},
      {"c[i] = 0", "c[0] > 2", 3, true},  // which clock depends on the state
      {"c[0] = 0", "c[0] > 2", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    Compiled m(std::string("clock x, y, c[2]; int[0,1] i;\n"
                           "void resetIf() { if (i == 1) { x = 0; } }\n"
                           "void reset() { x = 0; }\n"
                           "process P() { state a, b, d; init a;\n"
                           "  trans a -> b { assign ") +
               c.update + "; }, b -> d { }, d -> a { guard " + c.guard + "; }; }\nsystem P;");
    ASSERT_TRUE(m.checker);
    storage::ActiveClockReductionFilter reduction;
    reduction.setProperty(KEY_SYSTEM, &m.system());
    reduction.initialise();
    const uint32_t* active = reduction.getActiveClocks(0);
    EXPECT_EQ((active[0] & (1u << c.clock)) != 0, c.activeInA);
  }
}

TEST(NormalisationOfCompiledModels, TheCheckersConfigurationCreatesTheFilters) {
  Compiled m("clock x;\nprocess P() { state a; init a; }\nsystem P;");
  for (const char* name : {FILTER_NORMALISATION, FILTER_DIFFERENCE_NORMALISATION,
                           FILTER_LOCAL_NORMALISATION, FILTER_LU_LOCAL_NORMALISATION}) {
    std::unique_ptr<pipeline::Connectable> filter(m.checker->getConfiguration().create(name));
    EXPECT_NE(dynamic_cast<pipeline::Sink<model::GlobalState>*>(filter.get()), nullptr) << name;
  }
}

}  // namespace
}  // namespace verifier

/*
 * Checks the normalisation that splits zones along clock differences before extrapolating them,
 * first by its stages and then as a whole. SplitFilter cuts a state in two at one constraint,
 * BasicNormFilter extrapolates without crossing a constraint, and NormalisationFilter builds a
 * chain from the constants and differences of the model and the property when it is initialised.
 * States enter by put and end in a collector, whose zones are compared with zones parsed from
 * text. Properties have to be set before initialise, and a later initialise replaces what an
 * earlier one built.
 */
#include "storage/normalisation_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "model/tests/test_system.h"
#include "property/clock_expr.h"
#include "property/filter_configuration.h"
#include "property/property_keys.h"
#include "storage/basic_norm_filter.h"
#include "storage/local_normalisation_filter.h"
#include "storage/normalisation_registration.h"
#include "storage/split_filter.h"
#include "storage/tests/normalisation_fixture.h"

namespace storage {
namespace {

using model::test::EdgeDesc;
using model::test::LocationDesc;
using model::test::TestSystem;
using test::Collector;
using test::makeState;
using test::zoneOf;

const std::vector<std::string> XY = {"x", "y"};

// One process with one location and the clocks x and y: enough to carry zones.
class OneLocation : public ::testing::Test {
protected:
  void SetUp() override {
    t.clock("x");
    t.clock("y");
    t.process("P", {{"A"}});
    system = t.build();
  }

  // The system is declared after its builder, and collectors are locals of the tests, so collected
  // states are released before the system goes.
  TestSystem t;
  base::Ref<model::System> system;
};

using SplitFilterTest = OneLocation;

TEST_F(SplitFilterTest, ZonesOnBothSidesLeaveAsTwoStatesInsideFirst) {
  struct Case {
    const char* zone;
    std::vector<const char*> out;
  };
  // The second case leaves a single difference as its outer part: x - y <= 3 without x - y < 3 is
  // x - y == 3. A zone wholly on one side passes through uncut.
  const Case cases[] = {
      // the constraint is x - y < 3
      {"x-y>=0, x-y<=5", {"x-y>=0, x-y<3", "x-y>=3, x-y<=5"}},
      {"x-y<=3", {"x-y<3", "x-y==3"}},
      {"x-y<3", {"x-y<3"}},
      {"x-y>=3, x<=10", {"x-y>=3, x<=10"}},
      {"x-y<=2, y<=4", {"x-y<=2, y<=4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    SplitFilter split(DifferenceConstraint{1, 2, dbmStrictBound(3)});
    Collector out;
    split.connect(&out);
    model::GlobalState* s = makeState(*system, {0}, c.zone, XY);
    // The second part is a new state, so the trace id shows whether the state's other data went
    // along with the zone.
    s->traceId = 42;
    EXPECT_TRUE(split.put(s));
    // An assertion, not an expectation, because the lines below index the vector.
    ASSERT_EQ(out.states.size(), c.out.size());
    EXPECT_EQ(out.states[0], s) << "the given state goes on first";
    for (size_t k = 0; k < c.out.size(); ++k) {
      EXPECT_EQ(zoneOf(*out.states[k], XY), TestZone::parse(c.out[k], XY));
      EXPECT_EQ(out.states[k]->traceId, 42);
    }
  }
}

TEST_F(SplitFilterTest, AnswersTrueWhenEitherPartIsAccepted) {
  struct Case {
    bool first, second, result;
  };
  // The first answer belongs to the inside part. In the first case acceptance is already certain
  // after one part, yet the other must still be passed on, or its states would be lost to the
  // search.
  const Case cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    SplitFilter split(DifferenceConstraint{1, 2, dbmStrictBound(3)});
    Collector out;
    out.answers = {c.first, c.second};
    split.connect(&out);
    EXPECT_EQ(split.put(makeState(*system, {0}, "x-y>=0, x-y<=5", XY)), c.result);
    EXPECT_EQ(out.states.size(), 2u) << "both parts go on whatever the answers";
  }
}

using BasicNormFilterTest = OneLocation;

TEST_F(BasicNormFilterTest, ExtrapolationNeverCrossesADifferenceConstraint) {
  NormalisationInfo info(3);
  info.addConstraint({true, {1}, {2}, 3, 3});  // x - y < 3; y has no constant of its own
  struct Case {
    const char* zone;
    const char* out;
  };
  // The constraint gives x the constant 3. In the first case x - y is 5, so the zone lies outside
  // the constraint and keeps y - x <= -3 after x is loosened to x > 3. In the second the
  // difference is 1, so x - y < 3 is kept instead. In the third x = 2 is below the constant and
  // stays exact.
  const Case cases[] = {
      // Plain extrapolation would free y and bring back points with x - y < 3.
      {"x==10, y==5", "x>3, y-x<=-3"},
      {"x==10, y==9", "x>3, x-y<3"},
      {"x==2, y==0", "x==2, x-y<3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    BasicNormFilter basic(info, 3);
    Collector out;
    basic.connect(&out);
    EXPECT_TRUE(basic.put(makeState(*system, {0}, c.zone, XY)));
    ASSERT_EQ(out.states.size(), 1u);
    EXPECT_EQ(zoneOf(*out.states[0], XY), TestZone::parse(c.out, XY));
  }
}

TEST_F(BasicNormFilterTest, AClockKeptUnextrapolatedKeepsItsBounds) {
  NormalisationInfo info(3);
  info.addConstraint({false, {1}, {}, 2, 2});  // x <= 2
  info.keepUnextrapolated(2);
  BasicNormFilter basic(info, 3);
  Collector out;
  basic.connect(&out);
  // The bound 1995 is 2000 - 5, from the original x >= 5. Deriving it again from the loosened x >
  // 2 would give only y - x < 1998, so the expected zone shows that the difference bound itself
  // survives.
  basic.put(makeState(*system, {0}, "x>=5, y>=1000, y<=2000", XY));
  // Bounds of y are compared with an infinite constant: none goes, y - x <= 1995 included.
  EXPECT_EQ(zoneOf(*out.states[0], XY), TestZone::parse("x>2, y>=1000, y<=2000, y-x<=1995", XY));
}

// A -> B with the guard x - y < 3 and A's invariant x <= 10; optionally a property info.
class NormalisationChain : public ::testing::Test {
protected:
  // Leaves the filter connected but not initialised, so that each test can set its property
  // information first.
  void SetUp() override {
    t.clock("x");
    t.clock("y");
    t.process("P", {{"A", false, false, TestSystem::clockBound(1, 0, 10, false)}, {"B"}});
    t.edge(0, EdgeDesc(0, 1, {}, TestSystem::clockBound(1, 2, 3, true)));
    system = t.build();
    filter.setProperty(verifier::KEY_SYSTEM, system.get());
    filter.connect(&out);
  }

  // The collector is declared last and so destroyed first, while the system and the filter still
  // exist.
  TestSystem t;
  base::Ref<model::System> system;
  NormalisationFilter filter;
  Collector out;
};

TEST_F(NormalisationChain, SplitsAlongTheModelsAndThePropertysDifferences) {
  NormalisationInfo property(3);
  property.addConstraint({true, {1}, {2}, 7, 7});  // x - y < 7
  filter.setProperty(verifier::KEY_EXPRESSION_INFO, &property);
  filter.initialise();
  EXPECT_EQ(filter.getWorkingInfo().differences,
            (std::set<DifferenceConstraint>{{1, 2, dbmStrictBound(3)}, {1, 2, dbmStrictBound(7)}}));
  filter.put(makeState(*system, {0}, "x<=10, x-y>=0", XY));
  // y has no constant of its own: only the sides of the differences survive of it.
  const char* expected[] = {"x<=10, x-y<3", "x<=10, x-y>=3, x-y<7", "x<=10, x-y>=7"};
  // Two cuts could give four parts, but x - y < 3 and x - y >= 7 exclude each other, so three
  // slices remain, in ascending order of the difference.
  ASSERT_EQ(out.states.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(expected[k]);
    EXPECT_EQ(zoneOf(*out.states[k], XY), TestZone::parse(expected[k], XY));
  }
}

TEST_F(NormalisationChain, ReinitialisingRebuildsFromTheCurrentInformation) {
  NormalisationInfo property(3);
  property.addConstraint({true, {1}, {2}, 7, 7});
  filter.setProperty(verifier::KEY_EXPRESSION_INFO, &property);
  filter.initialise();
  NormalisationInfo none(3);
  filter.setProperty(verifier::KEY_EXPRESSION_INFO, &none);
  filter.initialise();
  filter.put(makeState(*system, {0}, "x<=10, x-y>=0", XY));
  // A leftover cut at 7 from the first initialise would give three states here.
  EXPECT_EQ(out.states.size(), 2u) << "only the model's x - y < 3 splits";
}

TEST(NormalisationFilterSetUp, TooWideABoundRangeIsRefusedAtInitialise) {
  TestSystem wide;
  wide.clock("x");
  wide.clock("y");
  const int32_t v = wide.integer("v", -32768, 32767, 0);
  wide.process("P", {{"A"}});
  // The bound is read from the variable v, so the constraint stands for one difference per value
  // of its range, 65,536 of them.
  wide.edge(0,
            EdgeDesc(0, 0, {},
                     new verifier::ClockExpr(new compiler::Constant(1), new compiler::Constant(2),
                                             wide.code({{compiler::OP_LID, v}}), true,
                                             compiler::Interval{-32768, 32767})));
  base::Ref<model::System> wideSystem = wide.build();
  NormalisationFilter f;
  f.setProperty(verifier::KEY_SYSTEM, wideSystem.get());
  try {
    // The refusal has to come here, before any state is put, and its message has to name the
    // clocks and the range.
    f.initialise();
    FAIL() << "a split per value of a 16-bit range was accepted";
  } catch (const base::ProtocolError& e) {
    EXPECT_NE(std::string(e.what()).find("x - y < c with c in [-32768, 32767]"), std::string::npos)
        << e.what();
  }
}

TEST(NormalisationWithoutDifferences, IsReductionThenExtrapolation) {
  TestSystem t;
  t.clock("x");
  t.clock("y");
  t.process("P", {{"A", false, false, TestSystem::clockBound(1, 0, 4, false)}});
  base::Ref<model::System> system = t.build();
  NormalisationFilter filter;
  Collector out;
  filter.setProperty(verifier::KEY_SYSTEM, system.get());
  filter.connect(&out);
  filter.initialise();
  // Without differences no split takes place, so exactly one state comes out below.
  EXPECT_TRUE(filter.getWorkingInfo().differences.empty());
  // y is read nowhere: the reduction frees it; x is extrapolated beyond its constant 4.
  EXPECT_TRUE(filter.put(makeState(*system, {0}, "x>=7, x<=9, x-y==2", XY)));
  ASSERT_EQ(out.states.size(), 1u);
  EXPECT_EQ(zoneOf(*out.states[0], XY), TestZone::parse("x>4", XY));
}

TEST(NormalisationRegistration, EveryNameCreatesItsFilter) {
  verifier::FilterConfiguration configuration;
  registerNormalisationFilters(configuration);
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. A null element would
    // fail the check too, since dynamic_cast of null yields null.
    bool (*isExpected)(pipeline::Connectable*);
  };
  // Two names lead to the same NormalisationFilter class, with and without the mention of
  // differences.
  const Case cases[] = {
      {verifier::FILTER_NORMALISATION,
       [](pipeline::Connectable* c) { return dynamic_cast<NormalisationFilter*>(c) != nullptr; }},
      {verifier::FILTER_DIFFERENCE_NORMALISATION,
       [](pipeline::Connectable* c) { return dynamic_cast<NormalisationFilter*>(c) != nullptr; }},
      {verifier::FILTER_LOCAL_NORMALISATION,
       [](pipeline::Connectable* c) {
         return dynamic_cast<LocalNormalisationFilter*>(c) != nullptr;
       }},
      {verifier::FILTER_LU_LOCAL_NORMALISATION,
       [](pipeline::Connectable* c) {
         return dynamic_cast<LULocalNormalisationFilter*>(c) != nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The created element is handed over as a raw pointer, and the test takes ownership of it.
    std::unique_ptr<pipeline::Connectable> element(configuration.create(c.name));
    EXPECT_TRUE(c.isExpected(element.get()));
  }
}

}  // namespace
}  // namespace storage

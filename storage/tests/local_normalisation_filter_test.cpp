/*
 * Checks the filters that extrapolate a zone with constants computed per location instead of for
 * the whole system. A small two-process system is built once per test; make configures and
 * initialises a filter on it, after which a test either reads the filter's constant tables or puts
 * a state through and looks at the zone that reaches the collector. Constants flow backwards along
 * edges until the clock is assigned, and constants of the property count in every location.
 */
#include "storage/local_normalisation_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbm/extrapolation.h"
#include "model/tests/test_system.h"
#include "property/property_keys.h"
#include "storage/tests/normalisation_fixture.h"

namespace storage {
namespace {

using model::test::EdgeDesc;
using model::test::TestSystem;
using test::Collector;
using test::makeState;
using test::zoneOf;

constexpr int32_t NONE = DBM_NO_CONSTANT;
const std::vector<std::string> XY = {"x", "y"};

// P: A (invariant x <= 2) -> B resetting x, B -> C, C -> D with the guard x >= 5, and B's
// invariant y <= 9. Q: one location E whose self-loop has the guard y < 4.
class LocalConstants : public ::testing::Test {
protected:
  void SetUp() override {
    x = t.clock("x");
    y = t.clock("y");
    t.process("P", {{"A", false, false, TestSystem::clockBound(x, 0, 2, false)},
                    {"B", false, false, TestSystem::clockBound(y, 0, 9, false)},
                    {"C"},
                    {"D"}});
    t.edge(0, EdgeDesc(0, 1, {}, {}, 0, t.assign(t.clockVariable(x), 0)));
    t.edge(0, EdgeDesc(1, 2));
    // Written as 0 - x <= -5, which is x >= 5 and therefore gives x the lower constant 5.
    t.edge(0, EdgeDesc(2, 3, {}, TestSystem::clockBound(0, x, -5, false)));
    t.process("Q", {{"E"}});
    t.edge(1, EdgeDesc(0, 0, {}, TestSystem::clockBound(y, 0, 4, true)));
    system = t.build();
  }

  // The system, the optional property and the sink are set before initialise, which computes the
  // tables from them.
  template <class F> std::unique_ptr<F> make(NormalisationInfo* property = nullptr) {
    auto f = std::make_unique<F>();
    f->setProperty(verifier::KEY_SYSTEM, system.get());
    if (property != nullptr) f->setProperty(verifier::KEY_EXPRESSION_INFO, property);
    f->connect(&out);
    f->initialise();
    return f;
  }

  // Members die in reverse order, so the collector releases its states while the system that
  // created them still exists.
  TestSystem t;
  int32_t x = 0, y = 0;
  base::Ref<model::System> system;
  Collector out;
};

TEST_F(LocalConstants, FlowBackwardsUntilAnAssignmentWithLowerAndUpperApart) {
  const auto f = make<LULocalNormalisationFilter>();
  struct Case {
    const char* location;
    uint32_t index;
    std::vector<int32_t> lower, upper;  // x, y
  };
  // The index counts locations across processes, so Q's E follows P's four as 4. Slot 0 of each
  // table belongs to the reference clock and is 0. In A, x keeps only its own 2, because the edge
  // to B resets x, while B's y <= 9 passes that edge unhindered.
  const Case cases[] = {
      {"A: its own x <= 2; x >= 5 stops at the reset, y <= 9 flows back", 0, {NONE, NONE}, {2, 9}},
      {"B", 1, {5, NONE}, {NONE, 9}},
      {"C", 2, {5, NONE}, {NONE, NONE}},
      {"D: no edge leaves it", 3, {NONE, NONE}, {NONE, NONE}},
      {"E", 4, {NONE, NONE}, {NONE, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    const int32_t* lower = f->getLowerConstants(c.index);
    const int32_t* upper = f->getUpperConstants(c.index);
    EXPECT_EQ(std::vector<int32_t>(lower, lower + 3),
              (std::vector<int32_t>{0, c.lower[0], c.lower[1]}));
    EXPECT_EQ(std::vector<int32_t>(upper, upper + 3),
              (std::vector<int32_t>{0, c.upper[0], c.upper[1]}));
  }
}

TEST_F(LocalConstants, ThePropertysConstantsHoldEverywhere) {
  NormalisationInfo property(3);
  property.addConstraint({true, {}, {static_cast<uint32_t>(y)}, -20, -20});  // y > 20
  const auto f = make<LULocalNormalisationFilter>(&property);
  for (uint32_t location = 0; location < 5; ++location) {
    // No guard or invariant gives y a lower constant, so the 20 can come only from the property.
    EXPECT_EQ(f->getLowerConstants(location)[y], 20);
  }
}

// The state has P in C and Q in E: x has L = 5 and no upper constant, y has U = 4 (from E).
TEST_F(LocalConstants, PutExtrapolatesWithTheLargestConstantsOfTheCurrentLocations) {
  struct Case {
    const char* filter;
    bool lu;
    const char* out;
  };
  // With M, x >= 100 is loosened to x > 5. With LU, the lower bound of x is compared with its
  // missing upper constant and vanishes, and its upper bound 101 exceeds L = 5 and vanishes too.
  // For y, the lower bound 50 exceeds U = 4 and becomes y > 4.
  const Case cases[] = {
      {"local: M = max(L, U)", false, "x>5, y>4"},
      {"LU: lower bounds against U, upper bounds against L", true, "x>=0, y>4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    std::unique_ptr<LocalConstantFilter> f;
    if (c.lu) {
      f = make<LULocalNormalisationFilter>();
    } else {
      f = make<LocalNormalisationFilter>();
    }
    model::GlobalState* s = makeState(*system, {2, 4}, "x>=100, x<=101, y>=50, y<=51", XY);
    EXPECT_TRUE(f->put(s));
    EXPECT_EQ(zoneOf(*out.states.back(), XY), TestZone::parse(c.out, XY));
  }
}

TEST_F(LocalConstants, TheClockOfFastestTracesKeepsItsLowerBoundUnderLU) {
  NormalisationInfo property(3);
  property.keepUnextrapolated(static_cast<uint32_t>(y));
  const auto f = make<LULocalNormalisationFilter>(&property);
  // E gives y the upper constant 4, so without the exemption y >= 1000 would shrink to y > 4. The
  // upper bound 1001 still goes, and x has no constant in D or E and is freed.
  f->put(makeState(*system, {3, 4}, "x>=100, y>=1000, y<=1001", XY));
  EXPECT_EQ(zoneOf(*out.states.back(), XY), TestZone::parse("y>=1000", XY));
}

}  // namespace
}  // namespace storage

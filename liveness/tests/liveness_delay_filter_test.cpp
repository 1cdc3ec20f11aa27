// The two delay filters of the liveness search: how much of a successor's future they keep for
// a convex and for a non-convex property.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "liveness/convex_delay_filter.h"
#include "liveness/restricted_delay_filter.h"
#include "liveness/tests/liveness_fixture.h"
#include "model/edge_array_table.h"
#include "property/property_keys.h"
#include "successor/tests/transition_recorder.h"

namespace verifier {
namespace {

using test::atLeast;
using test::atMost;
using test::clockAtLeast;
using test::clockAtMost;
using test::CompiledModel;
using test::either;

const std::string ONE_LOCATION = "clock x; process P() { state a; init a; } system P;";
const std::string WITH_INVARIANT = "clock x; process P() { state a { x <= 3 }; init a; } system P;";
const std::string COMMITTED = "clock x; process P() { state a; commit a; init a; } system P;";

// Zones as the minimal-constraint text of the state printer: i, j, v per constraint, where v
// is twice the bound, plus one for a strict bound.
const std::string X_IS_0 = "0\n1\n0\n.\n1\n0\n0\n.\n";
const std::string X_UP_TO_3 = "0\n1\n0\n.\n1\n0\n6\n.\n";
const std::string X_UP_TO_5 = "0\n1\n0\n.\n1\n0\n10\n.\n";
const std::string X_BELOW_3 = "0\n1\n0\n.\n1\n0\n7\n.\n";
const std::string X_ABOVE_5 = "0\n1\n-9\n.\n";

struct Case {
  const char* name;
  const std::string& model;
  TCTLExpressionRef property;
  std::vector<ClockConstraint> start;
  std::vector<std::string> pieces;  // the zones handed on, in order
};

// Puts a state of the model with the start zone through the filter and returns the zones of
// what comes out; no state may be left behind.
template <class DelayFilter> void expectPieces(const Case& c) {
  SCOPED_TRACE(c.name);
  CompiledModel m(c.model);
  const uint32_t before = m.outstandingStates();
  {
    DelayFilter filter;
    test::TransitionRecorder recorder;
    recorder.keepCopies = true;
    filter.setProperty(KEY_EXPRESSION, c.property.get());
    filter.connect(&recorder);
    model::Transition item{m.state(c.start), model::emptyEdgeArray()};
    filter.put(&item);
    std::vector<std::string> zones;
    for (model::GlobalState* piece : recorder.kept) zones.push_back(test::zoneText(*piece));
    EXPECT_EQ(zones, c.pieces);
  }
  EXPECT_EQ(m.outstandingStates(), before);
}

TEST(ConvexDelayFilter, KeepsTheFutureWhileThePropertyHolds) {
  const Case cases[] = {
      {"time passes up to the bound", ONE_LOCATION, clockAtMost(1, 5), {atMost(1, 0)}, {X_UP_TO_5}},
      {"a successor outside the property is refused",
       ONE_LOCATION,
       clockAtMost(1, 5),
       {atLeast(1, 7), atMost(1, 7)},
       {}},
      {"a tighter invariant cuts the future",
       WITH_INVARIANT,
       clockAtMost(1, 5),
       {atMost(1, 0)},
       {X_UP_TO_3}},
      {"no time passes in a committed location",
       COMMITTED,
       clockAtMost(1, 5),
       {atMost(1, 0)},
       {X_IS_0}},
  };
  for (const Case& c : cases) expectPieces<ConvexDelayFilter>(c);
}

TEST(RestrictedDelayFilter, TimeCrossesOnlyWhereAlternativesMeet) {
  const Case cases[] = {
      {"no crossing of a gap",
       ONE_LOCATION,
       either(clockAtMost(1, 3, true), clockAtLeast(1, 7, true)),
       {atMost(1, 0)},
       {X_BELOW_3}},
      {"a shared boundary point lets time cross, the later piece first",
       ONE_LOCATION,
       either(clockAtMost(1, 5), clockAtLeast(1, 5, true)),
       {atMost(1, 0)},
       {X_ABOVE_5, X_UP_TO_5}},
      {"a piece that starts inside the later alternative only",
       ONE_LOCATION,
       either(clockAtMost(1, 5), clockAtLeast(1, 5, true)),
       {atLeast(1, 6), atMost(1, 6)},
       {"0\n1\n-12\n.\n"}},  // x >= 6
      {"no time passes in a committed location",
       COMMITTED,
       either(clockAtMost(1, 5), clockAtLeast(1, 5, true)),
       {atMost(1, 0)},
       {X_IS_0}},
      {"the invariant stops the walk",
       WITH_INVARIANT,
       either(clockAtMost(1, 2), clockAtLeast(1, 2, true)),
       {atMost(1, 0)},
       {"0\n1\n-3\n.\n1\n0\n6\n.\n", "0\n1\n0\n.\n1\n0\n4\n.\n"}},  // 2 < x <= 3, x <= 2
  };
  for (const Case& c : cases) expectPieces<RestrictedDelayFilter>(c);
}

// Three alternatives in a row: the walk goes through all of them, and an alternative on the
// chain is not entered a second time.
TEST(RestrictedDelayFilter, AChainOfAlternativesIsWalkedToItsEnd) {
  const Case c{"x <= 2 or 2 <= x <= 4 or x > 4",
               ONE_LOCATION,
               either(either(clockAtMost(1, 2), test::both(clockAtLeast(1, 2), clockAtMost(1, 4))),
                      clockAtLeast(1, 4, true)),
               {atMost(1, 0)},
               {"0\n1\n-7\n.\n",               // x > 4
                "0\n1\n-4\n.\n1\n0\n8\n.\n",   // 2 <= x <= 4, reached from x <= 2
                "0\n1\n0\n.\n1\n0\n4\n.\n"}};  // x <= 2
  expectPieces<RestrictedDelayFilter>(c);
}

}  // namespace
}  // namespace verifier

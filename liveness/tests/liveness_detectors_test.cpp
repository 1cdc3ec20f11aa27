// The two detectors that end a liveness run other than by a cycle: a deadlocked point whose
// future keeps the property, and a state in which time passes for ever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "liveness/convex_delay_filter.h"
#include "liveness/deadlock_detector.h"
#include "liveness/tests/liveness_fixture.h"
#include "liveness/unboundedness_detector.h"
#include "model/edge_array_table.h"
#include "property/property_keys.h"

namespace verifier {
namespace {

using test::always;
using test::atLeast;
using test::atMost;
using test::clockAtMost;
using test::CompiledModel;

// One row of a detector table; the reference to the property keeps the expression alive while the
// filter and the detector use it.
struct Case {
  const char* name;
  std::string model;
  TCTLExpressionRef property;
  std::vector<ClockConstraint> start;  // the successor's zone before the delay filter
  bool reported;
};

// Runs the state through the convex delay filter (as the liveness search does) into the
// detector, and says whether the detector reported it with its own trace identifier.
template <class Detector> void expectReport(const Case& c) {
  SCOPED_TRACE(c.name);
  CompiledModel m(c.model);
  // Compared again after the inner block, when filter and detector are destroyed, so a state that
  // either of them failed to release shows up as a difference.
  const uint32_t before = m.outstandingStates();
  {
    ConvexDelayFilter delay;
    Detector detector;
    test::PairRecorder reports;
    // Both elements get the same property: the filter cuts the future with it, and the detector
    // has it at hand for its own judgement.
    for (pipeline::Connectable* e : {static_cast<pipeline::Connectable*>(&delay),
                                     static_cast<pipeline::Connectable*>(&detector)}) {
      e->setProperty(KEY_SYSTEM, &m.system());
      e->setProperty(KEY_EXPRESSION, c.property.get());
    }
    delay.connect(&detector);
    detector.connect(&reports);
    detector.initialise();
    model::GlobalState* s = m.state(c.start);
    // A recognisable number: a report names the same state as start and end, hence the pair (7, 7)
    // below, unlike a cycle, which joins two states.
    s->traceId = 7;
    model::Transition item{s, model::emptyEdgeArray()};
    // A true answer leaves the state with the test, which must release it; after false the test
    // must not touch it again.
    if (delay.put(&item)) s->release();
    EXPECT_EQ(!reports.pairs.empty(), c.reported);
    // Several reports for one state are accepted as long as each carries its identifier.
    for (const TraceIdPair& ids : reports.pairs) EXPECT_EQ(ids, TraceIdPair(7, 7));
  }
  EXPECT_EQ(m.outstandingStates(), before);
}

// The range of v matters: the row that assigns v = 2 relies on the value being outside 0 to 1, so
// that the update fails.
const char* const CLOCK = "clock x; int[0,1] v;";

// The locations text is pasted right after the word state, so it can carry further declarations:
// "a; commit a" gives "state a; commit a; init a;". Location a must exist, as it is the initial
// one.
std::string model(const std::string& locations, const std::string& edges,
                  const std::string& extra = "") {
  return std::string(CLOCK) + extra + " process P() { state " + locations + "; init a; trans " +
         edges + "; } system P;";
}

TEST(DeadlockDetector, ReportsPointsThatNeverMoveOnWhileThePropertyHolds) {
  // In the time-lock rows the invariant lets x grow to 5, but the edge works up to 3, so the
  // points 3 < x <= 5 are stuck and get reported; resetting x to 0 satisfies the target's
  // invariant from every point and removes the deadlock. In the committed rows no time passes, so
  // each point of 0 <= x <= 10 needs an edge at once: x <= 3 with x >= 2 covers them all, while x
  // <= 3 with x >= 5 leaves 3 < x < 5.
  const Case cases[] = {
      {"a location without edges",
       "clock x; process P() { state a; init a; } system P;",
       always(),
       {atMost(1, 0)},
       true},
      {"an edge without clock guard", model("a", "a -> a {}"), always(), {atMost(1, 0)}, false},
      {"the guard becomes true after the property fails: the edge is still enabled later",
       model("a", "a -> a { guard x > 10; }"),
       clockAtMost(1, 5),
       {atMost(1, 0)},
       false},
      {"a deadlocked point whose future leaves the property is no witness",
       "clock x; process P() { state a; init a; } system P;",
       clockAtMost(1, 5),
       {atMost(1, 0)},
       false},
      // The same time-lock written twice: a guard x <= 3, or an unguarded edge into a
      // location whose invariant x <= 3 the points above 3 already violate.
      {"a time-lock written as a guard",
       model("a { x <= 5 }, b", "a -> b { guard x <= 3; }"),
       always(),
       {atMost(1, 0)},
       true},
      {"a time-lock written as the target's invariant",
       model("a { x <= 5 }, b { x <= 3 }", "a -> b {}"),
       always(),
       {atMost(1, 0)},
       true},
      {"an unguarded edge whose reset satisfies the target's invariant",
       model("a { x <= 5 }, b { x <= 3 }", "a -> b { assign x = 0; }"),
       always(),
       {atMost(1, 0)},
       false},
      {"an unguarded edge whose update fails",
       model("a { x <= 5 }", "a -> a { assign v = 2; }"),
       always(),
       {atMost(1, 0)},
       true},
      {"committed: two guards that cover the zone together",
       model("a; commit a", "a -> a { guard x <= 3; }, a -> a { guard x >= 2; }"),
       always(),
       {atMost(1, 10)},
       false},
      {"committed: two guards that leave a gap",
       model("a; commit a", "a -> a { guard x <= 3; }, a -> a { guard x >= 5; }"),
       always(),
       {atMost(1, 10)},
       true},
  };
  for (const Case& c : cases) expectReport<DeadlockDetector>(c);
}

TEST(UnboundednessDetector, ReportsStatesWhereTimePassesForEver) {
  // The first three rows start at x = 0 and depend on what the delay filter leaves: no upper
  // bound, or x <= 5 from the invariant or the property. The last two start with x >= 0, a zone
  // that already has no upper bound although time stands still there, so looking at the zone alone
  // would give a wrong report.
  const Case cases[] = {
      {"no invariant",
       "clock x; process P() { state a; init a; } system P;",
       always(),
       {atMost(1, 0)},
       true},
      {"an invariant bounds time",
       "clock x; process P() { state a { x <= 5 }; init a; } system P;",
       always(),
       {atMost(1, 0)},
       false},
      {"the property bounds time",
       "clock x; process P() { state a; init a; } system P;",
       clockAtMost(1, 5),
       {atMost(1, 0)},
       false},
      {"committed, from an unbounded zone",
       "clock x; process P() { state a; commit a; init a; } system P;",
       always(),
       {atLeast(1, 0)},
       false},
      {"urgent, from an unbounded zone",
       "clock x; process P() { state a; urgent a; init a; } system P;",
       always(),
       {atLeast(1, 0)},
       false},
  };
  for (const Case& c : cases) expectReport<UnboundednessDetector>(c);
}

}  // namespace
}  // namespace verifier

/*
 * Checks state blocks through a small pool: layout and recycling, copying, comparison, clock
 * operations, the printed forms and the compact encoding. The fixture fills the registries before
 * any state exists, because the first createState freezes the layout. Most tests build states with
 * make(), change one aspect, compare, and then release the states to the pool.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "dbm/dbm.h"
#include "state/model_context.h"
#include "state/state_pool.h"

namespace model {
namespace {

// Yields a distinct pointer that serves only as an identity and must not be dereferenced. Adding 1
// keeps n = 0 from giving null: the results are 16, 32, 48 and so on.
const ControlState* fakeLocation(uintptr_t n) {
  return reinterpret_cast<const ControlState*>((n + 1) * 16);
}

// Two processes with locations numbered 0..2 each (global indices 0..5), clocks x and y, the
// integers i and j, and the metas m and "#depth".
class GlobalStateTest : public ::testing::Test {
protected:
  // The order of registration fixes the indices used below: clock 0 is the reference, x is 1 and y
  // is 2; i and j are integers 0 and 1; m and "#depth" are metas 0 and 1. Locations get
  // template-local numbers by g % 3, so global index 4 is number 1 of the second process.
  void SetUp() override {
    context->clocks.addClock("t(0)");
    context->clocks.addClock("x");
    context->clocks.addClock("y");
    context->integers.add("i", 0, 10, 0);
    context->integers.add("j", 0, 10, 0);
    context->metas.add("m", 0, 10, 0);
    context->metas.add("#depth", 0, 1000, 0);
    for (uint32_t g = 0; g < 6; ++g) pool.registerLocation(g, fakeLocation(g), g % 3);
  }

  // A state in locations (a, b) with integer values (i, j) and the zone x = y, 0 <= x <= 3.
  GlobalState* make(uint32_t a, uint32_t b, int32_t i, int32_t j) {
    // The block may be a recycled one, so every location and value is written here. searchMark and
    // traceId are not, and tests that need them set them.
    GlobalState* s = pool.createState();
    s->setLocationIndex(0, a);
    // The second process's locations start at global index 3: b = 2 becomes 5.
    s->setLocationIndex(1, 3 + b);
    s->getIntegers()[0] = i;
    s->getIntegers()[1] = j;
    s->getMetaVariables()[0] = 0;
    s->getMetaVariables()[1] = 0;
    // From the origin, delaying lifts the upper bounds but keeps x = y, so the single bound x <= 3
    // limits y as well.
    dbmMakeOrigin(s->getZone(), s->getDim());
    s->delay();
    s->constrain(&upperX, 1);
    return s;
  }

  static std::string print(const GlobalState* s, bool minimal) {
    std::ostringstream out;
    s->print(out, minimal);
    return out.str();
  }

  // Declared before the pool, which refers to it, so that it is destroyed after the pool.
  base::Ref<model::ModelContext> context{new model::ModelContext};
  StatePool pool{*context, nullptr, 2};
  const ClockConstraint upperX{1, 0, dbmWeakBound(3)};
};

TEST_F(GlobalStateTest, FreshStateHasItsLayoutAndHeaderDefaults) {
  GlobalState* s = pool.createState();
  EXPECT_EQ(s->getProcessCount(), 2u);
  EXPECT_EQ(s->getIntegerCount(), 2u);
  EXPECT_EQ(s->getMetaCount(), 2u);
  EXPECT_EQ(s->getDim(), 3u);
  EXPECT_EQ(s->searchMark, 0);
  EXPECT_EQ(s->traceId, -1);
  EXPECT_EQ(s->getPool(), &pool);
  // The block holds the header and every record: nothing lies outside its size.
  const auto* begin = reinterpret_cast<const char*>(s);
  // One past the last entry of the 3 x 3 zone matrix, the reference clock included.
  const auto* end = reinterpret_cast<const char*>(s->getZone() + 9);
  EXPECT_LE(static_cast<size_t>(end - begin), size_t{pool.stateBytes()});
  s->release();
}

// The pool already exists when a meta and a clock are added, yet the first state has 2 + 1 metas
// and 3 + 1 clocks. The meta added after that state no longer changes the size.
TEST_F(GlobalStateTest, LayoutIsFixedAtTheFirstStateNotAtPoolCreation) {
  context->metas.add("#passed mode", 0, 1, 0);  // added by the checker after compiling
  context->clocks.addClock("#tau");
  GlobalState* s = pool.createState();
  EXPECT_EQ(s->getMetaCount(), 3u);
  EXPECT_EQ(s->getDim(), 4u);
  const uint32_t words = pool.stateWords();
  context->metas.add("late", 0, 1, 0);
  EXPECT_EQ(pool.stateWords(), words);
  s->release();
}

TEST_F(GlobalStateTest, ReleasedBlockIsReusedWithItsCounts) {
  GlobalState* s = pool.createState();
  s->release();
  GlobalState* again = pool.createState();
  // The free list hands back the block released last, hence the same address.
  EXPECT_EQ(again, s);
  EXPECT_EQ(again->getProcessCount(), 2u);
  EXPECT_EQ(again->getIntegerCount(), 2u);
  EXPECT_EQ(again->getDim(), 3u);
  again->release();
}

TEST_F(GlobalStateTest, OutstandingStatesCountsAcrossChunksAndReuse) {
  EXPECT_EQ(pool.outstandingStates(), 0u);
  std::vector<GlobalState*> states;
  // 150 states fill two chunks of 64 and take 22 blocks of a third, so the count must leave out
  // the 42 blocks not yet carved.
  for (int k = 0; k < 150; ++k) states.push_back(pool.createState());  // more than two chunks
  EXPECT_EQ(pool.outstandingStates(), 150u);
  for (int k = 0; k < 100; ++k) states[k]->release();
  EXPECT_EQ(pool.outstandingStates(), 50u);
  for (int k = 0; k < 100; ++k) states[k] = pool.createState();  // all from the free list
  EXPECT_EQ(pool.outstandingStates(), 150u);
  for (GlobalState* s : states) s->release();
  EXPECT_EQ(pool.outstandingStates(), 0u);
}

TEST_F(GlobalStateTest, CloneCopiesEverythingIncludingMarks) {
  GlobalState* s = make(1, 2, 4, 5);
  s->getMetaVariables()[0] = 7;
  s->searchMark = 1;
  s->traceId = 42;
  GlobalState* c = s->clone();
  EXPECT_NE(c, s);
  EXPECT_TRUE(c->equal(*s));
  EXPECT_EQ(c->getMetaVariables()[0], 7);
  EXPECT_EQ(c->searchMark, 1);
  EXPECT_EQ(c->traceId, 42);
  EXPECT_EQ(c->getZoneBlock()->getMatrix(), c->getZone());  // pointers into its own block

  GlobalState* d = s->cloneDiscrete();
  // Only the discrete part, a meta and the trace id are checked; nothing is expected of the zone.
  EXPECT_TRUE(d->discreteEqual(*s));
  EXPECT_EQ(d->getMetaVariables()[0], 7);
  EXPECT_EQ(d->traceId, 42);

  // Starts with different locations and values, so equality afterwards shows that copyFrom
  // replaced them.
  GlobalState* e = make(0, 0, 0, 0);
  e->copyFrom(*s);
  EXPECT_TRUE(e->equal(*s));
  EXPECT_EQ(e->searchMark, 1);
  for (GlobalState* x : {s, c, d, e}) x->release();
}

TEST_F(GlobalStateTest, MetaVariablesDoNotTakePartInIdentity) {
  GlobalState* a = make(1, 2, 4, 5);
  GlobalState* b = make(1, 2, 4, 5);
  b->getMetaVariables()[0] = 9;
  EXPECT_TRUE(a->discreteEqual(*b));
  EXPECT_TRUE(a->equal(*b));
  EXPECT_EQ(a->relation(*b), Equal);
  b->getIntegers()[1] = 6;
  EXPECT_FALSE(a->discreteEqual(*b));
  EXPECT_EQ(a->relation(*b), Different);
  // Restores the integer first, so that the location alone explains the next inequality. Index 3
  // is the second process's location 0.
  b->getIntegers()[1] = 5;
  b->setLocationIndex(1, 3);
  EXPECT_FALSE(a->discreteEqual(*b));
  a->release();
  b->release();
}

TEST_F(GlobalStateTest, RelationNumbersInclusionTheStateWay) {
  GlobalState* small = make(0, 0, 0, 0);
  GlobalState* large = make(0, 0, 0, 0);
  // Drops x <= 3, so this zone strictly contains the other. The result describes the state called
  // on relative to the argument.
  large->delay();
  EXPECT_EQ(small->relation(*large), Subset);
  EXPECT_EQ(large->relation(*small), Superset);
  small->release();
  large->release();
}

// Meta 1 is "#depth" in the fixture's order.
int32_t depthCost(GlobalState* s) { return s->getMetaVariables()[1]; }

TEST_F(GlobalStateTest, CostFunctionRefinesRelation) {
  struct Case {
    bool thisLarger;  // this state's zone is the delayed (larger) one
    bool otherLarger;
    int32_t thisCost;
    int32_t otherCost;
    StateRelation expected;
  };
  const Case cases[] = {
      {false, true, 1, 1, Subset},   {false, true, 2, 1, Different},
      {true, false, 1, 1, Superset}, {true, false, 1, 2, Different},
      {false, false, 1, 1, Equal},   {false, false, 2, 1, Superset},
      {false, false, 1, 2, Subset},
  };
  // Set on the shared context after the pool was built; relation must still see it.
  context->costFunction = depthCost;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.expected)) + " cost " +
                 std::to_string(c.thisCost) + std::string("/").append(std::to_string(c.otherCost)));
    GlobalState* self = make(0, 0, 0, 0);
    GlobalState* other = make(0, 0, 0, 0);
    // Delaying alone decides how the two zones compare; the costs are written separately, so each
    // case combines the two freely.
    if (c.thisLarger) self->delay();
    if (c.otherLarger) other->delay();
    self->getMetaVariables()[1] = c.thisCost;
    other->getMetaVariables()[1] = c.otherCost;
    EXPECT_EQ(self->relation(*other), c.expected);
    self->release();
    other->release();
  }
}

TEST_F(GlobalStateTest, ConstrainResetAndDelay) {
  GlobalState* s = make(0, 0, 0, 0);
  EXPECT_FALSE(s->isTimeUnbounded());
  s->delay();
  EXPECT_TRUE(s->isTimeUnbounded());
  // A lower bound is written with the reference clock first: 0 - y <= -2 means y >= 2. With x = y
  // both clocks end up between 2 and 5.
  const ClockConstraint both[] = {{1, 0, dbmWeakBound(5)}, {0, 2, dbmWeakBound(-2)}};
  EXPECT_TRUE(s->constrain(both, 2));  // x <= 5 and y >= 2 with x = y
  EXPECT_FALSE(s->isTimeUnbounded());
  s->resetClock(1, 0);
  // Row 1, column 0 of the 3 x 3 matrix is the upper bound of x.
  EXPECT_EQ(s->getZone()[1 * 3 + 0], dbmWeakBound(0));
  const ClockConstraint xAbove{0, 1, dbmStrictBound(-1)};  // x > 1 with x = 0
  EXPECT_FALSE(s->constrain(&xAbove, 1));
  s->release();
}

// Two processes in locations 0 and 2, one clock with 0 <= x <= 5, one integer with value 3.
TEST(GlobalStatePrint, WorkedExampleByteForByte) {
  base::Ref<model::ModelContext> context{new model::ModelContext};
  context->clocks.addClock("t(0)");
  context->clocks.addClock("x");
  context->integers.add("v", 0, 10, 0);
  StatePool pool(*context, nullptr, 2);
  pool.registerLocation(0, fakeLocation(0), 0);
  // The number 2 differs from the global index 1, so the expected text shows which of them is
  // printed.
  pool.registerLocation(1, fakeLocation(1), 2);
  GlobalState* s = pool.createState();
  s->setLocationIndex(0, 0);
  s->setLocationIndex(1, 1);
  s->getIntegers()[0] = 3;
  dbmMakeOrigin(s->getZone(), 2);
  s->delay();
  const ClockConstraint upper{1, 0, dbmWeakBound(5)};
  ASSERT_TRUE(s->constrain(&upper, 1));
  std::ostringstream out;
  s->print(out, false);
  // After the locations come four groups of row, column and bound, each closed by a dot. The bound
  // 10 is x <= 5 doubled, and 0 is a weak zero. One more dot ends the zone, then the integer 3 and
  // a last dot follow; there are no metas to print.
  EXPECT_EQ(out.str(), "0\n2\n.\n0\n0\n0\n.\n0\n1\n0\n.\n1\n0\n10\n.\n1\n1\n0\n.\n.\n3\n.\n");
  s->release();
}

TEST_F(GlobalStateTest, MinimalPrintKeepsOnlyTheMinimalConstraints) {
  GlobalState* s = make(0, 2, 3, 4);
  const ClockConstraint lower{0, 1, dbmWeakBound(-1)};
  ASSERT_TRUE(s->constrain(&lower, 1));  // x = y, 1 <= x <= 3
  // The bounds read x >= 1 (-2), x <= 3 (6), x - y <= 0 and y - x <= 0. The bounds of y follow
  // from these and are left out. The last values are i, j and m; "#depth" is missing.
  EXPECT_EQ(print(s, true), "0\n2\n.\n"
                            "0\n1\n-2\n.\n1\n0\n6\n.\n1\n2\n0\n.\n2\n1\n0\n.\n.\n"
                            "3\n4\n0\n.\n");
  // The full form has every finite entry, diagonal included: here all nine.
  const std::string full = print(s, false);
  EXPECT_EQ(full.substr(0, 6), "0\n2\n.\n");
  EXPECT_NE(full.find("0\n0\n0\n.\n"), std::string::npos);
  size_t constraints = 0;
  // The location block is 6 characters long, so the search starts behind its dot and does not
  // count it.
  for (size_t at = full.find(".\n", 6); at != std::string::npos; at = full.find(".\n", at + 2)) {
    ++constraints;
  }
  EXPECT_EQ(constraints, 9u + 2u);  // nine constraints, the end of the zone and of the values
  s->release();
}

TEST_F(GlobalStateTest, PrintLeavesOutTheHiddenClockAndHashMetas) {
  GlobalState* s = make(0, 0, 1, 2);
  s->getMetaVariables()[0] = 5;
  s->getMetaVariables()[1] = 99;  // "#depth"
  // First no hidden clock, then y, so both outcomes are checked on the same state.
  for (int32_t hidden : {-1, 2}) {
    context->hiddenClock = hidden;
    for (bool minimal : {false, true}) {
      SCOPED_TRACE(std::to_string(hidden) + (minimal ? " minimal" : " full"));
      const std::string text = print(s, minimal);
      EXPECT_EQ(text.find("99"), std::string::npos);
      // The values i = 1, j = 2 and m = 5 stand together with nothing for "#depth" after them.
      EXPECT_NE(text.find("1\n2\n5\n.\n"), std::string::npos);
      // Clock indices appear as the first two lines of each constraint group.
      std::istringstream in(text.substr(text.find(".\n") + 2));
      bool sawClock2 = false;
      std::string i, j, v, dot;
      // A dot where a clock index should stand marks the end of the zone.
      while (std::getline(in, i) && i != ".") {
        std::getline(in, j);
        std::getline(in, v);
        std::getline(in, dot);
        sawClock2 = sawClock2 || i == "2" || j == "2";
      }
      EXPECT_EQ(sawClock2, hidden == -1);
    }
  }
  s->release();
}

// Reading back the constraints of either form, as a client would, gives the same zone.
TEST_F(GlobalStateTest, BothFormsDescribeTheZoneExactly) {
  // The fixed seed repeats the same constraints on every run, so a failing round can be
  // reproduced.
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> clockOf(0, 2);
  std::uniform_int_distribution<int32_t> constant(-6, 12);
  for (int round = 0; round < 200; ++round) {
    GlobalState* s = make(0, 0, 0, 0);
    s->delay();
    for (int k = 0; k < 3; ++k) {
      const ClockConstraint c{clockOf(random), clockOf(random),
                              dbmBound(constant(random), random() % 2 == 0)};
      // Equal indices would address the diagonal, which relates a clock to itself.
      if (c.i == c.j) continue;
      GlobalState* before = s->clone();
      // A failed constrain leaves an empty zone, which has no constraints worth reading back, so
      // the copy made before is restored.
      if (!s->constrain(&c, 1)) {  // keep the zone non-empty
        s->copyFrom(*before);
      }
      before->release();
    }
    for (bool minimal : {false, true}) {
      std::istringstream in(print(s, minimal));
      std::string line;
      while (std::getline(in, line) && line != ".") {}  // skip the locations
      std::vector<int32_t> zone(9);
      // Entries that the text leaves out must count as no constraint.
      dbmMakeUnconstrained(zone.data(), 3);
      std::string i, j, v, dot;
      while (std::getline(in, i) && i != ".") {
        std::getline(in, j);
        std::getline(in, v);
        std::getline(in, dot);
        // Printed bounds differ from stored ones in the lowest bit: a printed 10, for x <= 5, is
        // stored as 11.
        zone[std::stoi(i) * 3 + std::stoi(j)] = std::stoi(v) ^ 1;
      }
      // Closing the matrix derives the bounds that the minimal form omits. A non-empty zone has
      // one canonical matrix, so the entries can then be compared directly.
      ASSERT_TRUE(dbmCanonicalise(zone.data(), 3));
      EXPECT_EQ(std::vector<int32_t>(s->getZone(), s->getZone() + 9), zone)
          << "round " << round << (minimal ? " minimal" : " full");
    }
    s->release();
  }
}

// A state sent to another process with its zone in the compact encoding comes back equal,
// header fields included, and several states lie one after the other in one batch.
TEST_F(GlobalStateTest, CompactPackingRoundTripsStatesOneAfterTheOther) {
  GlobalState* a = make(1, 2, 3, 4);
  GlobalState* b = make(0, 1, 7, 0);
  b->delay();  // x = y without an upper bound
  a->traceId = 41;
  a->searchMark = 1;
  b->traceId = 7;
  // The leading word shows that packing appends rather than overwrites; unpacking therefore starts
  // at index 1.
  std::vector<int32_t> batch{99};  // whatever the batch holds before
  a->packCompact(batch);
  b->packCompact(batch);
  // Fewer words than the full matrices (3 x 3 each) would take.
  EXPECT_LT(batch.size(), 1 + size_t{2} * a->packedWords());

  GlobalState* c = pool.createState();
  GlobalState* d = pool.createState();
  size_t at = 1;
  // Each unpack returns the number of words it consumed, which is where the next state begins.
  // Ending exactly at the batch size proves that both sides agree on the lengths.
  at += c->unpackCompact(batch.data() + at);
  at += d->unpackCompact(batch.data() + at);
  EXPECT_EQ(at, batch.size());
  EXPECT_TRUE(c->equal(*a));
  EXPECT_TRUE(d->equal(*b));
  EXPECT_EQ(c->traceId, 41);
  EXPECT_EQ(c->searchMark, 1);
  EXPECT_EQ(d->traceId, 7);
  // Compared separately because equal ignores meta variables.
  EXPECT_EQ(d->getMetaVariables()[1], b->getMetaVariables()[1]);
  for (GlobalState* s : {a, b, c, d}) s->release();
}

}  // namespace
}  // namespace model

/*
 * Checks three replacements for a search state that leave the state's own zone alone. They differ
 * in what they share: the proxy writes integers through to the state and works on a zone handed to
 * it, one recorder counts reset clocks over private values, and the other lists constraints and
 * resets. The fixture supplies a pooled state with three clocks.
 */
#include <gtest/gtest.h>

#include "dbm/dbm.h"
#include "state/model_context.h"
#include "state/state_pool.h"
#include "state/substitute_states.h"

namespace model {
namespace {

class SubstituteStatesTest : public ::testing::Test {
protected:
  void SetUp() override {
    context->clocks.addClock("t(0)");
    context->clocks.addClock("x");
    context->clocks.addClock("y");
    context->integers.add("i", 0, 10, 0);
    context->metas.add("m", 0, 10, 0);
    pool.registerLocation(0, reinterpret_cast<const ControlState*>(16), 0);
    state = pool.createState();
    state->setLocationIndex(0, 0);
    state->getIntegers()[0] = 4;
    state->getMetaVariables()[0] = 6;
    dbmMakeUnconstrained(state->getZone(), 3);
  }
  // Runs before the members are destroyed, so the state is released while its pool still exists.
  void TearDown() override { state->release(); }

  base::Ref<model::ModelContext> context{new model::ModelContext};
  StatePool pool{*context, nullptr, 1};
  GlobalState* state = nullptr;
};

TEST_F(SubstituteStatesTest, ProxyWorksOnItsOwnZoneAndSharesValues) {
  ZoneBlock* zone = ZoneBlock::create(3, true);
  ProxyState proxy(state, zone);
  const ClockConstraint upper{1, 0, dbmWeakBound(2)};
  EXPECT_TRUE(proxy.constrain(&upper, 1));
  proxy.resetClock(2, 1);
  // The matrix is stored in rows of three: entry 1 * 3 + 0 bounds x minus t(0), here by 2.
  EXPECT_EQ(zone->getMatrix()[1 * 3 + 0], dbmWeakBound(2));
  EXPECT_EQ(zone->getMatrix()[2 * 3 + 0], dbmWeakBound(1));
  EXPECT_EQ(state->getZone()[1 * 3 + 0], DBM_INFINITY);  // the state's zone is untouched
  proxy.getIntegers()[0] = 5;
  EXPECT_EQ(state->getIntegers()[0], 5);
  EXPECT_EQ(proxy.getLocation(0), state->getLocation(0));
  EXPECT_EQ(proxy.getGlobalState(), nullptr);
  ZoneBlock::release(zone);
}

TEST_F(SubstituteStatesTest, ResetRecorderCountsDistinctClocksOnPrivateCopies) {
  int32_t count = 0;
  ResetRecorder recorder(state, 1, 1, 3, &count);
  recorder.resetClock(1, 0);
  recorder.resetClock(1, 5);
  recorder.resetClock(2, 0);
  // Three calls but two clocks: the second reset of clock 1 adds nothing.
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(recorder.wasReset(1));
  EXPECT_FALSE(recorder.wasReset(0));
  // Nothing satisfies 0 - 0 <= -1, yet the recorder answers true.
  const ClockConstraint impossible{0, 0, dbmWeakBound(-1)};
  EXPECT_TRUE(recorder.constrain(&impossible, 1));
  recorder.getIntegers()[0] = 9;
  EXPECT_EQ(state->getIntegers()[0], 4);
  EXPECT_EQ(recorder.getMetaVariables()[0], 6);
  EXPECT_EQ(recorder.getGlobalState(), nullptr);
}

TEST_F(SubstituteStatesTest, RegionRecorderKeepsConstraintsAndResetsInOrder) {
  RegionRecorder recorder(state, 1, 1);
  // The second constraint reads t(0) - y < -1, that is y > 1 with t(0) at zero.
  const ClockConstraint two[] = {{1, 0, dbmWeakBound(3)}, {0, 2, dbmStrictBound(-1)}};
  EXPECT_TRUE(recorder.constrain(two, 2));
  recorder.resetClock(2, 0);
  recorder.resetClock(1, 4);
  ASSERT_EQ(recorder.constraints.size(), 2u);
  EXPECT_EQ(recorder.constraints[1].b, dbmStrictBound(-1));
  ASSERT_EQ(recorder.resets.size(), 2u);
  EXPECT_EQ(recorder.resets[1].clock, 1u);
  EXPECT_EQ(recorder.resets[1].value, 4);
  EXPECT_EQ(state->getZone()[1 * 3 + 0], DBM_INFINITY);
}

}  // namespace
}  // namespace model

#pragma once
// Hand-built states for the state set and list tests: one process with locations 0..3, the
// clocks x and y, the integer i and the meta "#depth", which serves as the state cost when a
// test installs depthCost. States come from one pool and go back to it at the end.

#include <gtest/gtest.h>

#include <vector>

#include "dbm/dbm.h"
#include "state/model_context.h"
#include "state/state_pool.h"
#include "storage/passed_waiting_list.h"

namespace storage::test {

inline int32_t depthCost(model::GlobalState* state) { return state->getMetaVariables()[0]; }

class StateFixture : public ::testing::Test {
protected:
  void SetUp() override {
    context->clocks.addClock("t(0)");
    context->clocks.addClock("x");
    context->clocks.addClock("y");
    context->integers.add("i", -100, 100, 0);
    context->metas.add("#depth", 0, 1000, 0);
  }
  void TearDown() override {
    for (model::GlobalState* s : made) s->release();
  }

  // Location loc, i = value, lo <= x <= hi (hi < 0: no upper bound), y = x, cost `cost`.
  model::GlobalState* make(uint32_t loc, int32_t value, int32_t lo, int32_t hi, int32_t cost = 0) {
    model::GlobalState* s = pool.createState();
    made.push_back(s);
    s->setLocationIndex(0, loc);
    s->getIntegers()[0] = value;
    s->getMetaVariables()[0] = cost;
    s->searchMark = 1;
    s->traceId = static_cast<int32_t>(made.size());
    int32_t* d = s->getZone();
    const uint32_t dim = s->getDim();
    dbmMakeUnconstrained(d, dim);
    EXPECT_TRUE(dbmTighten(d, dim, 1, 2, dbmWeakBound(0)));
    EXPECT_TRUE(dbmTighten(d, dim, 2, 1, dbmWeakBound(0)));
    EXPECT_TRUE(dbmTighten(d, dim, 0, 1, dbmWeakBound(-lo)));
    if (hi >= 0) {
      EXPECT_TRUE(dbmTighten(d, dim, 1, 0, dbmWeakBound(hi)));
    }
    return s;
  }

  // Takes every waiting state of a list, releasing each without discarding; returns their
  // integer values.
  std::vector<int32_t> drain(PassedWaitingList& list) {
    std::vector<int32_t> values;
    GlobalStateReference* reference = nullptr;
    model::GlobalState* target = blank();
    while (list.get(reference)) {
      reference->getState(*target);
      reference->release(false);
      values.push_back(target->getIntegers()[0]);
    }
    return values;
  }

  // A blank state to read into.
  model::GlobalState* blank() {
    model::GlobalState* s = pool.createState();
    made.push_back(s);
    return s;
  }

  base::Ref<model::ModelContext> context{new model::ModelContext};
  model::StatePool pool{*context, nullptr, 1};
  std::vector<model::GlobalState*> made;
};

}  // namespace storage::test

/*
 * Checks how each kind of variable reads and writes a state, and how a table names and links
 * variables. The fixture registers integers, a meta variable and clocks in a context, builds a
 * table on it, and passes a state made of plain vectors to the variables, so that a test can look
 * at the stored values directly.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <vector>

#include "base/errors.h"
#include "state/model_context.h"
#include "state/public_state.h"
#include "state/variable_table.h"

namespace model {
namespace {

// A state of plain vectors that records clock resets.
class VectorState final : public PublicState {
public:
  int32_t* getIntegers() override { return integers.data(); }
  int32_t* getMetaVariables() override { return metas.data(); }
  int32_t* getStatics() override { return statics.data(); }
  // Accepts without looking, because no test here depends on constraints.
  bool constrain(const ClockConstraint*, uint32_t) override { return true; }
  void resetClock(uint32_t clock, int32_t value) override {
    resets.push_back({static_cast<int32_t>(clock), value});
  }
  const ControlState* getLocation(uint32_t process) override { return locations[process]; }
  GlobalState* getGlobalState() override { return nullptr; }

  std::vector<int32_t> integers;
  std::vector<int32_t> metas;
  std::vector<int32_t> statics;
  std::vector<const ControlState*> locations;
  std::vector<std::pair<int32_t, int32_t>> resets;
};

// Distinct addresses standing for locations; never dereferenced.
const ControlState* fakeLocation(uintptr_t n) {
  return reinterpret_cast<const ControlState*>(n * 16);
}

class VariableTest : public ::testing::Test {
protected:
  void SetUp() override {
    context->integers.add("i", 0, 3, 0);
    context->integers.add("big", std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max(), 0);
    context->metas.add("m", -1, 1, 0);
    context->clocks.addClock("t(0)");
    context->clocks.addClock("x");
    // The values follow the registry indices, i at 0 and big at 1. big starts one below the
    // maximum, so that one increment fits and the next does not.
    state.integers = {2, std::numeric_limits<int32_t>::max() - 1};
    state.metas = {0};
    state.locations = {fakeLocation(1), fakeLocation(2)};
  }

  base::Ref<model::ModelContext> context{new model::ModelContext};
  VectorState state;
  // Built from the context, so it must stay declared after it: members are initialized in
  // declaration order.
  base::Ref<VariableTable> table = new VariableTable(context);
};

TEST_F(VariableTest, RegularDomainIsInclusiveAtBothEnds) {
  RegularVariable* i = table->addRegular(nullptr, "i", 0);
  struct Case {
    int32_t value;
    bool accepted;
  };
  const Case cases[] = {{0, true}, {3, true}, {-1, false}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Starting again from 2, which no case uses, makes a write by a rejected call visible.
    state.integers[0] = 2;
    EXPECT_EQ(i->setValue(state, c.value), c.accepted);
    EXPECT_EQ(i->getValue(state), c.accepted ? c.value : 2);  // a rejection keeps the old value
  }
}

TEST_F(VariableTest, MetaIsCheckedAgainstTheMetaRegistry) {
  MetaVariable* m = table->addMeta(nullptr, "m", 0);
  EXPECT_TRUE(m->setValue(state, -1));
  // The domain of m is -1 to 1, so 2 fails and the -1 stored before it stays.
  EXPECT_FALSE(m->setValue(state, 2));
  EXPECT_EQ(state.metas[0], -1);
  EXPECT_EQ(m->getName(), "m");
}

TEST_F(VariableTest, IncrementOutsideTheDomainIsRejectedAndKeepsTheValue) {
  RegularVariable* i = table->addRegular(nullptr, "i", 0);
  RegularVariable* big = table->addRegular(nullptr, "big", 1);
  state.integers[0] = 3;
  EXPECT_FALSE(i->increment(state, 1));
  EXPECT_EQ(state.integers[0], 3);
  EXPECT_TRUE(i->increment(state, -3));
  EXPECT_EQ(state.integers[0], 0);
  // The full 32-bit domain: a sum past INT_MAX must not wrap into the domain.
  EXPECT_TRUE(big->increment(state, 1));
  // The value is already the maximum; the sum, taken in 64 bits, is one above it and fails before
  // setValue is reached.
  EXPECT_FALSE(big->increment(state, 1));
  EXPECT_EQ(state.integers[1], std::numeric_limits<int32_t>::max());
}

TEST_F(VariableTest, ClockReadsAsItsIndexAndRefusesNegativeResets) {
  ClockVariable* x = table->addClock(nullptr, "x", 1);
  EXPECT_EQ(x->getValue(state), 1);
  EXPECT_TRUE(x->setValue(state, 0));
  EXPECT_FALSE(x->setValue(state, -1));
  // Only the reset to 0 was recorded; -1 was refused before it reached the state.
  ASSERT_EQ(state.resets.size(), 1u);
  EXPECT_EQ(state.resets[0], std::make_pair(1, 0));
  EXPECT_EQ(x->getName(), "x");
}

TEST_F(VariableTest, LocationReadsOneOnlyInItsOwnLocation) {
  // Both variables watch process 0, which starts in the first location; process 1 is in the second
  // throughout.
  Location* atOne = table->addLocation(nullptr, "P.A", 0, fakeLocation(1));
  Location* atTwo = table->addLocation(nullptr, "P.B", 0, fakeLocation(2));
  EXPECT_EQ(atOne->getValue(state), 1);
  EXPECT_EQ(atTwo->getValue(state), 0);  // only process 1 is there
  state.locations[0] = fakeLocation(2);
  EXPECT_EQ(atOne->getValue(state), 0);
  EXPECT_EQ(atTwo->getValue(state), 1);
}

TEST_F(VariableTest, StaticVariableLivesInTheStaticValuesOfItsSearch) {
  StaticVariable* s = table->addStatic(nullptr, "p", "f.p", -2, 2);
  // One value is enough: the slot is the number of static initials already in the context, and
  // this is the first static added.
  state.statics.assign(1, 0);
  EXPECT_TRUE(s->setValue(state, -2));
  EXPECT_FALSE(s->setValue(state, 3));
  EXPECT_EQ(state.statics[0], -2);
  VectorState other;  // a state of another search
  other.statics.assign(1, 1);
  // The variable holds a slot and no value, so the same object reads 1 from this state while the
  // first keeps -2.
  EXPECT_EQ(s->getValue(other), 1);
  EXPECT_EQ(s->getName(), "f.p");
}

TEST_F(VariableTest, ValuelessKindsThrowBug) {
  ConstantVariable* k = table->addConstant(nullptr, "k", 7);
  Variable* array = table->addAggregate(nullptr, "a");
  EXPECT_EQ(k->getValue(state), 7);
  try {
    k->setValue(state, 1);
    FAIL();
  } catch (const base::Bug& e) {
    EXPECT_STREQ(e.what(), "Variable::setValue() should never be called.");
  }
  try {
    array->getValue(state);
    FAIL();
  } catch (const base::Bug& e) {
    EXPECT_STREQ(e.what(), "Variable::getValue() should never be called.");
  }
}

// Elements keep no names of their own: they are made from the array's name and the position.
TEST_F(VariableTest, ArrayElementsAreNamedAfterTheirArray) {
  Variable* a = table->addAggregate(nullptr, "f.a");
  Variable* row = table->addAggregate(a, "");
  // Names use element, not the child position: row is child 0 of its array but is called f.a[1].
  row->element = 1;
  StaticVariable* cell = table->addStatic(row, "", "", 0, 1);
  cell->element = 2;
  ConstantVariable* channel = table->addConstant(a, "", 3);
  channel->element = 0;
  StaticVariable* named = table->addStatic(row, "p", "f.p", 0, 1);  // not an element
  EXPECT_EQ(row->getName(), "f.a[1]");
  EXPECT_EQ(cell->getName(), "f.a[1][2]");
  EXPECT_EQ(channel->getName(), "f.a[0]");
  EXPECT_EQ(named->getName(), "f.p");
  // findChild compares composed names, so an element whose name field is empty is still found.
  EXPECT_EQ(a->findChild("f.a[1]"), row);
}

TEST_F(VariableTest, TableLinksChildrenInOrderAndLookupClimbs) {
  Variable* record = table->addAggregate(nullptr, "r");
  Variable* inner = table->addAggregate(record, "inner");
  table->addConstant(record, "a", 1);
  table->addConstant(record, "b", 2);
  Variable* deep = table->addConstant(inner, "c", 3);
  EXPECT_EQ(table->size(), 5u);
  EXPECT_EQ(record->childCount(), 3u);
  EXPECT_EQ(record->child(2)->getName(), "b");
  EXPECT_EQ(record->child(3), nullptr);
  // Ids count from 0 in order of creation: r is 0, inner 1, a 2, b 3 and c 4.
  EXPECT_EQ(record->findChild("a")->id, 2);
  // c is a grandchild; findChild looks at direct children only.
  EXPECT_EQ(record->findChild("c"), nullptr);
  EXPECT_EQ(inner->lookup("b"), record->child(2));  // found in the parent
  EXPECT_EQ(deep->parent, inner);
  EXPECT_EQ(table->get(4), deep);
  std::ostringstream out;
  record->child(1)->print(out);
  EXPECT_EQ(out.str(), "a");
}

}  // namespace
}  // namespace model

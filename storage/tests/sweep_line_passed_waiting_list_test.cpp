#include "storage/sweep_line_passed_waiting_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "model/tests/test_system.h"
#include "state/runtime_error.h"
#include "storage/list_factories.h"
#include "storage/shared_state_set.h"
#include "storage/tests/state_fixture.h"

namespace storage {
namespace {

using model::GlobalState;
using SweepLine = SweepLinePassedWaitingList<void const*>;

// A progress measure computed by a function of the state.
class FunctionMeasure final : public compiler::Expression {
public:
  explicit FunctionMeasure(std::function<int32_t(model::PublicState&)> function)
      : function(std::move(function)) {}
  void accept(compiler::ExpressionVisitor&) override {}
  int32_t evaluate(model::PublicState& state) override { return function(state); }

private:
  std::function<int32_t(model::PublicState&)> function;
};

compiler::ExpressionRef measure(std::function<int32_t(model::PublicState&)> function) {
  return compiler::ExpressionRef(new FunctionMeasure(std::move(function)));
}

// The value of the fixture's integer i.
compiler::ExpressionRef integerValue() {
  return measure([](model::PublicState& s) { return s.getIntegers()[0]; });
}

// Collects what the list writes on the error stream.
class SweepTrace {
public:
  SweepTrace() { ::testing::internal::CaptureStderr(); }
  ~SweepTrace() {
    if (!taken) ::testing::internal::GetCapturedStderr();
  }
  std::string take() {
    taken = true;
    return ::testing::internal::GetCapturedStderr();
  }

private:
  bool taken = false;
};

class SweepLineTest : public test::StateFixture {
protected:
  // Never initialised: the layers must work without the list's initialise. With diagnostics it
  // writes what it does on the error stream, which a SweepTrace collects.
  std::unique_ptr<SweepLine> sweepLine(SweepLine::MeasureList measures, bool diagnostics = true) {
    return std::make_unique<SweepLine>(new QueueOrder<void const*>(), new SharedStateSet(),
                                       measures, diagnostics);
  }
  static SweepLine::MeasureList byInteger() {
    return {{compiler::ExpressionRef(), integerValue()}};
  }

  // Takes the next state and releases it without discarding; returns its location and value.
  std::pair<uint32_t, int32_t> next(PassedWaitingList& list) {
    GlobalStateReference* reference = nullptr;
    EXPECT_TRUE(list.get(reference));
    if (reference == nullptr) return {~0u, INT32_MIN};
    GlobalState* target = blank();
    reference->getState(*target);
    reference->release(false);
    return {target->getLocationIndex(0), target->getIntegers()[0]};
  }
};

// Without measures every value is the empty vector: all states share the initial layer, which
// the sweep clears once it runs empty.
TEST_F(SweepLineTest, WithoutMeasuresOneLayerHoldsEveryState) {
  auto list = sweepLine({});
  {
    SweepTrace trace;
    for (int32_t value : {1, 2, 3}) EXPECT_TRUE(list->put(make(0, value, 0, 1)));
    EXPECT_FALSE(list->put(make(0, 2, 0, 1)));
    EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ(drain(*list), std::vector<int32_t>({1, 2, 3}));
    EXPECT_EQ(trace.take(), "beginning sweep\n");
  }
  EXPECT_EQ(list->size(), 0u);
  EXPECT_EQ(list->storedCount(), 0u);

  // The passed layer forgot its states: one comes back as new, waiting for a further sweep.
  EXPECT_TRUE(list->put(make(0, 2, 0, 1)));
  EXPECT_EQ(drain(*list), std::vector<int32_t>({2}));
}

TEST_F(SweepLineTest, LayersFollowTheOrderOfProgressValues) {
  auto list = sweepLine(byInteger());
  SweepTrace trace;
  for (int32_t value : {3, 1, 2}) EXPECT_TRUE(list->put(make(0, value, 0, 1)));
  EXPECT_EQ(next(*list), std::make_pair(0u, 1));
  // A value equal to the current layer's key joins that layer: no new layer, and it comes out
  // before the later layers.
  EXPECT_TRUE(list->put(make(1, 1, 0, 1)));
  EXPECT_EQ(next(*list), std::make_pair(1u, 1));
  EXPECT_EQ(drain(*list), std::vector<int32_t>({2, 3}));
  EXPECT_EQ(trace.take(), "inserting (3)\n"
                          "inserting (1)\n"
                          "inserting (2)\n"
                          "advancing to (1)\n"
                          "advancing to (2)\n"
                          "advancing to (3)\n"
                          "beginning sweep\n"
                          "advancing to (2)\n"
                          "advancing to (3)\n");
}

TEST_F(SweepLineTest, TraceLinesOnlyUnderDiagnostics) {
  auto list = sweepLine(byInteger(), /*diagnostics=*/false);
  ::testing::internal::CaptureStderr();
  list->put(make(0, 1, 0, 1));
  drain(*list);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A state whose value is behind the current layer goes, marked, into the first earlier layer
// that covers its value, is explored in the next sweep and outlives the clearing of that layer,
// while unmarked states of the layer are forgotten.
TEST_F(SweepLineTest, RegressStateIsMarkedAndSurvivesClearing) {
  auto list = sweepLine(byInteger());
  SweepTrace trace;
  EXPECT_TRUE(list->put(make(0, 1, 0, 1)));
  EXPECT_TRUE(list->put(make(0, 2, 0, 1)));
  EXPECT_EQ(next(*list), std::make_pair(0u, 1));
  EXPECT_EQ(next(*list), std::make_pair(0u, 2));
  EXPECT_TRUE(list->put(make(1, 1, 0, 1)));  // regress into layer (1)
  EXPECT_EQ(list->size(), 1u);
  EXPECT_EQ(drain(*list), std::vector<int32_t>({1}));
  EXPECT_EQ(trace.take(), "inserting (1)\n"
                          "inserting (2)\n"
                          "advancing to (1)\n"
                          "advancing to (2)\n"
                          "beginning sweep\n"
                          "advancing to (2)\n"
                          "beginning sweep\n"
                          "advancing to (2)\n");

  EXPECT_FALSE(list->put(make(1, 1, 0, 1)));  // still stored in layer (1)
  EXPECT_FALSE(list->put(make(1, 1, 0, 0)));  // and covers smaller zones
  EXPECT_TRUE(list->put(make(0, 1, 0, 1)));   // the unmarked one was cleared away
  EXPECT_EQ(drain(*list), std::vector<int32_t>({1}));
}

TEST_F(SweepLineTest, DiscardKeepsOnlyPersistentStates) {
  auto list = sweepLine(byInteger());
  list->put(make(0, 2, 0, 1));
  EXPECT_EQ(next(*list), std::make_pair(0u, 2));
  list->put(make(1, 1, 0, 1));  // regress: marked
  list->put(make(1, 2, 0, 1));  // current layer: unmarked
  GlobalStateReference* reference = nullptr;
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(list->get(reference));
    reference->release(true);
  }
  EXPECT_FALSE(list->put(make(1, 1, 0, 1)));
  EXPECT_TRUE(list->put(make(1, 2, 0, 1)));
}

// Values below the initial layer's key (and measures that cannot be evaluated) count as that
// key: such a state is ahead of the initial layer and lands in it.
TEST_F(SweepLineTest, ValuesBelowTheInitialKeyAreClamped) {
  const struct Case {
    const char* name;
    compiler::ExpressionRef measure;
  } cases[] = {
      {"lowest int", measure([](model::PublicState&) { return INT32_MIN; })},
      {"just below", measure([](model::PublicState&) { return compiler::PROGRESS_UNDEFINED - 1; })},
      {"unevaluable", measure([](model::PublicState&) -> int32_t {
         throw model::CannotEvaluateExpression("Division by zero");
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = sweepLine({{compiler::ExpressionRef(), c.measure}});
    SweepTrace trace;
    EXPECT_TRUE(list->put(make(0, 1, 0, 1)));
    EXPECT_EQ(drain(*list), std::vector<int32_t>({1}));
    EXPECT_EQ(trace.take(), "beginning sweep\n");
  }
}

TEST_F(SweepLineTest, ClearStartsAgainFromAnEmptyInitialLayer) {
  auto list = sweepLine(byInteger());
  list->put(make(0, 1, 0, 1));
  list->put(make(0, 2, 0, 1));
  EXPECT_EQ(next(*list), std::make_pair(0u, 1));
  list->clear();
  EXPECT_EQ(list->size(), 0u);
  SweepTrace trace;
  EXPECT_TRUE(list->put(make(0, 2, 0, 1)));
  EXPECT_TRUE(list->put(make(0, 1, 0, 1)));
  EXPECT_EQ(drain(*list), std::vector<int32_t>({1, 2}));
  EXPECT_EQ(trace.take(), "inserting (2)\n"
                          "inserting (1)\n"
                          "advancing to (1)\n"
                          "advancing to (2)\n"
                          "beginning sweep\n"
                          "advancing to (2)\n");
}

// The peak counts the states of all layers at once; passed layers give theirs back, so a later
// layer's states add to what remains, and clear starts the count again.
TEST_F(SweepLineTest, PeakHeldCountsAllLayersTogether) {
  auto list = sweepLine(byInteger());
  for (uint32_t location : {0u, 1u, 2u}) list->put(make(location, 1, 0, 1));
  list->put(make(0, 2, 0, 1));
  EXPECT_EQ(list->peakHeldCount(), 4u);
  EXPECT_EQ(drain(*list), std::vector<int32_t>({1, 1, 1, 2}));
  // The sweep cleared layers (1) and (2): two new states count 2, below the peak.
  for (uint32_t location : {3u, 4u}) list->put(make(location, 3, 0, 1));
  EXPECT_EQ(list->peakHeldCount(), 4u);
  list->clear();
  EXPECT_EQ(list->peakHeldCount(), 0u);
  list->put(make(0, 1, 0, 1));
  EXPECT_EQ(list->peakHeldCount(), 1u);
}

// A state set that counts how many sets were made from it, so that a test sees the fixed cost
// that layers pay.
class CountingStateSet final : public SharedStateSet {
public:
  explicit CountingStateSet(int* made) : made(made) { ++*made; }
  StateSet* cloneEmpty() override { return new CountingStateSet(made); }

private:
  int* made;
};

// A long sweep over many progress values keeps sets alive only for the layers that hold
// states: passed layers hand theirs on. A regress into a passed layer gets a set again, and the
// state it brings is explored in the next sweep.
TEST_F(SweepLineTest, PassedLayersHandTheirSetsOn) {
  int made = 0;
  SweepLine list(new QueueOrder<void const*>(), new CountingStateSet(&made), byInteger());
  list.put(make(0, 0, 0, 1));
  for (int32_t value = 0; value < 200; ++value) {
    ASSERT_EQ(next(list), std::make_pair(0u, value));
    list.put(make(0, value + 1, 0, 1));  // the successor in the next layer
  }
  EXPECT_LE(made, 4);  // the prototype, the initial layer's set and two in turn
  EXPECT_TRUE(list.put(make(1, 100, 0, 1)));  // a regress into the passed layer (100)
  EXPECT_EQ(next(list), std::make_pair(0u, 200));
  EXPECT_EQ(next(list), std::make_pair(1u, 100));
  EXPECT_FALSE(list.put(make(1, 100, 0, 1)));  // kept there, marked
}

TEST_F(SweepLineTest, EnumerationAndPassedStatesAreRefused) {
  auto list = sweepLine(byInteger());
  for (auto call : {std::function<void()>([&] { delete list->enumerate(); }),
                    std::function<void()>([&] { list->addPassed(*make(0, 1, 0, 1)); })}) {
    try {
      call();
      ADD_FAILURE() << "accepted";
    } catch (const base::Bug& bug) {
      EXPECT_STREQ(bug.what(), "Not implemented");
    }
  }
}

// The factory gives the list the active system's measures, a guarded one counting as undefined
// while its guard is false.
TEST(SweepLineFactory, FollowsTheProgressMeasuresOfTheActiveSystem) {
  model::test::TestSystem t;
  const int32_t i = t.integer("i", 0, 10, 0);
  const int32_t j = t.integer("j", 0, 10, 0);
  t.process("P", {{"A"}});
  base::Ref<model::System> system = t.build();
  system->progressMeasures.emplace_back(compiler::ExpressionRef(), t.code({{compiler::OP_LID, i}}));
  system->progressMeasures.emplace_back(t.compare(j, compiler::OP_LT, 5),
                                        t.code({{compiler::OP_LID, j}}));

  StorageSettings settings;
  settings.sweepLine = true;
  settings.diagnostics = true;
  settings.system = system.get();
  for (int32_t representation : {0, 1, 3}) {
    SCOPED_TRACE(representation);
    settings.representation = static_cast<verifier::Representation>(representation);
    std::unique_ptr<PassedWaitingList> list(ListFactory(settings).createPassedWaitingList());
    GlobalState* initial = system->createInitialState();
    EXPECT_THROW(list->addPassed(*initial), base::Bug);
    initial->release();
    SweepTrace trace;
    for (auto [iValue, jValue] : {std::pair{2, 1}, {2, 7}, {1, 3}}) {
      GlobalState* s = system->createInitialState();
      s->getIntegers()[0] = iValue;  // i and j in the order they were declared
      s->getIntegers()[1] = jValue;
      EXPECT_TRUE(list->put(s));
      s->release();
    }
    EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ(list->storedCount(), 0u);
    EXPECT_EQ(trace.take(), "inserting (2 1)\ninserting (2 -1073741823)\ninserting (1 3)\n");
  }
}

}  // namespace
}  // namespace storage

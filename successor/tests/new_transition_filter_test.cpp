// The transition filter of the searches: copies, release, interning, re-entrancy and pruning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/edge_array_table.h"
#include "model/tests/test_system.h"
#include "property/property_keys.h"
#include "successor/new_transition_filter.h"
#include "successor/tests/transition_recorder.h"

namespace verifier {
namespace {

using model::test::EdgeDesc;
using model::test::TestSystem;

// Cost of a state: its first integer variable.
int32_t firstInteger(model::GlobalState* state) { return state->getIntegers()[0]; }

// Sets the system ahead of initialise; the cost properties can still be set afterwards, which
// CostPruningAtTheBound relies on.
struct Chain {
  explicit Chain(model::System& system, bool recorderOwnsStates = true)
      : recorder(recorderOwnsStates) {
    filter.connect(&recorder);
    filter.setProperty(KEY_SYSTEM, &system);
    filter.initialise();
  }
  NewTransitionFilter filter;
  test::TransitionRecorder recorder;
};

TEST(NewTransitionFilter, EachTransitionGetsACopyAndTheLastTheStateItself) {
  TestSystem t;
  t.process("P", {{}});
  for (int k = 0; k < 3; ++k) t.edge(0, EdgeDesc(0, 0));
  base::Ref<model::System> system = t.build();
  // The recorder leaves the states alive. Were they released on arrival, the pool could hand one
  // block out again for the next clone, and the pointer comparisons below would mean nothing.
  Chain chain(*system, /*recorderOwnsStates=*/false);
  model::GlobalState* s = system->createInitialState();
  EXPECT_TRUE(chain.filter.put(s));
  EXPECT_EQ(chain.recorder.seen, (std::vector<std::string>{"0.0", "0.1", "0.2"}));
  const auto& states = chain.recorder.states;
  ASSERT_EQ(states.size(), 3u);
  EXPECT_NE(states[0], s);
  EXPECT_NE(states[1], s);
  EXPECT_NE(states[0], states[1]);
  EXPECT_EQ(states[2], s);
  // s is the last element, so it is still alive for every comparison, its own included.
  for (model::GlobalState* copy : states) {
    EXPECT_TRUE(copy->equal(*s));
    copy->release();
  }
}

TEST(NewTransitionFilter, StateWithoutTransitionsIsReleased) {
  TestSystem t;
  t.process("P", {{}});
  base::Ref<model::System> system = t.build();
  Chain chain(*system);
  model::GlobalState* s = system->createInitialState();
  EXPECT_TRUE(chain.filter.put(s));
  EXPECT_TRUE(chain.recorder.seen.empty());
  // The pool gives the block released last out again, so getting the address of s back shows that
  // put released it. Without a release, this would be a different block.
  model::GlobalState* next = system->createState();
  EXPECT_EQ(next, s);  // the block went back to the pool
  next->release();
}

TEST(NewTransitionFilter, EqualTransitionsShareOneInternedArray) {
  TestSystem t;
  const int32_t a = t.channel("a");
  t.process("P", {{}});
  t.edge(0, EdgeDesc(0, 0, {}, {}, a));
  t.process("Q", {{}});
  t.edge(1, EdgeDesc(0, 0, {}, {}, -a));
  base::Ref<model::System> system = t.build();

  struct ArraySink : pipeline::Sink<model::Transition> {
    bool put(model::Transition* transition) override {
      arrays.push_back(transition->edges.get());
      transition->state->release();
      return true;
    }
    std::vector<const model::Edge* const*> arrays;
  } sink;
  NewTransitionFilter filter;
  filter.connect(&sink);
  filter.setProperty(KEY_SYSTEM, system.get());
  filter.initialise();
  // Two separate states take the same handshake; the arrays must match by address, not just by
  // content.
  filter.put(system->createInitialState());
  filter.put(system->createInitialState());
  ASSERT_EQ(sink.arrays.size(), 2u);
  EXPECT_EQ(sink.arrays[0], sink.arrays[1]);
  // Interning goes by content: a local array with the same edges, sender first and null at the
  // end, yields the address the filter sent out. The bare terminator maps to the shared empty
  // array.
  const model::Edge* const same[] = {system->getProcess(0)->edges[0].get(),
                                     system->getProcess(1)->edges[0].get(), nullptr};
  EXPECT_EQ(system->getEdgeArrays().intern(same).get(), sink.arrays[0]);
  const model::Edge* const none[] = {nullptr};
  EXPECT_EQ(system->getEdgeArrays().intern(none).get(), model::emptyEdgeArray().get());
}

// A sink that, on the first transition it receives, pushes a second state into the filter
// that feeds it: the inner enumeration must leave the outer one undisturbed.
class ReenteringSink : public test::TransitionRecorder {
public:
  bool put(model::Transition* transition) override {
    model::GlobalState* inner = nextState;
    // Cleared before the nested put, whose own transitions come back through this method and would
    // otherwise push the same state in again.
    nextState = nullptr;
    const bool answer = TransitionRecorder::put(transition);
    if (inner != nullptr) filter->put(inner);
    return answer;
  }
  NewTransitionFilter* filter = nullptr;
  model::GlobalState* nextState = nullptr;
};

TEST(NewTransitionFilter, ANestedPutLeavesTheOuterEnumerationIntact) {
  TestSystem t;
  const int32_t i = t.integer("i", 0, 1, 0);
  const int32_t a = t.channel("a");
  t.process("P", {{}});
  t.edge(0, EdgeDesc(0, 0, {}, {}, a));
  t.process("Q", {{}});
  t.edge(1, EdgeDesc(0, 0, t.compare(i, compiler::OP_EQ, 0), {}, -a));
  t.edge(1, EdgeDesc(0, 0, t.compare(i, compiler::OP_EQ, 1), {}, -a));
  t.edge(1, EdgeDesc(0, 0, {}, {}, -a));
  base::Ref<model::System> system = t.build();

  NewTransitionFilter filter;
  ReenteringSink sink;
  sink.filter = &filter;
  filter.connect(&sink);
  filter.setProperty(KEY_SYSTEM, system.get());
  filter.initialise();
  model::GlobalState* outer = system->createInitialState();  // i = 0: receivers 1.0, 1.2
  sink.nextState = outer->clone();
  sink.nextState->getIntegers()[0] = 1;  // i = 1: receivers 1.2, 1.1
  // The outer 0.0 1.0 goes out when 0.0 1.2 is emitted, that is, in the middle of the outer
  // enumeration. The sink then runs the whole inner put, which yields 1.2 and 1.1, and only
  // afterwards does the outer 1.2 leave. If pending were not emptied for the inner put, 0.0 1.0
  // would be sent a second time.
  filter.put(outer);
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"0.0 1.0", "0.0 1.2", "0.0 1.1", "0.0 1.2"}));
}

TEST(NewTransitionFilter, CostPruningAtTheBound) {
  struct Case {
    const char* name;
    bool withFunction;
    int32_t minCost;  // NO_COST_BOUND: the key is not set
    int32_t cost;
    bool expanded;
  };
  const Case cases[] = {
      {"no function: nothing pruned", false, 0, 7, true},
      {"no bound yet", true, NO_COST_BOUND, 7, true},
      {"cost below the bound", true, 5, 4, true},
      {"cost at the bound", true, 5, 5, false},
      {"cost above the bound", true, 5, 6, false},
      {"negative costs compare signed", true, -1, -2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSystem t;
    // Declared first, so that firstInteger reads it as the cost.
    t.integer("cost", -10, 10, c.cost);
    t.process("P", {{}});
    t.edge(0, EdgeDesc(0, 0));
    base::Ref<model::System> system = t.build();
    Chain chain(*system);
    if (c.withFunction) {
      // The function travels through the untyped property value, so its signature must match what
      // the filter casts it back to.
      chain.filter.setProperty(KEY_PRUNING, reinterpret_cast<void*>(&firstInteger));
    }
    int32_t bound = c.minCost;
    // Had the filter kept the pointer, the bound would read 100 below and a cost of 5 would no
    // longer be pruned.
    if (c.minCost != NO_COST_BOUND) chain.filter.setProperty(KEY_MINCOST, &bound);
    bound = 100;  // the filter keeps the value of the moment
    // A pruned state also answers true; only the recorder tells whether it was expanded.
    EXPECT_TRUE(chain.filter.put(system->createInitialState()));
    EXPECT_EQ(chain.recorder.seen.size(), c.expanded ? 1u : 0u);
  }
}

}  // namespace
}  // namespace verifier

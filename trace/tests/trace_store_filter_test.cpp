// Recording transitions in the trace store as they pass through the search chain.
#include "trace/trace_store_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/tests/test_system.h"
#include "property/filter_configuration.h"
#include "property/property_keys.h"
#include "trace/tests/trace_helpers.h"

namespace verifier {
namespace {

using model::test::TestSystem;
using test::edgeList;
using test::walk;

// Notes the trace identifier of every state it receives, releases the state and answers as told.
class IdSink : public pipeline::Sink<model::Transition> {
public:
  bool put(model::Transition* transition) override {
    seen.push_back(transition->state->traceId);
    transition->state->release();
    return answer;
  }

  std::vector<int32_t> seen;
  bool answer = true;
};

TEST(TraceStoreFilter, RecordsWhatIsAcceptedAndUndoesWhatIsRefused) {
  TestSystem t;
  t.process("P", {{"A"}});
  base::Ref<model::System> system = t.build();
  TraceStoreRef store = new MemoryTraceStore;
  auto* memory = static_cast<MemoryTraceStore*>(store.get());
  const int32_t root = store->add(model::ConstEdgeArray(), NO_TRACE);
  TraceStoreFilter filter;
  filter.setProperty(KEY_SYSTEM, system.get());  // not its key: ignored
  filter.setProperty(KEY_TRACESTORE, store.get());
  IdSink sink;
  filter.connect(&sink);

  struct Case {
    int32_t source;  // traceId the successor carries on arrival
    int edges;       // stand-in edge array
    bool accepted;
    int32_t id;  // traceId it is handed on with
  };
  const Case cases[] = {
      {root, 1, true, 1}, {1, 2, false, 2}, {1, 3, true, 2},  // 2 is given out again
      {2, 4, false, 3},   {2, 5, false, 3}, {root, 6, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edges);
    const int32_t sizeBefore = memory->size();
    model::GlobalState* state = system->createInitialState();
    state->traceId = c.source;
    model::Transition transition{state, edgeList(c.edges)};
    sink.answer = c.accepted;
    EXPECT_EQ(filter.put(&transition), c.accepted);
    EXPECT_EQ(sink.seen.back(), c.id);
    EXPECT_EQ(memory->size(), sizeBefore + (c.accepted ? 1 : 0));
  }
  EXPECT_EQ(walk(*store->createTraceFromRoot(2)), (std::vector<int>{1, 3}));
  EXPECT_EQ(walk(*store->createTraceFromRoot(3)), (std::vector<int>{6}));
  EXPECT_EQ(system->getPool().outstandingStates(), 0u);
}

TEST(TraceStoreFilter, IsRegisteredByName) {
  base::Ref<FilterConfiguration> configuration = new FilterConfiguration;
  registerTraceStoreFilter(*configuration);
  std::unique_ptr<pipeline::Connectable> element(configuration->create(FILTER_TRACESTORE));
  EXPECT_NE(dynamic_cast<TraceStoreFilter*>(element.get()), nullptr);
}

}  // namespace
}  // namespace verifier

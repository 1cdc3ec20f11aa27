// Installing whole models as the server does (read the XML document, type check it and build
// the checker, which compiles the model), and successor generation on the installed models: the
// train-gate controller, Fischer's protocol and the CSMA/CD bus with a growing number of
// processes. Recording transitions in the trace store, paid for every state a search hands on
// when a trace is wanted, and reading a trace back, paid once per answer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "bench/model_documents.h"
#include "checker/model_checker.h"
#include "model/transition.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "property/property_keys.h"
#include "state/model_context.h"
#include "successor/delay_filter.h"
#include "successor/new_successor_filter.h"
#include "successor/new_transition_filter.h"
#include "trace/trace_store.h"

namespace {

// One install per iteration: a fresh parsed model and a fresh checker, released afterwards.
void install(benchmark::State& state, const std::string& document) {
  for (auto _ : state) {
    Quill::TimedAutomataSystem system;
    Quill::ErrorHandler handler;
    Quill::parseXMLBuffer(document.c_str(), &handler, &system, true);
    base::Ref<verifier::ModelChecker> checker =
        new verifier::ModelChecker(system, verifier::CheckerOptions(), &handler);
    benchmark::DoNotOptimize(checker.get());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_installTrainGate(benchmark::State& state) {
  install(state, bench::trainGate(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_installTrainGate)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_installFischer(benchmark::State& state) {
  install(state, bench::fischer(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_installFischer)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

const model::Edge* const standInEdges[1] = {nullptr};

// A store of `n` entries shaped like a breadth-first search tree: entry k came from entry k / 2.
void BM_MemoryTraceStoreAdd(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const model::ConstEdgeArray edges(standInEdges);
  for (auto _ : state) {
    verifier::MemoryTraceStore store;  // a fresh store each time: the blocks are part of the cost
    store.add(model::ConstEdgeArray(), verifier::NO_TRACE);
    for (int32_t k = 1; k < n; ++k) store.add(edges, k / 2);
    benchmark::DoNotOptimize(store.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MemoryTraceStoreAdd)->Arg(10000)->Arg(1000000);

// The trace to the last entry of a chain of `length` transitions.
void BM_createTraceFromRoot(benchmark::State& state) {
  const auto length = static_cast<int32_t>(state.range(0));
  const model::ConstEdgeArray edges(standInEdges);
  verifier::MemoryTraceStore store;
  int32_t last = store.add(model::ConstEdgeArray(), verifier::NO_TRACE);
  for (int32_t k = 0; k < length; ++k) last = store.add(edges, last);
  for (auto _ : state) {
    verifier::TraceRef trace = store.createTraceFromRoot(last);
    benchmark::DoNotOptimize(trace->length());
  }
  state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_createTraceFromRoot)->Arg(100)->Arg(10000);
// Successor generation alone: every state of a sample of reachable states is expanded through
// the transition, successor and delay filters into a sink that counts and releases the
// successors. Nothing is stored. The sample is collected once, breadth first from the delayed
// initial state and without removing duplicates, so it mixes states as a search meets them.
class Expansion {
public:
  Expansion(const std::string& document, size_t sampleSize) {
    Quill::parseXMLBuffer(document.c_str(), &handler, &model, true);
    checker = new verifier::ModelChecker(model, verifier::CheckerOptions(), &handler);
    transitions.connect(&successors);
    successors.connect(&delay);
    delay.connect(&sink);
    model::System* system = checker->getSystem().get();
    transitions.setProperty(verifier::KEY_SYSTEM, system);
    successors.setProperty(verifier::KEY_SYSTEM, system);
    transitions.initialise();
    collectSample(sampleSize);
  }
  ~Expansion() {
    for (model::GlobalState* s : sample) s->release();
  }

  // Expands every sampled state once (from a copy); returns the number of successors.
  uint64_t expandAll() {
    sink.count = 0;
    for (model::GlobalState* s : sample) transitions.put(s->clone());
    return sink.count;
  }
  size_t sampleSize() const { return sample.size(); }

private:
  struct CountingSink : pipeline::Sink<model::Transition> {
    bool put(model::Transition* transition) override {
      ++count;
      if (keep) {
        kept.push_back(transition->state);
      } else {
        transition->state->release();
      }
      return true;
    }
    uint64_t count = 0;
    bool keep = false;
    std::vector<model::GlobalState*> kept;
  };

  void collectSample(size_t size) {
    model::GlobalState* initial = checker->initialState();
    if (verifier::mayDelay(*initial)) initial->delay();
    checker->getSystem()->checkInvariants(*initial);
    std::deque<model::GlobalState*> frontier{initial};
    sink.keep = true;
    while (!frontier.empty() && sample.size() < size) {
      model::GlobalState* s = frontier.front();
      frontier.pop_front();
      sample.push_back(s);
      sink.kept.clear();
      transitions.put(s->clone());
      frontier.insert(frontier.end(), sink.kept.begin(), sink.kept.end());
    }
    for (model::GlobalState* s : frontier) s->release();
    sink.keep = false;
  }

  Quill::TimedAutomataSystem model;
  Quill::ErrorHandler handler;
  base::Ref<verifier::ModelChecker> checker;
  verifier::NewTransitionFilter transitions;
  verifier::NewSuccessorFilter successors;
  verifier::DelayFilter delay;
  CountingSink sink;
  std::vector<model::GlobalState*> sample;
};

void expand(benchmark::State& state, const std::string& document) {
  Expansion expansion(document, 2000);
  uint64_t successors = 0;
  for (auto _ : state) successors += expansion.expandAll();
  state.SetItemsProcessed(static_cast<int64_t>(successors));
  state.counters["states"] = static_cast<double>(expansion.sampleSize());
}

void BM_successorsFischer(benchmark::State& state) {
  expand(state, bench::fischer(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_successorsFischer)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_successorsTrainGate(benchmark::State& state) {
  expand(state, bench::trainGate(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_successorsTrainGate)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_successorsCsmaCd(benchmark::State& state) {
  expand(state, bench::csmaCd(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_successorsCsmaCd)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Installing whole models as the server does: read the XML document, type check it and build
// the checker (which compiles the model), for the train-gate controller and Fischer's protocol
// with a growing number of processes. Recording transitions in the trace store, paid for every
// state a search hands on when a trace is wanted, and reading a trace back, paid once per answer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/model_documents.h"
#include "model/state/tests/registry_scope.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "verifier/model_checker.h"
#include "verifier/trace_store.h"

namespace {

// One install per iteration: a fresh parsed model and a fresh checker, released afterwards.
void install(benchmark::State& state, const std::string& document) {
  model::test::RegistryScope registries;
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

}  // namespace

BENCHMARK_MAIN();

// Installing whole models as the server does: read the XML document, type check it and build
// the checker (which compiles the model), for the train-gate controller and Fischer's protocol
// with a growing number of processes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/model_documents.h"
#include "model/state/tests/registry_scope.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "verifier/model_checker.h"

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

}  // namespace

BENCHMARK_MAIN();

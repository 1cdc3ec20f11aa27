// Reading and checking whole models: the train-gate controller with a growing number of
// trains, one template instance per train, as the server receives it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/model_documents.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"

namespace {

void BM_parseXMLBuffer(benchmark::State& state) {
  const std::string document = bench::trainGate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Quill::TimedAutomataSystem system;
    Quill::ErrorHandler handler;
    const bool ok = Quill::parseXMLBuffer(document.c_str(), &handler, &system, true);
    if (!ok) state.SkipWithError("the benchmark model has errors");
    benchmark::DoNotOptimize(system.getProcesses().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(BM_parseXMLBuffer)->Arg(2)->Arg(8)->Arg(32)->Arg(128);

}  // namespace

BENCHMARK_MAIN();

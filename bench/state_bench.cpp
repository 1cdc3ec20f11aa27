// Symbolic state copies and comparisons at the sizes models have: 2 to 8 processes, a dozen
// integers and zones of dimension 3 to 33.
#include <benchmark/benchmark.h>

#include "dbm/dbm.h"
#include "state/model_context.h"
#include "state/state_pool.h"

namespace {

using model::GlobalState;
using model::ModelContext;
using model::StatePool;

constexpr uint32_t PROCESSES = 4;
constexpr uint32_t INTEGERS = 12;

// A context with dim - 1 clocks and INTEGERS integers, for the lifetime of one benchmark.
struct Layout {
  explicit Layout(uint32_t dim) {
    // c0 takes index 0, the reference clock, so dim = 3 adds c0 and two real clocks.
    for (uint32_t c = 0; c < dim; ++c)
      context->clocks.addClock(std::string("c").append(std::to_string(c)));
    for (uint32_t v = 0; v < INTEGERS; ++v) {
      context->integers.add(std::string("v").append(std::to_string(v)), 0, 100, 0);
    }
    // One location per process, since make() puts process p in location p.
    for (uint32_t l = 0; l < PROCESSES; ++l) pool.registerLocation(l, nullptr, 0);
  }

  // Returns a state that the caller must release while the Layout still exists. Two calls give
  // states with equal contents.
  GlobalState* make() {
    GlobalState* s = pool.createState();
    for (uint32_t p = 0; p < PROCESSES; ++p) s->setLocationIndex(p, p);
    for (uint32_t v = 0; v < INTEGERS; ++v) s->getIntegers()[v] = static_cast<int32_t>(v);
    // Starts from the single point where all clocks are 0; the delay then lets them grow together.
    dbmMakeOrigin(s->getZone(), s->getDim());
    s->delay();
    return s;
  }

  // Declared before pool, which is built from it and has to be destroyed first.
  base::Ref<ModelContext> context{new ModelContext};
  StatePool pool{*context, nullptr, PROCESSES};
};

void BM_cloneRelease(benchmark::State& state) {
  Layout layout(static_cast<uint32_t>(state.range(0)));
  GlobalState* source = layout.make();
  // source stays in use, so a second state has to be released to leave one for the first timed
  // clone.
  layout.pool.createState()->release();  // warm the free list
  for (auto _ : state) {
    GlobalState* copy = source->clone();
    benchmark::DoNotOptimize(copy);
    copy->release();
  }
  source->release();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_cloneRelease)->Arg(3)->Arg(8)->Arg(16)->Arg(33);

// Both states are equal, so the comparison cannot stop early at a difference.
void BM_discreteEqual(benchmark::State& state) {
  Layout layout(static_cast<uint32_t>(state.range(0)));
  GlobalState* a = layout.make();
  GlobalState* b = layout.make();
  for (auto _ : state) benchmark::DoNotOptimize(a->discreteEqual(*b));
  a->release();
  b->release();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_discreteEqual)->Arg(3)->Arg(33);

// Equal states again, so no difference between the zones can settle the relation early.
void BM_relation(benchmark::State& state) {
  Layout layout(static_cast<uint32_t>(state.range(0)));
  GlobalState* a = layout.make();
  GlobalState* b = layout.make();
  for (auto _ : state) benchmark::DoNotOptimize(a->relation(*b));
  a->release();
  b->release();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_relation)->Arg(3)->Arg(8)->Arg(16)->Arg(33);

}  // namespace

BENCHMARK_MAIN();

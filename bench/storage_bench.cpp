// State storage: hash-consing of discrete vectors and zones, the memory a stored item costs,
// and the per-state cost of the normalisation filters. Inputs come from fixed seeds and are
// built outside the timed loops. "bytes/item" is the allocator words handed out plus the bucket
// array, divided by the items stored.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/data_allocator.h"
#include "base/hash.h"
#include "bytecode/program.h"
#include "dbm/dbm.h"
#include "dbm/tests/test_zone.h"
#include "model/system.h"
#include "pipeline/roles.h"
#include "property/and_or_expr.h"
#include "property/clock_expr.h"
#include "property/property_keys.h"
#include "state/model_context.h"
#include "state/state_pool.h"
#include "state/variable_table.h"
#include "storage/abstract_zone_storage.h"
#include "storage/active_clock_reduction_filter.h"
#include "storage/copy_int_storage.h"
#include "storage/local_normalisation_filter.h"
#include "storage/normalisation_filter.h"
#include "storage/storage_state_set.h"

namespace {

using Words = std::vector<int32_t>;

double usedBytes(base::DataAllocator& allocator) {
  return static_cast<double>(allocator.bytesInUse());
}

uint32_t hashOf(const Words& w) {
  return base::hashWords(reinterpret_cast<const uint32_t*>(w.data()),
                         static_cast<uint32_t>(w.size()), 0);
}

// n vectors of 8 values below 100, the range of locations and small integer variables.
std::vector<Words> randomVectors(uint32_t n, uint32_t rngSeed) {
  std::mt19937 rng(rngSeed);
  std::vector<Words> vectors(n, Words(8));
  for (Words& v : vectors) {
    for (int32_t& x : v) x = static_cast<int32_t>(rng() % 100);
  }
  return vectors;
}

Words randomZone(std::mt19937& rng, uint32_t dim) {
  return TestZone::random(rng, dim, 100).matrix();
}

std::vector<Words> randomZones(uint32_t n, uint32_t dim, uint32_t rngSeed) {
  std::mt19937 rng(rngSeed);
  std::vector<Words> zones;
  zones.reserve(n);
  for (uint32_t k = 0; k < n; ++k) zones.push_back(randomZone(rng, dim));
  return zones;
}

void BM_discreteStore(benchmark::State& state) {
  const auto kind = static_cast<uint32_t>(state.range(0));
  const auto n = static_cast<uint32_t>(state.range(1));
  const std::vector<Words> vectors = randomVectors(n, /*rngSeed=*/7);
  std::vector<uint32_t> hashes;
  for (const Words& v : vectors) hashes.push_back(hashOf(v));
  double bytesPerItem = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      base::DataAllocator allocator;
      auto storage = storage::createDiscreteStorage(allocator, 0, kind);
      auto* table = static_cast<storage::CopyIntStorage*>(storage.get());
      state.ResumeTiming();
      for (uint32_t k = 0; k < n; ++k) {
        benchmark::DoNotOptimize(storage->store(vectors[k].data(), 8, hashes[k]));
      }
      state.PauseTiming();
      bytesPerItem = (usedBytes(allocator) + 4.0 * table->getBucketCount()) / n;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["bytes/item"] = bytesPerItem;
  state.SetLabel(storage::discreteStorageName(kind));
}
BENCHMARK(BM_discreteStore)
    ->ArgsProduct({{0, 1}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

// Looking up vectors that are all stored already (each store finds its entry).
void BM_discreteLookup(benchmark::State& state) {
  const auto kind = static_cast<uint32_t>(state.range(0));
  const auto n = static_cast<uint32_t>(state.range(1));
  const std::vector<Words> vectors = randomVectors(n, /*rngSeed=*/7);
  std::vector<uint32_t> hashes;
  for (const Words& v : vectors) hashes.push_back(hashOf(v));
  base::DataAllocator allocator;
  auto storage = storage::createDiscreteStorage(allocator, 0, kind);
  for (uint32_t k = 0; k < n; ++k) storage->store(vectors[k].data(), 8, hashes[k]);
  for (auto _ : state) {
    for (uint32_t k = 0; k < n; ++k) {
      benchmark::DoNotOptimize(storage->store(vectors[k].data(), 8, hashes[k]));
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(storage::discreteStorageName(kind));
}
BENCHMARK(BM_discreteLookup)
    ->ArgsProduct({{0, 1}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

// Storing distinct dimension-8 zones, then releasing them all.
void BM_zoneStore(benchmark::State& state) {
  const auto kind = static_cast<uint32_t>(state.range(0));
  const auto n = static_cast<uint32_t>(state.range(1));
  const uint32_t dim = 8;
  const std::vector<Words> zones = randomZones(n, dim, /*rngSeed=*/9);
  std::vector<uint32_t> hashes;
  for (const Words& z : zones) hashes.push_back(hashOf(z));
  std::vector<uint32_t> handles(n);
  double bytesPerItem = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      base::DataAllocator allocator;
      auto storage = storage::createZoneStorage(allocator, 0, kind);
      auto* table = static_cast<storage::AbstractZoneStorage*>(storage.get());
      state.ResumeTiming();
      for (uint32_t k = 0; k < n; ++k) handles[k] = storage->store(zones[k].data(), dim, hashes[k]);
      state.PauseTiming();
      bytesPerItem = (usedBytes(allocator) + 4.0 * table->getBucketCount()) / n;
      state.ResumeTiming();
      for (uint32_t k = 0; k < n; ++k) storage->release(handles[k]);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["bytes/item"] = bytesPerItem;
  state.SetLabel(storage::zoneStorageName(kind));
}
BENCHMARK(BM_zoneStore)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

// The relation of a zone to stored zones of the same dimension.
void BM_zoneRelation(benchmark::State& state) {
  const auto kind = static_cast<uint32_t>(state.range(0));
  const uint32_t dim = 8;
  const uint32_t n = 1024;
  const std::vector<Words> zones = randomZones(n, dim, /*rngSeed=*/4);
  base::DataAllocator allocator;
  auto storage = storage::createZoneStorage(allocator, 0, kind);
  std::vector<uint32_t> handles;
  for (const Words& z : zones) handles.push_back(storage->store(z.data(), dim, hashOf(z)));
  uint32_t k = 0;
  for (auto _ : state) {
    const uint32_t a = k++ & (n - 1);
    const uint32_t b = (a * 7 + 1) & (n - 1);
    benchmark::DoNotOptimize(storage->relation(zones[a].data(), dim, handles[b]));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(storage::zoneStorageName(kind));
}
BENCHMARK(BM_zoneRelation)->DenseRange(0, 4);

// States of 6 processes, 4 integers and 7 clocks (dim 8), `zonesPerPart` random zones for each
// of the distinct discrete parts. Context and pool live as long as the benchmark.
struct StateFamily {
  StateFamily(uint32_t count, uint32_t zonesPerPart, uint32_t rngSeed) {
    for (const char* clock : {"t(0)", "a", "b", "c", "d", "e", "f", "g"}) {
      context->clocks.addClock(clock);
    }
    for (const char* name : {"i", "j", "k", "l"}) context->integers.add(name, 0, 100, 0);
    std::mt19937 rng(rngSeed);
    pool = std::make_unique<model::StatePool>(*context, nullptr, 6);
    model::GlobalState* part = nullptr;
    for (uint32_t n = 0; n < count; ++n) {
      model::GlobalState* s = pool->createState();
      if (n % zonesPerPart == 0) {
        for (uint32_t p = 0; p < 6; ++p) s->setLocationIndex(p, rng() % 10);
        for (uint32_t v = 0; v < 4; ++v) s->getIntegers()[v] = static_cast<int32_t>(rng() % 5);
        part = s;
      } else {
        for (uint32_t p = 0; p < 6; ++p) s->setLocationIndex(p, part->getLocationIndex(p));
        for (uint32_t v = 0; v < 4; ++v) s->getIntegers()[v] = part->getIntegers()[v];
      }
      const Words zone = randomZone(rng, 8);
      std::copy(zone.begin(), zone.end(), s->getZone());
      states.push_back(s);
    }
  }
  ~StateFamily() {
    for (model::GlobalState* s : states) s->release();
    pool.reset();
  }

  base::Ref<model::ModelContext> context{new model::ModelContext};
  std::unique_ptr<model::StatePool> pool;
  std::vector<model::GlobalState*> states;
};

// Adding 10,000 states to a passed set, with 1, 10 or 100 zones per discrete part, uncompressed
// (0) and compressed (1). "bytes/state" is the set's memory per stored state.
void BM_stateSetAdd(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  const auto zonesPerPart = static_cast<uint32_t>(state.range(1));
  StateFamily family(10000, zonesPerPart, /*rngSeed=*/21);
  double bytesPerState = 0;
  double stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      storage::StorageStateSet set(compress);
      set.initialise();
      void const* key = nullptr;
      state.ResumeTiming();
      for (model::GlobalState* s : family.states) {
        benchmark::DoNotOptimize(set.add(*s, false, key, false));
      }
      state.PauseTiming();
      stored = set.size();
      bytesPerState = static_cast<double>(set.getMemoryBytes()) / stored;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * family.states.size());
  state.counters["bytes/state"] = bytesPerState;
  state.counters["stored"] = stored;
  state.SetLabel(compress ? "compact" : "DBM");
}
BENCHMARK(BM_stateSetAdd)->ArgsProduct({{0, 1}, {1, 10, 100}})->Unit(benchmark::kMillisecond);

// Memory per stored state for a large passed set: 10^5 and 10^6 states of distinct discrete
// parts, one zone each.
void BM_stateSetBytes(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  const auto count = static_cast<uint32_t>(state.range(1));
  StateFamily family(count, 1, /*rngSeed=*/22);
  double bytesPerState = 0;
  for (auto _ : state) {
    storage::StorageStateSet set(compress);
    set.initialise();
    void const* key = nullptr;
    for (model::GlobalState* s : family.states) set.add(*s, false, key, false);
    bytesPerState = static_cast<double>(set.getMemoryBytes()) / set.size();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes/state"] = bytesPerState;
  state.SetLabel(compress ? "compact" : "DBM");
}
BENCHMARK(BM_stateSetBytes)
    ->ArgsProduct({{0, 1}, {100000, 1000000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- Normalisation filters ---------------------------------------------------------------

// A ring of dim - 1 processes; process k owns clock c = k + 1 and alternates between A (invariant
// c <= 10) and B: A -> B needs c >= 2 and resets c, B -> A needs c >= 5 and, with diagonals, also
// c - d < 3 for the next process's clock d. Context, program and system live as long as the
// benchmark.
struct NormalisationModel {
  NormalisationModel(uint32_t dim, bool diagonals) {
    table = new model::VariableTable(context);
    program = new compiler::Program(table);
    const uint32_t n = dim - 1;
    std::vector<int32_t> ids;
    context->clocks.addClock("t(0)");
    for (uint32_t k = 1; k <= n; ++k) {
      const int32_t clock = context->clocks.addClock("x" + std::to_string(k));
      ids.push_back(table->addClock(nullptr, "x" + std::to_string(k), clock)->id);
    }
    system = new model::System(context, n, 2 * n);
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t c = static_cast<int32_t>(k + 1);
      const int32_t d = static_cast<int32_t>((k + 1) % n + 1);
      base::Ref<model::Process> process = new model::Process("P" + std::to_string(k), 2);
      process->index = static_cast<int32_t>(k);
      model::ControlState* a = system->addLocation(process->index, 0, "A", false, false);
      model::ControlState* b = system->addLocation(process->index, 1, "B", false, false);
      a->setInvariant(bound(c, 0, 10, false), "");
      process->setLocation(0, a);
      process->setLocation(1, b);
      process->initial = a;
      base::Ref<model::Edge> reset = new model::Edge(a, b, 0);
      reset->process = process->index;
      reset->setGuard({}, bound(0, c, -2, false), "");
      const int32_t entry = program->label();
      program->emit(1, compiler::OP_PUSH, ids[k]);
      program->emit(1, compiler::OP_PUSH, 0);
      program->emit(1, compiler::OP_ASSIGN);
      program->emit(1, compiler::OP_HALT);
      reset->setUpdate(new compiler::ProgramExpression(program, entry), "");
      process->addEdge(reset);
      base::Ref<model::Edge> back = new model::Edge(b, a, 1);
      back->process = process->index;
      verifier::TCTLExpressionRef guard = bound(0, c, -5, false);
      if (diagonals && c != d) guard = new verifier::AndExpr(guard, bound(c, d, 3, true));
      back->setGuard({}, guard, "");
      process->addEdge(back);
      system->setProcess(k, process);
    }
    system->prepareProcesses();
  }

  static verifier::TCTLExpressionRef bound(int32_t i, int32_t j, int32_t c, bool strict) {
    return new verifier::ClockExpr(new compiler::Constant(i), new compiler::Constant(j),
                                   new compiler::Constant(c), strict);
  }

  base::Ref<model::ModelContext> context{new model::ModelContext};
  base::Ref<model::VariableTable> table;
  base::Ref<compiler::Program> program;
  base::Ref<model::System> system;
};

// Counts the states a filter passes on and drops every one except the state the benchmark
// reuses.
class CountingSink : public pipeline::Sink<model::GlobalState> {
public:
  bool put(model::GlobalState* state) override {
    ++count;
    if (state != kept) state->release();
    return true;
  }
  model::GlobalState* kept = nullptr;
  int64_t count = 0;
};

// The zone reached by letting time pass from a point with integer clock values in [0, 20]: it
// lies on one side of every difference constraint with an integer bound, as the zones of a
// search mostly do.
Words delayedPoint(std::mt19937& rng, uint32_t dim) {
  Words d(size_t{dim} * dim);
  dbmMakeUnconstrained(d.data(), dim);
  for (uint32_t k = 1; k < dim; ++k)
    dbmAssignClock(d.data(), dim, k, static_cast<int32_t>(rng() % 21));
  dbmDelay(d.data(), dim);
  return d;
}

enum ZoneKind { RANDOM_ZONES, DELAYED_POINTS };

// One put of a state with random locations and a zone (64 of each, from a fixed seed) through
// filter F on the ring model; every iteration first restores the zone by a copy, O(dim^2),
// small next to the filters' work. "out/put" counts the states passed on per put: more than
// one when zones were split.
template <class F> void normalisationPut(benchmark::State& state, bool diagonals, ZoneKind kind) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  NormalisationModel m(dim, diagonals);
  F filter;
  CountingSink sink;
  filter.setProperty(verifier::KEY_SYSTEM, m.system.get());
  filter.connect(&sink);
  filter.initialise();
  const uint32_t n = 64;
  std::vector<Words> zones = randomZones(n, dim, /*rngSeed=*/31);
  std::mt19937 rng(32);
  if (kind == DELAYED_POINTS) {
    for (Words& z : zones) z = delayedPoint(rng, dim);
  }
  std::vector<std::vector<uint32_t>> locations(n);
  for (auto& l : locations)
    for (uint32_t p = 0; p < dim - 1; ++p) l.push_back(2 * p + rng() % 2);
  model::GlobalState* s = m.system->createState();
  sink.kept = s;
  uint32_t k = 0;
  for (auto _ : state) {
    const uint32_t pick = k++ & (n - 1);
    for (uint32_t p = 0; p < dim - 1; ++p) s->setLocationIndex(p, locations[pick][p]);
    std::copy(zones[pick].begin(), zones[pick].end(), s->getZone());
    benchmark::DoNotOptimize(filter.put(s));
  }
  s->release();
  state.SetItemsProcessed(state.iterations());
  state.counters["out/put"] =
      static_cast<double>(sink.count) / static_cast<double>(state.iterations());
}

// Arguments: dim, and the case: 0 no diagonal guards, random zones; 1 a diagonal guard per
// process, delayed points (nothing to split); 2 the same guards with random zones, which
// straddle many constraints and split into exponentially many states (dims up to 16 only).
void BM_normalisationFilter(benchmark::State& state) {
  const auto variant = state.range(1);
  normalisationPut<storage::NormalisationFilter>(state, variant != 0,
                                                 variant == 1 ? DELAYED_POINTS : RANDOM_ZONES);
}
BENCHMARK(BM_normalisationFilter)
    ->ArgsProduct({{4, 8, 16, 32}, {0, 1}})
    ->Args({4, 2})
    ->Args({8, 2})
    ->Args({16, 2});

void BM_localNormalisationFilter(benchmark::State& state) {
  normalisationPut<storage::LocalNormalisationFilter>(state, false, RANDOM_ZONES);
}
BENCHMARK(BM_localNormalisationFilter)->Arg(4)->Arg(8)->Arg(16)->Arg(32);

void BM_luLocalNormalisationFilter(benchmark::State& state) {
  normalisationPut<storage::LULocalNormalisationFilter>(state, false, RANDOM_ZONES);
}
BENCHMARK(BM_luLocalNormalisationFilter)->Arg(4)->Arg(8)->Arg(16)->Arg(32);

void BM_activeClockReductionFilter(benchmark::State& state) {
  normalisationPut<storage::ActiveClockReductionFilter>(state, false, RANDOM_ZONES);
}
BENCHMARK(BM_activeClockReductionFilter)->Arg(4)->Arg(8)->Arg(16)->Arg(32);

}  // namespace

BENCHMARK_MAIN();

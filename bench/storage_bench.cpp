// State storage: hash-consing of discrete vectors and zones, and the memory a stored item
// costs. Inputs come from fixed seeds and are built outside the timed loops. "bytes/item" is
// the allocator words handed out plus the bucket array, divided by the items stored.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "base/data_allocator.h"
#include "base/hash.h"
#include "dbm/dbm.h"
#include "model/state/clock_registry.h"
#include "model/state/state_pool.h"
#include "model/state/variable_registry.h"
#include "storage/abstract_zone_storage.h"
#include "storage/copy_int_storage.h"
#include "storage/storage_state_set.h"

namespace {

using Words = std::vector<int32_t>;

double usedBytes(base::DataAllocator& allocator) {
  return static_cast<double>(storage::allocatorBytesInUse(allocator));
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
  Words d(size_t{dim} * dim);
  dbmMakeUnconstrained(d.data(), dim);
  for (uint32_t k = 0; k < 2 * dim; ++k) {
    const uint32_t i = rng() % dim;
    const uint32_t j = (i + 1 + rng() % (dim - 1)) % dim;
    Words copy = d;
    const int32_t c = static_cast<int32_t>(rng() % 200) - 100;
    if (dbmTighten(copy.data(), dim, i, j, dbmBound(c, rng() % 2 == 0))) d = copy;
  }
  return d;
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
// of the distinct discrete parts. Registries and pool live as long as the benchmark.
struct StateFamily {
  StateFamily(uint32_t count, uint32_t zonesPerPart, uint32_t rngSeed) {
    model::clockRegistry().clear();
    model::integerRegistry().clear();
    model::metaRegistry().clear();
    for (const char* clock : {"t(0)", "a", "b", "c", "d", "e", "f", "g"}) {
      model::clockRegistry().addClock(clock);
    }
    for (const char* name : {"i", "j", "k", "l"}) model::integerRegistry().add(name, 0, 100, 0);
    std::mt19937 rng(rngSeed);
    pool = std::make_unique<model::StatePool>(nullptr, 6);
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
    model::clockRegistry().clear();
    model::integerRegistry().clear();
  }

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

}  // namespace

BENCHMARK_MAIN();

// State storage: hash-consing of discrete vectors and zones, and the memory a stored item
// costs. Inputs come from fixed seeds and are built outside the timed loops. "bytes/item" is
// the allocator words handed out plus the bucket array, divided by the items stored.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "base/data_allocator.h"
#include "base/hash.h"
#include "dbm/dbm.h"
#include "storage/abstract_zone_storage.h"
#include "storage/copy_int_storage.h"

namespace {

using Words = std::vector<int32_t>;

// Words handed out by an allocator that has not freed anything yet: the position of its next
// block.
double usedBytes(base::DataAllocator& allocator) {
  uint32_t* probe = allocator.allocate(1);
  const uint32_t handle = allocator.handleOf(probe);
  allocator.deallocate(probe, 1);
  const uint32_t pool = handle >> base::DataAllocator::OFFSET_BITS;
  const uint32_t offset = handle & (base::DataAllocator::POOL_WORDS - 1);
  return 4.0 * (double{1.0} * pool * base::DataAllocator::POOL_WORDS + offset);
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

}  // namespace
BENCHMARK_MAIN();

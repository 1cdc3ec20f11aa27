// The deadlock computation on clock difference diagrams: a state's zone minus the zones of its
// guards, reduced, then cut back into zones until nothing is left.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dbm/cdd/cdd.h"
#include "dbm/dbm.h"

namespace {

// A zone as a delayed state looks: lower bounds and differences, upper bounds only from an
// invariant on some clocks.
std::vector<int32_t> stateZone(std::mt19937& rng, uint32_t dim) {
  std::vector<int32_t> d(dim * dim);
  dbmMakeUnconstrained(d.data(), dim);
  std::uniform_int_distribution<int32_t> constant(0, 20);
  for (uint32_t k = 0; k < dim; ++k) {
    const uint32_t i = rng() % dim;
    const uint32_t j = rng() % dim;
    if (i == j) continue;
    std::vector<int32_t> saved = d;
    RawBound b = j == 0 ? dbmWeakBound(constant(rng) + 20) : dbmWeakBound(constant(rng) - 10);
    if (i == 0) b = dbmWeakBound(-constant(rng) / 4);
    if (!dbmTighten(d.data(), dim, i, j, b)) d = saved;
  }
  return d;
}

// A guard: one or two clocks each within an interval c <= x <= c + w.
std::vector<int32_t> guardZone(std::mt19937& rng, uint32_t dim) {
  std::vector<int32_t> d(dim * dim);
  for (;;) {
    dbmMakeUnconstrained(d.data(), dim);
    bool nonEmpty = true;
    const uint32_t count = 1 + rng() % 2;
    for (uint32_t k = 0; k < count && nonEmpty; ++k) {
      const uint32_t x = 1 + rng() % (dim - 1);
      const int32_t c = static_cast<int32_t>(rng() % 30);
      const int32_t w = 1 + static_cast<int32_t>(rng() % 10);
      nonEmpty = dbmTighten(d.data(), dim, 0, x, dbmWeakBound(-c)) &&
                 dbmTighten(d.data(), dim, x, 0, dbmWeakBound(c + w));
    }
    if (nonEmpty) return d;
  }
}

struct Instance {
  std::vector<int32_t> zone;
  std::vector<std::vector<int32_t>> guards;
};

void BM_cddDeadlockZones(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  const auto guardCount = static_cast<uint32_t>(state.range(1));
  CDDPackage testPackage;
  cddInit(testPackage, 64, 10000, 10000);
  cddAddClocks(testPackage, dim);
  // Many instances in turn, so that the operation cache does not answer everything.
  std::mt19937 rng(/*seed=*/11);
  std::vector<Instance> instances(256);
  for (Instance& in : instances) {
    in.zone = stateZone(rng, dim);
    for (uint32_t g = 0; g < guardCount; ++g) in.guards.push_back(guardZone(rng, dim));
  }
  std::vector<int32_t> out(dim * dim);
  size_t next = 0;
  int64_t zones = 0;
  for (auto _ : state) {
    const Instance& in = instances[next];
    next = (next + 1) % instances.size();
    CDDHandle acc(testPackage, cddFromDbm(testPackage, in.zone.data(), dim));
    for (const std::vector<int32_t>& g : in.guards) {
      acc = cddAnd(testPackage, acc, cddNot(cddFromDbm(testPackage, g.data(), dim)));
    }
    acc = cddReduce(testPackage, acc);
    while (acc.get() != cddFalse) {
      acc = cddExtractDbm(testPackage, acc, out.data(), dim);
      acc = cddReduce(testPackage, acc);
      ++zones;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["zones"] = benchmark::Counter(static_cast<double>(zones) / state.iterations());
  cddDone(testPackage);
}
BENCHMARK(BM_cddDeadlockZones)->ArgsProduct({{4, 8}, {1, 4, 16}});

}  // namespace

BENCHMARK_MAIN();

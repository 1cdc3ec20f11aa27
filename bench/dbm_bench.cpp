// Micro-benchmarks of the zone library at the dimensions models have (3 to 33 clocks with the
// reference clock). Inputs are built once from fixed seeds; benchmarks that change their input
// restore it by a copy each iteration, and BM_copyMatrix times that copy alone so that it can
// be subtracted.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dbm/dbm.h"
#include "dbm/extrapolation.h"
#include "dbm/tests/test_zone.h"
#include "dbm/zone_encoding.h"

namespace {

std::vector<int32_t> randomZone(uint32_t dim, uint32_t seed, int32_t maxConstant = 20) {
  std::mt19937 rng(seed);
  return TestZone::random(rng, dim, maxConstant).matrix();
}

// A bound strictly between the entry (i, j) and what the opposite entry allows, so that
// tightening by it changes the zone without emptying it; found by scanning from (1, 0).
struct Tightening {
  uint32_t i = 1, j = 0;
  RawBound b = DBM_INFINITY;
};

Tightening findTightening(const std::vector<int32_t>& d, uint32_t dim) {
  for (uint32_t i = 1; i < dim; ++i)
    for (uint32_t j = 0; j < dim; ++j) {
      if (i == j) continue;
      const int32_t dij = d[i * dim + j], low = 1 - d[j * dim + i];  // b must exceed low
      const int32_t high = dij == DBM_INFINITY ? low + 20 : dij;
      if (high - low >= 2) return {i, j, low + (high - low) / 2};
    }
  return {};
}

void BM_copyMatrix(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  const std::vector<int32_t> input = randomZone(dim, 1);
  std::vector<int32_t> d(input.size());
  for (auto _ : state) {
    d = input;
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_dbmTighten(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  const std::vector<int32_t> input = randomZone(dim, 2);
  const Tightening t = findTightening(input, dim);
  std::vector<int32_t> d(input.size());
  for (auto _ : state) {
    d = input;  // see BM_copyMatrix for the cost of the copy
    benchmark::DoNotOptimize(dbmTighten(d.data(), dim, t.i, t.j, t.b));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_dbmCanonicalise(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  std::vector<int32_t> input = randomZone(dim, 3);
  const Tightening t = findTightening(input, dim);
  input[t.i * dim + t.j] = t.b;  // one entry off, as after a guard
  std::vector<int32_t> d(input.size());
  for (auto _ : state) {
    d = input;  // the O(dim^2) copy is small next to the O(dim^3) closure
    benchmark::DoNotOptimize(dbmCanonicalise(d.data(), dim));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_dbmDelay(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  std::vector<int32_t> d = randomZone(dim, 4);
  for (auto _ : state) {
    dbmDelay(d.data(), dim);  // the same stores every time
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_dbmAssignClock(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  std::vector<int32_t> d = randomZone(dim, 5);
  for (auto _ : state) {
    dbmAssignClock(d.data(), dim, dim / 2, 0);  // the same work every time
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_dbmExtrapolateLUDiagonal(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  const std::vector<int32_t> input = randomZone(dim, 6);
  std::vector<int32_t> l(dim), u(dim);
  std::mt19937 rng(60);
  for (uint32_t k = 1; k < dim; ++k) {  // constants below the zone's bounds, so it changes
    l[k] = static_cast<int32_t>(rng() % 10);
    u[k] = static_cast<int32_t>(rng() % 10);
  }
  std::vector<int32_t> d(input.size());
  for (auto _ : state) {
    d = input;
    dbmExtrapolateLUDiagonal(d.data(), dim, l.data(), u.data());
    benchmark::DoNotOptimize(d.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_minimalConstraints(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  const std::vector<int32_t> d = randomZone(dim, 7);
  std::vector<uint32_t> bits(dbmBitMatrixWords(dim));
  for (auto _ : state) benchmark::DoNotOptimize(minimalConstraints(d.data(), dim, bits.data()));
  state.SetItemsProcessed(state.iterations());
}

uint32_t* allocateFromBuffer(uint32_t words, void* context) {
  auto* buffer = static_cast<std::vector<uint32_t>*>(context);
  if (buffer->size() < words) buffer->resize(words);
  return buffer->data();
}

void BM_encodeZone(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  const std::vector<int32_t> d = randomZone(dim, 8);
  std::vector<uint32_t> buffer(2 * dim * dim + 8);
  for (auto _ : state)
    benchmark::DoNotOptimize(encodeZone(d.data(), dim, true, true, allocateFromBuffer, &buffer, 0));
  state.SetItemsProcessed(state.iterations());
}

void BM_decodeZone(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  const std::vector<int32_t> d = randomZone(dim, 9);
  std::vector<uint32_t> encoding(2 * dim * dim + 8);
  encodeZone(d.data(), dim, true, true, allocateFromBuffer, &encoding, 0);
  std::vector<int32_t> target(d.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(decodeZone(target.data(), encoding.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// The relation a state set asks for most: the candidate is a subset of the stored zone, which
// the stored constraints alone prove.
void BM_encodedRelation(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  const std::vector<int32_t> stored = randomZone(dim, 10);
  std::vector<int32_t> candidate = stored;
  const Tightening t = findTightening(candidate, dim);
  dbmTighten(candidate.data(), dim, t.i, t.j, t.b);
  std::vector<uint32_t> encoding(2 * dim * dim + 8);
  encodeZone(stored.data(), dim, true, true, allocateFromBuffer, &encoding, 0);
  std::vector<int32_t> scratch(stored.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(
        encodedRelation(candidate.data(), dim, encoding.data(), scratch.data()));
  state.SetItemsProcessed(state.iterations());
}

// The same with equal zones, where the relation needs the decoded zone.
void BM_encodedRelationEqual(benchmark::State& state) {
  const auto dim = static_cast<uint32_t>(state.range(0));
  const std::vector<int32_t> stored = randomZone(dim, 11);
  std::vector<uint32_t> encoding(2 * dim * dim + 8);
  encodeZone(stored.data(), dim, true, true, allocateFromBuffer, &encoding, 0);
  std::vector<int32_t> scratch(stored.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(encodedRelation(stored.data(), dim, encoding.data(), scratch.data()));
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

#define ZK_DIMS ->Arg(4)->Arg(8)->Arg(16)->Arg(32)
BENCHMARK(BM_copyMatrix) ZK_DIMS;
BENCHMARK(BM_dbmTighten) ZK_DIMS;
BENCHMARK(BM_dbmCanonicalise) ZK_DIMS;
BENCHMARK(BM_dbmDelay) ZK_DIMS;
BENCHMARK(BM_dbmAssignClock) ZK_DIMS;
BENCHMARK(BM_dbmExtrapolateLUDiagonal) ZK_DIMS;
BENCHMARK(BM_minimalConstraints) ZK_DIMS;
BENCHMARK(BM_encodeZone) ZK_DIMS;
BENCHMARK(BM_decodeZone) ZK_DIMS;
BENCHMARK(BM_encodedRelation) ZK_DIMS;
BENCHMARK(BM_encodedRelationEqual) ZK_DIMS;
BENCHMARK_MAIN();

/*
 * Times two word hashes over several lengths, and DataAllocator against malloc and free on equal
 * request sizes. Inputs come from fixed seeds and are built before the timed loops, so runs see
 * the same data and setup is not measured.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/data_allocator.h"
#include "base/hash.h"

namespace {

// Each word is computed from the one before, wrapping modulo 2^32, so equal n and seed give equal
// words.
std::vector<uint32_t> randomWords(uint32_t n, uint32_t seed) {
  std::vector<uint32_t> words(n);
  for (uint32_t& w : words) {
    seed = seed * 1664525u + 1013904223u;
    w = seed;
  }
  return words;
}

void BM_hashWords(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const std::vector<uint32_t> words = randomWords(n, 7);
  for (auto _ : state) benchmark::DoNotOptimize(base::hashWords(words.data(), n, 0));
  state.SetBytesProcessed(int64_t(state.iterations()) * n * 4);
}
BENCHMARK(BM_hashWords)->Arg(8)->Arg(20)->Arg(50)->Arg(100)->Arg(200);

void BM_quickHashWords(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const std::vector<uint32_t> words = randomWords(n, 7);
  for (auto _ : state) benchmark::DoNotOptimize(base::quickHashWords(words.data(), n));
  state.SetBytesProcessed(int64_t(state.iterations()) * n * 4);
}
BENCHMARK(BM_quickHashWords)->Arg(8)->Arg(20)->Arg(50)->Arg(100)->Arg(200);

// Block sizes of stored states: a few header words plus a vector or an encoded zone. The same
// pattern of sizes is used by both allocators; each iteration allocates a batch and frees it
// in a scrambled order, so that both reuse freed blocks of the same size.
constexpr int BATCH = 1024;

std::vector<uint32_t> batchSizes(uint32_t maxWords) {
  std::vector<uint32_t> sizes = randomWords(BATCH, 11);
  // The remainder plus one lies in 1 to maxWords, so no request is empty: 17 with maxWords 8 gives
  // 2. maxWords must not be 0.
  for (uint32_t& s : sizes) s = 1 + s % maxWords;
  return sizes;
}

void BM_DataAllocator_allocateDeallocate(benchmark::State& state) {
  const std::vector<uint32_t> sizes = batchSizes(static_cast<uint32_t>(state.range(0)));
  std::vector<uint32_t*> blocks(BATCH);
  // Lives across iterations, so blocks freed in one batch can serve the next.
  base::DataAllocator allocator;
  for (auto _ : state) {
    for (int i = 0; i < BATCH; ++i) blocks[i] = allocator.allocate(sizes[i]);
    for (int i = 0; i < BATCH; ++i) {
      // 7 shares no factor with 1024, so j takes each index once: 0, 7, up to 1022, then 5, 12 and
      // so on. A BATCH divisible by 7 would free some blocks repeatedly and leak others.
      const int j = (i * 7) % BATCH;
      allocator.deallocate(blocks[j], sizes[j]);
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * BATCH);
}
BENCHMARK(BM_DataAllocator_allocateDeallocate)->Arg(8)->Arg(40)->Arg(300);

void BM_malloc_free(benchmark::State& state) {
  const std::vector<uint32_t> sizes = batchSizes(static_cast<uint32_t>(state.range(0)));
  std::vector<uint32_t*> blocks(BATCH);
  for (auto _ : state) {
    for (int i = 0; i < BATCH; ++i) {
      // malloc counts bytes where allocate counts words, hence the factor.
      blocks[i] = static_cast<uint32_t*>(std::malloc(sizes[i] * sizeof(uint32_t)));
    }
    for (int i = 0; i < BATCH; ++i) std::free(blocks[(i * 7) % BATCH]);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * BATCH);
}
BENCHMARK(BM_malloc_free)->Arg(8)->Arg(40)->Arg(300);

}  // namespace

BENCHMARK_MAIN();

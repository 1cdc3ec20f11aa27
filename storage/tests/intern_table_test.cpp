#include "storage/intern_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "base/data_allocator.h"
#include "base/hash.h"

namespace storage {
namespace {

using Words = std::vector<uint32_t>;

// Random vectors interned and released in random order against a map of live vectors and
// their use counts. Hashes keep only 4 low bits and the upper half, so chains are long and
// releases unlink from every place of a chain.
TEST(InternTable, AgreesWithCountedOracle) {
  std::mt19937 rng(13);
  std::vector<Words> vectors;
  for (int k = 0; k < 3000; ++k) {
    Words v(1 + rng() % 6);
    for (uint32_t& w : v) w = rng() % 50;
    vectors.push_back(v);
  }
  auto hashOf = [](const Words& v) {
    const uint32_t h = base::hashWords(v.data(), static_cast<uint32_t>(v.size()), 0);
    return (h & 0xffff0000) | (h & 15);
  };
  base::DataAllocator allocator;
  InternTable table(allocator);
  std::map<Words, std::pair<uint32_t, uint32_t>> live;  // handle, uses
  for (int round = 0; round < 20000; ++round) {
    const Words& v = vectors[rng() % vectors.size()];
    auto it = live.find(v);
    if (it != live.end() && rng() % 3 == 0) {
      table.release(it->second.first);
      if (--it->second.second == 0) live.erase(it);
      continue;
    }
    const uint32_t handle = table.intern(v.data(), static_cast<uint32_t>(v.size()), hashOf(v));
    if (it == live.end()) {
      live.emplace(v, std::make_pair(handle, 1u));
    } else {
      ASSERT_EQ(handle, it->second.first);
      ++it->second.second;
    }
    ASSERT_EQ(table.getUseCount(handle), live[v].second);
  }
  EXPECT_EQ(table.getEntryCount(), live.size());
  for (const auto& [v, counted] : live) {
    const uint32_t handle = counted.first;
    ASSERT_TRUE(table.equal(v.data(), static_cast<uint32_t>(v.size()), handle));
    ASSERT_EQ(Words(table.wordsOf(handle), table.wordsOf(handle) + table.sizeOf(handle)), v);
  }
  EXPECT_EQ(table.intern(nullptr, 0, 0), 0u);
  EXPECT_TRUE(table.equal(nullptr, 0, 0));
  table.release(0);
}

}  // namespace
}  // namespace storage

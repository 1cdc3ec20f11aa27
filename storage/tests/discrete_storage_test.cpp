/*
 * Checks two integer-vector storages, which turn a vector into a 32-bit handle and back, for exact
 * handle forms, deduplication, the empty vector and table growth. A caller passes a vector and its
 * hash to store, and can then read or compare it through the handle alone. The compressing storage
 * keeps small vectors inside the handle and puts the rest into table entries in the allocator,
 * which is why the form test decodes handles bit by bit. A seeded random run compares both
 * storages with ordinary maps.
 */
#include "storage/discrete_storage.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/data_allocator.h"
#include "base/hash.h"
#include "storage/compress_int_storage.h"
#include "storage/copy_int_storage.h"

namespace storage {
namespace {

using Vector = std::vector<int32_t>;

// Equal vectors have to arrive with equal hashes: the storages keep entries apart when the upper
// hash halves differ, even if the values agree.
uint32_t hashOf(const Vector& v) {
  return base::hashWords(reinterpret_cast<const uint32_t*>(v.data()),
                         static_cast<uint32_t>(v.size()), 0);
}

std::string show(const Vector& v) {
  std::string s = "{";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
  return s + "}";
}

Vector repeat(uint32_t n, int32_t value) { return Vector(n, value); }

// The form a compressed handle took: "zeros", "single", "packed2/4/8" or "entryN" with N the
// value width in bits of the table entry.
std::string formOf(uint32_t handle, const base::DataAllocator& allocator) {
  switch (handle & 3) {
  case 1: return "zeros";
  case 2: {
    const uint32_t b = (handle >> 2) & 3;
    // The count field starts at bit 4 and is 5 - b bits wide, so wider values leave fewer count
    // bits: b = 1 means 2-bit values with a 4-bit count, b = 3 means 8-bit values with a 2-bit
    // count. A zero in that field marks a single value.
    if (((handle >> 4) & ((1u << (5 - b)) - 1)) == 0) return "single";
    return "packed" + std::to_string(1u << b);
  }
  // The low three bits of an entry's first word are the base-2 logarithm of the value width, so 1
  // stands for 2 bits and 5 for 32 bits.
  case 0: return "entry" + std::to_string(1u << (wordsOf(allocator, (handle >> 2))[0] & 7));
  default: return "invalid";
  }
}

// The allocator comes first so that it is built before the storages that use it and destroyed
// after them.
struct Stores {
  base::DataAllocator allocator;
  CompressIntStorage compress{allocator, 0};
  CopyIntStorage copy{allocator, 0};
};

TEST(CompressIntStorage, ChoosesTheSmallestFormAndReadsBackExactly) {
  struct Case {
    Vector values;
    const char* form;
  };
  // Many cases come in pairs around a limit. A lone value stays in the handle from -2097152 to
  // 2097151, the range of 22 signed bits. Packing holds up to 12, 6 or 3 values of 2, 4 or 8 bits,
  // which is 24 bits each time. A run of 23 zeros needs no entry, one of 24 does.
  const Case cases[] = {
      {{0, 0, 0}, "zeros"},
      {repeat(23, 0), "zeros"},
      {repeat(24, 0), "entry2"},
      {{0}, "single"},
      {{-1}, "single"},
      {{2097151}, "single"},
      {{-2097152}, "single"},
      {{2097152}, "entry32"},
      {{-2097153}, "entry32"},
      {{-1, 0}, "packed2"},
      {{1, -2, 0, 1, -1, 1, 0, 0, 1, -2, -2, 1}, "packed2"},
      {repeat(13, 1), "entry2"},
      {{2, 0}, "packed4"},
      {{7, -8, 0, 3, -1, 5}, "packed4"},
      {repeat(7, 7), "entry4"},  // too many for fields in the handle
      {repeat(7, 8), "entry8"},
      {{5, 9}, "packed8"},
      {{127, -128, 8}, "packed8"},
      {{127, -128, 8, 0}, "entry8"},
      {{128, 0}, "entry16"},
      {{-129, 0}, "entry16"},
      {{32767, -32768}, "entry16"},
      {{32768, 0}, "entry32"},
      {{-32769, 1}, "entry32"},
      {{2147483647, -2147483647 - 1}, "entry32"},
      {repeat(24, -1), "entry2"},
      {repeat(2048, 3), "entry4"},  // count no longer fits the header
      {repeat(2047, -100), "entry8"},
  };
  Stores s;
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.values).substr(0, 60));
    const auto n = static_cast<uint32_t>(c.values.size());
    const uint32_t handle = s.compress.store(c.values.data(), n, hashOf(c.values));
    EXPECT_EQ(formOf(handle, s.allocator), c.form);
    Vector back(n + 1, 12345);
    EXPECT_EQ(s.compress.read(back.data(), handle), n);
    // Drops the spare slot, so that only the n values read back are compared.
    back.pop_back();
    EXPECT_EQ(back, c.values);
    EXPECT_TRUE(s.compress.equal(c.values.data(), n, handle));
    EXPECT_EQ(s.compress.store(c.values.data(), n, hashOf(c.values)), handle);

    Vector other = c.values;
    // Flipping the lowest bit of the last value leaves the length and all earlier values alone, so
    // a comparison has to reach the final element to notice.
    other.back() ^= 1;
    EXPECT_FALSE(s.compress.equal(other.data(), n, handle));
    // A prefix must not match either; for one-element cases this compares zero values with a
    // non-null handle.
    EXPECT_FALSE(s.compress.equal(c.values.data(), n - 1, handle));
  }
}

TEST(DiscreteStorage, EmptyVectorIsTheNullHandleAndEqualsNothingElse) {
  Stores s;
  // The casts give both list elements one pointer type, without which the loop's initializer list
  // could not be deduced.
  for (DiscreteStorage* storage :
       {static_cast<DiscreteStorage*>(&s.compress), static_cast<DiscreteStorage*>(&s.copy)}) {
    const Vector zero{0};
    EXPECT_EQ(storage->store(nullptr, 0, 0), 0u);
    EXPECT_TRUE(storage->equal(nullptr, 0, 0));
    EXPECT_FALSE(storage->equal(zero.data(), 1, 0));
    EXPECT_EQ(storage->read(nullptr, 0), 0u);
    const uint32_t handle = storage->store(zero.data(), 1, hashOf(zero));
    // Even {0} needs a nonzero handle, or it would be mistaken for the empty vector.
    EXPECT_NE(handle, 0u);
    EXPECT_FALSE(storage->equal(nullptr, 0, handle));
  }
}

TEST(DiscreteStorage, DifferentUpperHashHalvesMakeSeparateEntries) {
  Stores s;
  const Vector values{1000, 2000, 3000};
  for (DiscreteStorage* storage :
       {static_cast<DiscreteStorage*>(&s.compress), static_cast<DiscreteStorage*>(&s.copy)}) {
    // Both hashes have the lower half 7 and differ only in the upper one, 1 against 2. Three
    // values of this size do not fit into a compressed handle, so both storages have to use their
    // table.
    const uint32_t first = storage->store(values.data(), 3, 0x00010007);
    EXPECT_EQ(storage->store(values.data(), 3, 0x00010007), first);
    const uint32_t second = storage->store(values.data(), 3, 0x00020007);
    EXPECT_NE(second, first);
    EXPECT_TRUE(storage->equal(values.data(), 3, second));
  }
}

// Random vectors of mixed lengths and magnitudes against a map from vector to handle: equal
// vectors get equal handles, different vectors different ones, and every handle reads back.
// With load shift 2 the table grows after 16,384 entries, in the middle of the run.
TEST(DiscreteStorage, AgreesWithAnOracleAcrossTableGrowth) {
  std::mt19937 rng(17);
  std::vector<Vector> vectors;
  const int32_t magnitudes[] = {1, 2, 8, 128, 40000, 3000000};
  for (int k = 0; k < 40000; ++k) {
    Vector v(1 + rng() % 30);
    const int32_t limit = magnitudes[rng() % 6];
    // Draws from -limit to limit - 1: limit 2 gives -2..1, exactly the 2-bit range, while 40000
    // and 3000000 also reach past the 16-bit and the single-value ranges.
    for (int32_t& x : v) x = static_cast<int32_t>(rng() % (2 * limit)) - limit;
    vectors.push_back(v);
  }
  for (uint32_t kind : {DISCRETE_COPY_INT, DISCRETE_COMPRESS_INT}) {
    SCOPED_TRACE(discreteStorageName(kind));
    base::DataAllocator allocator;
    auto storage = createDiscreteStorage(allocator, 2, kind);
    auto* table = static_cast<CopyIntStorage*>(storage.get());
    std::map<Vector, uint32_t> oracle;
    std::map<uint32_t, Vector> byHandle;
    for (const Vector& v : vectors) {
      const uint32_t handle = storage->store(v.data(), static_cast<uint32_t>(v.size()), hashOf(v));
      // emplace keeps an existing pair, so for a repeated vector `it` still holds the first
      // handle, which the new one must equal. For a new vector, a failed insertion into byHandle
      // would mean that two different vectors share a handle.
      auto [it, isNew] = oracle.emplace(v, handle);
      ASSERT_EQ(it->second, handle) << show(v);
      if (isNew) {
        ASSERT_TRUE(byHandle.emplace(handle, v).second) << show(v);
      }
    }
    EXPECT_GT(table->getBucketCount(), 65536u);
    // Runs after the growth, so it also shows that old handles stay readable and that a lookup in
    // the enlarged table still finds the old entries.
    for (const auto& [v, handle] : oracle) {
      Vector back(v.size());
      ASSERT_EQ(storage->read(back.data(), handle), v.size());
      ASSERT_EQ(back, v);
      ASSERT_EQ(storage->store(v.data(), static_cast<uint32_t>(v.size()), hashOf(v)), handle);
    }
  }
}

TEST(CopyIntStorage, GrowsWhenTheEntriesOutnumberTheBuckets) {
  base::DataAllocator allocator;
  CopyIntStorage storage(allocator, 0);
  int32_t value = 0;
  // Shifting by 8 keeps the hashes distinct but leaves only 256 different lower halves, each
  // shared by 256 values that differ in the upper half.
  for (; value < 65536; ++value) storage.store(&value, 1, static_cast<uint32_t>(value) << 8);
  EXPECT_EQ(storage.getEntryCount(), 65536u);
  EXPECT_EQ(storage.getBucketCount(), 65536u);
  // The table may hold as many entries as buckets; it is the 65537th entry that doubles it.
  storage.store(&value, 1, 7);
  EXPECT_EQ(storage.getBucketCount(), 131072u);
  storage.clear();
  EXPECT_EQ(storage.getEntryCount(), 0u);
  int32_t first = 0;
  EXPECT_NE(storage.store(&first, 1, 0), 0u);
  EXPECT_EQ(storage.getEntryCount(), 1u);
}

TEST(DiscreteStorage, FactoryNamesItsKinds) {
  EXPECT_STREQ(discreteStorageName(0), "Copy integers");
  EXPECT_STREQ(discreteStorageName(1), "Compress integers");
  // Kinds outside the known ones, 7 here and 9 below, fall back to the copying storage.
  EXPECT_STREQ(discreteStorageName(7), "Copy integers");
  base::DataAllocator allocator;
  EXPECT_NE(dynamic_cast<CompressIntStorage*>(createDiscreteStorage(allocator, 0, 1).get()),
            nullptr);
  auto fallback = createDiscreteStorage(allocator, 0, 9);
  EXPECT_EQ(dynamic_cast<CompressIntStorage*>(fallback.get()), nullptr);
}

}  // namespace
}  // namespace storage

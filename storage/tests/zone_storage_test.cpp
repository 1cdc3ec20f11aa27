#include "storage/zone_storage.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "base/data_allocator.h"
#include "base/hash.h"
#include "dbm/tests/test_zone.h"
#include "property/property_keys.h"
#include "storage/abstract_zone_storage.h"

namespace storage {
namespace {

using Zone = std::vector<int32_t>;

Zone randomZone(std::mt19937& rng, uint32_t dim, int32_t maxConstant = 5) {
  return TestZone::random(rng, dim, maxConstant).matrix();
}

// Listed in the order of their enum values 0 to 4, which SettingsAndNames relies on when it
// indexes its array of texts by kind.
const uint32_t KINDS[] = {ZONE_SIMPLE_DBM, ZONE_DBM, ZONE_DBM_INT16, ZONE_MIN_DBM,
                          ZONE_MIN_DBM_INT16};

// Depends on the matrix words alone, so equal zones get equal hashes, as store requires of its
// caller.
uint32_t hashOf(const Zone& d) {
  return base::hashWords(reinterpret_cast<const uint32_t*>(d.data()),
                         static_cast<uint32_t>(d.size()), 0);
}

// Finds the smallest dim whose square reaches the number of matrix entries: 16 entries stop the
// loop at 4, and a single entry gives 1.
uint32_t dimOf(const Zone& d) {
  uint32_t dim = 0;
  while (dim * dim < d.size()) ++dim;
  return dim;
}

struct Fixture {
  explicit Fixture(uint32_t kind, uint8_t loadShift = 0)
      : storage(createZoneStorage(allocator, loadShift, kind)) {}
  // The downcast is unchecked, so a kind whose class does not derive from AbstractZoneStorage must
  // not be used with this fixture.
  AbstractZoneStorage& table() { return static_cast<AbstractZoneStorage&>(*storage); }
  uint32_t store(const Zone& d) { return storage->store(d.data(), dimOf(d), hashOf(d)); }

  // Declared before the storage, which takes a reference to it: members are built in this order
  // and destroyed in reverse, so the allocator outlives its user.
  base::DataAllocator allocator;
  std::unique_ptr<ZoneStorage> storage;
};

TEST(ZoneStorage, DimensionOneIsTheNullHandle) {
  for (uint32_t kind : KINDS) {
    SCOPED_TRACE(zoneStorageName(kind));
    Fixture f(kind);
    const Zone one{DBM_LE_ZERO};
    EXPECT_EQ(f.store(one), 0u);
    EXPECT_EQ(f.storage->relation(one.data(), 1, 0), RELATION_EQUAL);
    EXPECT_EQ(f.storage->dimension(0), 1u);
    // A start value that differs from the expected bound, so the check below fails if read leaves
    // the output untouched.
    int32_t out = 77;
    EXPECT_EQ(f.storage->read(&out, 0), 1u);
    EXPECT_EQ(out, DBM_LE_ZERO);
    f.storage->release(0);
    EXPECT_EQ(f.table().getEntryCount(), 0u);
  }
}

TEST(ZoneStorage, UseCountsShareFreeAndSaturate) {
  std::mt19937 rng(3);
  const Zone a = randomZone(rng, 4);
  const Zone b = randomZone(rng, 4, 9);
  // Equal zones would share one entry, and the entry counts below would then be wrong.
  ASSERT_NE(a, b);
  for (uint32_t kind : KINDS) {
    SCOPED_TRACE(zoneStorageName(kind));
    Fixture f(kind);
    const uint32_t handle = f.store(a);
    EXPECT_EQ(f.store(a), handle);
    EXPECT_EQ(f.table().getUseCount(handle), 2u);
    const uint32_t other = f.store(b);
    EXPECT_EQ(f.table().getEntryCount(), 2u);
    f.storage->release(handle);
    EXPECT_EQ(f.table().getEntryCount(), 2u);
    f.storage->release(handle);
    EXPECT_EQ(f.table().getEntryCount(), 1u);
    EXPECT_EQ(f.table().getUseCount(f.store(b)), 2u);
    f.storage->release(other);

    // Counting up to 0xffff makes the entry permanent.
    for (uint32_t k = 1; k < 0xffff + 10; ++k) f.store(b);
    // One use was left before the loop and 65544 more were added, yet the count stops at 65535.
    // The 65545 releases that follow would exhaust an ordinary count, but this entry has to stay
    // readable.
    EXPECT_EQ(f.table().getUseCount(other), 0xffffu);
    for (uint32_t k = 0; k < 0xffff + 10; ++k) f.storage->release(other);
    EXPECT_EQ(f.table().getEntryCount(), 1u);
    Zone back(16);
    EXPECT_EQ(f.storage->read(back.data(), other), 4u);
    EXPECT_EQ(back, b);
  }
}

TEST(ZoneStorage, SettingsAndNames) {
  const char* names[] = {"Simple DBM copy", "DBM copy without diagonal",
                         "DBM copy on int16 without diagonal", "DBM minimal graph reduction",
                         "DBM minimal graph reduction on int16"};
  for (uint32_t kind : KINDS) EXPECT_STREQ(zoneStorageName(kind), names[kind]);
  EXPECT_STREQ(zoneStorageName(5), "DBM copy without diagonal");

  Fixture f(ZONE_MIN_DBM);
  EXPECT_TRUE(f.storage->isExact());
  uint8_t no = 0;
  f.storage->setProperty(verifier::KEY_EXACT_RELATION, &no);
  EXPECT_FALSE(f.storage->isExact());
  // A null value leaves the setting as it was, here still false from the call before.
  f.storage->setProperty(verifier::KEY_EXACT_RELATION, nullptr);
  f.storage->setProperty("base:OTHER", &no);
  EXPECT_FALSE(f.storage->isExact());
}

// Random zones of several dimensions (one above the 13 clocks of the first scratch matrix)
// against a vector of the stored zones: equal zones share a handle, every handle reads back,
// and relation and hull agree with the zone library on the stored matrices. Storing with load
// shift 6 grows the table (and moves first entries of buckets) in the middle of the run.
TEST(ZoneStorage, AgreesWithTheZoneLibrary) {
  for (uint32_t kind : KINDS) {
    SCOPED_TRACE(zoneStorageName(kind));
    std::mt19937 rng(11);
    Fixture f(kind, 6);
    // Spans all dimensions, unlike the oracle: nothing is released in this test, so a new zone
    // must get a handle that no earlier zone has, whatever its dimension.
    std::map<uint32_t, Zone> byHandle;
    for (uint32_t dim : {2u, 3u, 5u, 17u}) {
      std::map<Zone, uint32_t> oracle;
      std::vector<std::pair<Zone, uint32_t>> stored;
      for (int k = 0; k < 700; ++k) {
        // Small constants in the low dimensions make repeated zones likely, which exercises the
        // sharing of handles; larger ones give more distinct entries.
        const Zone d = randomZone(rng, dim, dim > 3 ? 40 : 3);
        const uint32_t handle = f.store(d);
        ASSERT_NE(handle, 0u);
        const auto [it, isNew] = oracle.emplace(d, handle);
        ASSERT_EQ(it->second, handle);
        if (isNew) {
          ASSERT_TRUE(byHandle.emplace(handle, d).second);
        }
        stored.emplace_back(d, handle);
        ASSERT_EQ(f.storage->dimension(handle), dim);
      }
      for (int k = 0; k < 300; ++k) {
        const Zone& d = stored[rng() % stored.size()].first;
        const auto& [e, handle] = stored[rng() % stored.size()];
        Zone back(e.size());
        ASSERT_EQ(f.storage->read(back.data(), handle), dim);
        ASSERT_EQ(back, e);
        ASSERT_EQ(f.storage->relation(d.data(), dim, handle), dbmCompare(d.data(), e.data(), dim));
        Zone hull = d;
        Zone expected = d;
        f.storage->hull(hull.data(), dim, handle);
        dbmHullWith(expected.data(), e.data(), dim);
        ASSERT_EQ(hull, expected);
      }
    }
    EXPECT_GT(f.table().getBucketCount(), 65536u);
  }
}

// Entries forced into few buckets by scripted hashes, released in random order: every zone
// still stored stays findable, and a released zone is stored afresh. Load shift 8 makes the
// table grow while zones come and go, so releases also follow back references set by growth.
TEST(ZoneStorage, ReleaseUnlinksFromAnyPlaceOfAChain) {
  for (uint32_t kind : KINDS) {
    SCOPED_TRACE(zoneStorageName(kind));
    std::mt19937 rng(5);
    Fixture f(kind, 8);
    std::map<Zone, uint32_t> live;
    std::vector<Zone> zones;
    for (int k = 0; k < 400; ++k) zones.push_back(randomZone(rng, 4, 20));
    // Clears bits 2 to 15, so 0x1234567b becomes 0x12340003. The low half can take only four
    // values, while the high half still varies and can separate entries once the table has more
    // than 65536 buckets.
    auto scripted = [](const Zone& d) { return (hashOf(d) & 0xffff0000) | (hashOf(d) & 3); };
    for (int round = 0; round < 3000; ++round) {
      const Zone& d = zones[rng() % zones.size()];
      auto it = live.find(d);
      if (it != live.end() && rng() % 2 == 0) {
        f.storage->release(it->second);
        live.erase(it);
        continue;
      }
      // A live zone is never stored a second time here, so each entry has exactly one use and a
      // single release frees it.
      if (it != live.end()) continue;
      const uint32_t handle = f.storage->store(d.data(), 4, scripted(d));
      ASSERT_EQ(f.table().getUseCount(handle), 1u);
      live.emplace(d, handle);
    }
    EXPECT_EQ(f.table().getEntryCount(), live.size());
    EXPECT_GT(f.table().getBucketCount(), 65536u);
    for (const auto& [d, handle] : live) {
      // Getting the old handle with a second use shows that the entry was found in its chain; a
      // lost one would have been created anew with one use.
      ASSERT_EQ(f.storage->store(d.data(), 4, scripted(d)), handle);
      ASSERT_EQ(f.table().getUseCount(handle), 2u);
    }
  }
}

// A freed entry's words go to the next zone of the same size, under the same handle: that
// handle then reads and compares as the new zone, also where the storage keeps decoded
// matrices of the zones it met.
TEST(ZoneStorage, AFreedHandleNamesItsNewZone) {
  const TestZone first = TestZone::parse("x<=3, y<=4, x-y<=1", {"x", "y"});
  const TestZone second = TestZone::parse("x<=5, y<=2, y-x<=1", {"x", "y"});
  const Zone a = first.matrix(), b = second.matrix();
  for (uint32_t kind : KINDS) {
    SCOPED_TRACE(zoneStorageName(kind));
    Fixture f(kind);
    const uint32_t handle = f.store(a);
    Zone back(a.size());
    f.storage->read(back.data(), handle);
    EXPECT_EQ(f.storage->relation(b.data(), 3, handle), dbmCompare(b.data(), a.data(), 3));
    f.storage->release(handle);
    ASSERT_EQ(f.store(b), handle) << "the freed words are reused";
    f.storage->read(back.data(), handle);
    EXPECT_EQ(back, b);
    EXPECT_EQ(f.storage->relation(a.data(), 3, handle), dbmCompare(a.data(), b.data(), 3));
    EXPECT_EQ(f.storage->relation(b.data(), 3, handle), RELATION_EQUAL);
    EXPECT_EQ(f.store(a), f.store(a)) << "a stays distinct from b";
    EXPECT_NE(f.store(a), handle);
  }
}

TEST(ZoneStorage, ClearForgetsEveryEntry) {
  std::mt19937 rng(8);
  for (uint32_t kind : KINDS) {
    Fixture f(kind);
    const Zone d = randomZone(rng, 3);
    f.store(d);
    f.storage->clear();
    // Follows clear, because the table must have dropped its entries before their words are given
    // back for reuse.
    f.allocator.reset();
    EXPECT_EQ(f.table().getEntryCount(), 0u);
    EXPECT_EQ(f.table().getUseCount(f.store(d)), 1u);
  }
}

}  // namespace
}  // namespace storage

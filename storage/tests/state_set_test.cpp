#include "storage/abstract_state_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include "dbm/tests/test_zone.h"
#include "storage/abstract_zone_storage.h"
#include "storage/convex_hull_state_set.h"
#include "storage/shared_state_set.h"
#include "storage/storage_state_set.h"
#include "storage/tests/state_fixture.h"

namespace storage {
namespace {

using model::GlobalState;

class StateSetTest : public test::StateFixture {
protected:
  // Adds a state and returns the result bits; the key goes to lastKey when one is written.
  int32_t add(AbstractStateSet& set, GlobalState* s, bool wait = false, bool mark = false) {
    lastKey = nullptr;
    return set.add(*s, wait, lastKey, mark);
  }

  // The zones of the stored entries as (lower, upper) of x, in enumeration order.
  std::vector<std::pair<int32_t, int32_t>> stored(AbstractStateSet& set) {
    std::vector<std::pair<int32_t, int32_t>> zones;
    base::Ref<Enumerator<void const*>> walk(set.enumerate());
    void const* key = nullptr;
    GlobalState* target = blank();
    while (walk->next(key)) {
      set.readState(key, *target);
      const int32_t* d = target->getZone();
      const int32_t dim = static_cast<int32_t>(target->getDim());
      zones.emplace_back(-(d[1] >> 1), d[dim] >= DBM_INFINITY ? -1 : d[dim] >> 1);
    }
    return zones;
  }

  void const* lastKey = nullptr;
};

using Zones = std::vector<std::pair<int32_t, int32_t>>;

// The sets that keep exact zones, in each of their settings.
struct SetKind {
  const char* name;
  std::unique_ptr<AbstractStateSet> (*make)();
};
const SetKind SET_KINDS[] = {
    {"compressed storage set",
     [] { return std::unique_ptr<AbstractStateSet>(new StorageStateSet(true)); }},
    {"copying storage set",
     [] { return std::unique_ptr<AbstractStateSet>(new StorageStateSet(false)); }},
    {"compressed shared set",
     [] { return std::unique_ptr<AbstractStateSet>(new SharedStateSet(true)); }},
    {"copying shared set",
     [] { return std::unique_ptr<AbstractStateSet>(new SharedStateSet(false)); }},
};

// Each case adds two states of the same discrete part, the first without waiting, and checks
// the second add's result and the zones left in the set.
TEST_F(StateSetTest, InclusionBetweenTwoStatesOfOneDiscretePart) {
  struct Case {
    const char* name;
    int32_t lo1, hi1, cost1, lo2, hi2, cost2;
    int32_t result;
    Zones left;
  };
  const Case cases[] = {
      {"subset refused", 0, 4, 0, 1, 2, 0, 0, {{0, 4}}},
      {"equal refused", 1, 2, 0, 1, 2, 0, 0, {{1, 2}}},
      {"superset replaces", 1, 2, 0, 0, 4, 0, STATE_ACCEPTED, {{0, 4}}},
      {"incomparable both stored", 0, 2, 0, 1, 4, 0, STATE_ACCEPTED, {{1, 4}, {0, 2}}},
      {"equal with lower cost replaces", 1, 2, 5, 1, 2, 3, STATE_ACCEPTED, {{1, 2}}},
      {"equal with higher cost refused", 1, 2, 3, 1, 2, 5, 0, {{1, 2}}},
      {"subset with lower cost stored", 0, 4, 5, 1, 2, 3, STATE_ACCEPTED, {{1, 2}, {0, 4}}},
      {"superset with higher cost keeps both", 1, 2, 3, 0, 4, 5, STATE_ACCEPTED, {{0, 4}, {1, 2}}},
  };
  for (const SetKind& kind : SET_KINDS) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + kind.name);
      context->costFunction = test::depthCost;
      std::unique_ptr<AbstractStateSet> set = kind.make();
      set->initialise();
      EXPECT_EQ(add(*set, make(0, 1, c.lo1, c.hi1, c.cost1)), STATE_ACCEPTED);
      EXPECT_EQ(add(*set, make(0, 1, c.lo2, c.hi2, c.cost2)), c.result);
      EXPECT_EQ(stored(*set), c.left);
      EXPECT_EQ(set->size(), c.left.size());
      EXPECT_EQ(set->getLiveEntryCount(), c.left.size());
      if (auto* storageSet = dynamic_cast<StorageStateSet*>(set.get())) {
        // A removed entry gives its zone back: only the zones still used remain stored.
        const auto* zones = static_cast<const AbstractZoneStorage*>(storageSet->getZoneStorage());
        EXPECT_EQ(zones->getEntryCount(), c.left.size());
      }
      context->costFunction = nullptr;
    }
  }
}

TEST_F(StateSetTest, DifferentDiscretePartsNeverCompare) {
  StorageStateSet set;
  EXPECT_EQ(add(set, make(0, 1, 0, 4)), STATE_ACCEPTED);
  EXPECT_EQ(add(set, make(1, 1, 1, 2)), STATE_ACCEPTED);
  EXPECT_EQ(add(set, make(0, 2, 1, 2)), STATE_ACCEPTED);
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.covers(*make(0, 1, 2, 3)));
  EXPECT_FALSE(set.covers(*make(0, 1, 2, 5)));
  EXPECT_FALSE(set.covers(*make(2, 1, 2, 3)));
}

TEST_F(StateSetTest, ReadStateGivesBackTheWholeState) {
  std::vector<SetKind> kinds(std::begin(SET_KINDS), std::end(SET_KINDS));
  // The hull set once kept its search mark and trace id inside the state's copy, so a search
  // read back a mark of 0 and dropped every explored state from the passed list.
  kinds.push_back({"convex hull set",
                   [] { return std::unique_ptr<AbstractStateSet>(new ConvexHullStateSet()); }});
  for (const SetKind& kind : kinds) {
    for (int32_t mark : {0, 1}) {
      SCOPED_TRACE(std::string(kind.name) + ", search mark " + std::to_string(mark));
      std::unique_ptr<AbstractStateSet> set = kind.make();
      GlobalState* s = make(3, -7, 2, 9, 4);
      s->searchMark = mark;
      s->traceId = 12345;
      ASSERT_EQ(add(*set, s, true), STATE_ACCEPTED | STATE_PUSH_KEY);
      GlobalState* back = blank();
      set->readState(lastKey, *back);
      EXPECT_TRUE(back->equal(*s));
      EXPECT_EQ(back->getMetaVariables()[0], 4);
      EXPECT_EQ(back->searchMark, mark);
      EXPECT_EQ(back->traceId, 12345);
    }
  }
}

// Most searches store states without meta variables, trace ids or costs, in the short entries
// of the sets that keep states as parts; one set may hold both forms, and a mark outside the
// short form's range goes to the long one.
TEST(PartEntries, ShortAndLongEntriesReadBackWhatWasStored) {
  base::Ref<model::ModelContext> context{new model::ModelContext};
  context->clocks.addClock("t(0)");
  context->clocks.addClock("x");
  context->integers.add("i", -100, 100, 0);
  model::StatePool pool{*context, nullptr, 1};
  struct Case {
    int32_t value, mark, traceId;
  };
  const Case cases[] = {{1, 0, -1}, {2, 1, -1}, {3, 1, 7}, {4, -3, -1}, {5, 0, 0}};
  for (const SetKind& kind : SET_KINDS) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<AbstractStateSet> made = kind.make();
    AbstractStateSet& set = *made;
    std::vector<void const*> keys;
    std::vector<GlobalState*> states;
    for (const Case& c : cases) {
      GlobalState* s = pool.createState();
      states.push_back(s);
      s->setLocationIndex(0, 0);
      s->getIntegers()[0] = c.value;
      dbmMakeOrigin(s->getZone(), s->getDim());
      s->searchMark = c.mark;
      s->traceId = c.traceId;
      void const* key = nullptr;
      ASSERT_EQ(set.add(*s, true, key, false), STATE_ACCEPTED | STATE_PUSH_KEY);
      keys.push_back(key);
    }
    GlobalState* back = pool.createState();
    for (size_t k = 0; k < keys.size(); ++k) {
      SCOPED_TRACE("case " + std::to_string(k));
      set.readState(keys[k], *back);
      EXPECT_TRUE(back->equal(*states[k]));
      EXPECT_EQ(back->searchMark, cases[k].mark);
      EXPECT_EQ(back->traceId, cases[k].traceId);
      void const* again = nullptr;
      EXPECT_EQ(set.add(*states[k], false, again, false), 0);  // found, not stored twice
    }
    EXPECT_EQ(set.size(), keys.size());
    for (void const* key : keys) set.unlock(key);
    back->release();
    for (GlobalState* s : states) s->release();
  }
}

// Random states over many discrete parts against a map from discrete part to the list of
// stored intervals with the same rules: refused when a stored interval contains it, otherwise
// stored after every interval it contains is removed. Enough parts that the key table grows.
TEST_F(StateSetTest, AgreesWithAnOracleOfStoredIntervals) {
  using Interval = std::pair<int32_t, int32_t>;  // lo <= x <= hi, hi = 100 for no bound
  auto contains = [](const Interval& a, const Interval& b) {
    return a.first <= b.first && b.second <= a.second;
  };
  for (const SetKind& kind : SET_KINDS) {
    SCOPED_TRACE(kind.name);
    std::mt19937 rng(29);
    std::unique_ptr<AbstractStateSet> set = kind.make();
    std::map<std::pair<uint32_t, int32_t>, std::vector<Interval>> oracle;
    size_t stored = 0;
    for (int k = 0; k < 20000; ++k) {
      const uint32_t loc = rng() % 4;
      const int32_t value = static_cast<int32_t>(rng() % 3000);
      const int32_t lo = static_cast<int32_t>(rng() % 6);
      const int32_t hi = rng() % 5 == 0 ? 100 : lo + static_cast<int32_t>(rng() % 6);
      GlobalState* state = make(loc, value, lo, hi == 100 ? -1 : hi);
      std::vector<Interval>& intervals = oracle[{loc, value}];
      const Interval added{lo, hi};
      const bool covered = std::any_of(intervals.begin(), intervals.end(),
                                       [&](const Interval& i) { return contains(i, added); });
      ASSERT_EQ(set->covers(*state), covered) << loc << " " << value << " " << lo << " " << hi;
      ASSERT_EQ(add(*set, state), covered ? 0 : STATE_ACCEPTED);
      if (!covered) {
        stored -= intervals.size();
        std::erase_if(intervals, [&](const Interval& i) { return contains(added, i); });
        intervals.push_back(added);
        stored += intervals.size();
      }
      made.pop_back();
      state->release();
    }
    EXPECT_EQ(set->size(), stored);
    EXPECT_GT(set->getBucketCount(), 4096u);
  }
}

// The same rules on zones over two clocks, with the zone library's comparison as the oracle:
// incomparable zones of one discrete part live side by side, and the compact (minimal
// constraint) entries of the compressed sets must compare like the matrices they encode.
TEST_F(StateSetTest, AgreesWithTheZoneComparisonOnTwoClockZones) {
  using Zone = std::vector<int32_t>;
  auto includes = [](const Zone& a, const Zone& b) {
    return (dbmCompare(a.data(), b.data(), 3) & RELATION_SUPERSET) != 0;
  };
  for (const SetKind& kind : SET_KINDS) {
    SCOPED_TRACE(kind.name);
    std::mt19937 rng(41);
    std::unique_ptr<AbstractStateSet> set = kind.make();
    std::map<std::pair<uint32_t, int32_t>, std::vector<Zone>> oracle;
    for (int k = 0; k < 3000; ++k) {
      const uint32_t loc = rng() % 4;
      const int32_t value = static_cast<int32_t>(rng() % 50);
      const Zone zone = TestZone::random(rng, 3, 4).matrix();
      GlobalState* state = make(loc, value, 0, -1);
      std::copy(zone.begin(), zone.end(), state->getZone());
      std::vector<Zone>& zones = oracle[{loc, value}];
      const bool covered =
          std::any_of(zones.begin(), zones.end(), [&](const Zone& z) { return includes(z, zone); });
      ASSERT_EQ(set->covers(*state), covered) << k;
      ASSERT_EQ(add(*set, state), covered ? 0 : STATE_ACCEPTED) << k;
      if (!covered) {
        std::erase_if(zones, [&](const Zone& z) { return includes(zone, z); });
        zones.push_back(zone);
      }
      made.pop_back();
      state->release();
    }
    size_t stored = 0;
    for (const auto& entry : oracle) stored += entry.second.size();
    EXPECT_EQ(set->size(), stored);
    EXPECT_GT(stored, 2 * oracle.size());  // incomparable zones did meet
    // What the set holds, read back, is what the oracle holds.
    std::map<std::pair<uint32_t, int32_t>, std::vector<Zone>> held;
    base::Ref<Enumerator<void const*>> walk(set->enumerate());
    void const* key = nullptr;
    GlobalState* target = blank();
    while (walk->next(key)) {
      set->readState(key, *target);
      const int32_t* d = target->getZone();
      held[{target->getLocationIndex(0), target->getIntegers()[0]}].push_back(Zone(d, d + 9));
    }
    for (auto& [part, zones] : oracle) {
      std::sort(zones.begin(), zones.end());
      std::sort(held[part].begin(), held[part].end());
      EXPECT_EQ(held[part], zones) << part.first << " " << part.second;
    }
  }
}

// A waiting entry removed by a larger state hands its place in the waiting order over: no
// second push, the old key reads the new state, and unlocking the old key frees the chain.
TEST_F(StateSetTest, WaitingEntryIsTakenOverByTheStateThatCoversIt) {
  for (const SetKind& kind : SET_KINDS) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<AbstractStateSet> owned = kind.make();
    AbstractStateSet& set = *owned;
    ASSERT_EQ(add(set, make(0, 1, 1, 2), true), STATE_ACCEPTED | STATE_PUSH_KEY);
    void const* oldKey = lastKey;
    EXPECT_EQ(add(set, make(0, 1, 0, 4), true), STATE_ACCEPTED);
    EXPECT_EQ(lastKey, nullptr);
    EXPECT_TRUE(set.isStored(oldKey));
    GlobalState* back = blank();
    set.readState(oldKey, *back);
    EXPECT_EQ(back->getZone()[3], dbmWeakBound(4));  // x <= 4
    EXPECT_EQ(set.getLiveEntryCount(), 2u);

    // A third, still larger state takes over again: the key now forwards twice.
    EXPECT_EQ(add(set, make(0, 1, 0, -1), true), STATE_ACCEPTED);
    EXPECT_EQ(set.getLiveEntryCount(), 3u);
    set.readState(oldKey, *back);
    EXPECT_EQ(back->getZone()[3], DBM_INFINITY);

    set.unlock(oldKey);
    EXPECT_EQ(set.getLiveEntryCount(), 1u);
    EXPECT_EQ(set.size(), 1u);
    // The surviving entry, now unlocked, still covers that state.
    EXPECT_EQ(add(set, make(0, 1, 0, -1), true), 0);
  }
}

// Only the first waiting entry removed by one add is taken over; the others stay locked but
// unstored until their keys are unlocked.
TEST_F(StateSetTest, OnlyTheFirstRemovedWaitingEntryIsTakenOver) {
  StorageStateSet set;
  ASSERT_EQ(add(set, make(0, 1, 1, 2), true), STATE_ACCEPTED | STATE_PUSH_KEY);
  void const* first = lastKey;
  ASSERT_EQ(add(set, make(0, 1, 3, 4), true), STATE_ACCEPTED | STATE_PUSH_KEY);
  void const* second = lastKey;
  EXPECT_EQ(add(set, make(0, 1, 0, 5), true), STATE_ACCEPTED);
  EXPECT_NE(set.isStored(first), set.isStored(second));
  EXPECT_EQ(set.size(), 1u);
  set.unlock(first);
  set.unlock(second);
  EXPECT_EQ(set.getLiveEntryCount(), 1u);
}

// A set that puts every state in one chain and, for states with i = 99, scripts the compare:
// a waiting entry is removed as covered, any other entry covers the state.
class ScriptedCompareSet : public StorageStateSet {
protected:
  uint32_t hashState(const GlobalState&) override { return 7; }
  int32_t compareEntry(uint32_t* entry, GlobalState& state) override {
    if (state.getIntegers()[0] != 99) return StorageStateSet::compareEntry(entry, state);
    if (entry[2] & ENTRY_WAITING) {
      removeCovered(entry);
      return ENTRY_UNRELATED;
    }
    return ENTRY_COVERS;
  }
};

// A waiting entry removed by an add that then finds the state covered stays locked and
// unstored; the next add must not take over its key.
TEST_F(StateSetTest, PendingTakeoverEndsWithItsAdd) {
  ScriptedCompareSet set;
  ASSERT_EQ(add(set, make(0, 2, 0, 9)), STATE_ACCEPTED);
  ASSERT_EQ(add(set, make(0, 1, 1, 2), true), STATE_ACCEPTED | STATE_PUSH_KEY);
  void const* removed = lastKey;
  EXPECT_EQ(add(set, make(0, 99, 0, 4)), 0);
  EXPECT_FALSE(set.isStored(removed));
  EXPECT_EQ(add(set, make(0, 3, 0, 4), true), STATE_ACCEPTED | STATE_PUSH_KEY);
  EXPECT_FALSE(set.isStored(removed));
  set.unlock(removed);
  set.unlock(lastKey);
  EXPECT_EQ(set.getLiveEntryCount(), 2u);
}

TEST_F(StateSetTest, MarksPassToTheEntryThatReplacesAMarkedOne) {
  StorageStateSet set;
  ASSERT_EQ(add(set, make(0, 1, 1, 2), true, true), STATE_ACCEPTED | STATE_PUSH_KEY);
  void const* key = lastKey;
  EXPECT_TRUE(set.isMarked(key));
  EXPECT_EQ(add(set, make(0, 1, 0, 4)), STATE_ACCEPTED);
  EXPECT_TRUE(set.isMarked(key));
  EXPECT_EQ(add(set, make(1, 1, 0, 4)), STATE_ACCEPTED);
  EXPECT_EQ(add(set, make(1, 1, 0, 1), false, true), 0);  // covered, marks the coverer
  set.unlock(key);
}

TEST_F(StateSetTest, ClearKeepsWaitingAndMarkedEntries) {
  StorageStateSet set;
  add(set, make(0, 1, 0, 1), true);
  void const* waiting = lastKey;
  add(set, make(1, 1, 0, 1), false, true);
  add(set, make(2, 1, 0, 1));
  add(set, make(3, 1, 0, 1));
  set.clear();
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(set.getLiveEntryCount(), 2u);
  EXPECT_TRUE(set.isStored(waiting));
  EXPECT_EQ(add(set, make(2, 1, 0, 1)), STATE_ACCEPTED);
  EXPECT_EQ(add(set, make(1, 1, 0, 1)), 0);
  set.unlock(waiting);

  set.destroyAll();  // unlike clear, frees marked entries too
  EXPECT_EQ(set.size(), 0u);
  EXPECT_EQ(set.getLiveEntryCount(), 0u);
  EXPECT_EQ(add(set, make(1, 1, 0, 1)), STATE_ACCEPTED);
}

// A set that only ever stored plain entries is emptied in one go, memory and all; one that was
// asked to keep a waiting state is cleared entry by entry even after that state was unlocked,
// and frees what nothing keeps.
TEST_F(StateSetTest, ClearEmptiesASetOfPlainEntriesWhole) {
  StorageStateSet plain;
  add(plain, make(0, 1, 0, 2));
  plain.clear();
  const uint64_t emptyBytes = plain.getMemoryBytes();  // the storages' empty tables
  for (int32_t k = 0; k < 50; ++k) add(plain, make(k, k + 1, 0, k + 2));
  plain.clear();
  EXPECT_EQ(plain.size(), 0u);
  EXPECT_EQ(plain.getLiveEntryCount(), 0u);
  EXPECT_EQ(plain.getMemoryBytes(), emptyBytes);
  EXPECT_EQ(add(plain, make(3, 4, 0, 5)), STATE_ACCEPTED);
  EXPECT_EQ(stored(plain), (Zones{{0, 5}}));

  StorageStateSet once;
  add(once, make(0, 1, 0, 1), true);
  void const* waiting = lastKey;
  add(once, make(1, 1, 0, 1));
  once.clear();
  EXPECT_EQ(once.size(), 1u);
  once.unlock(waiting);
  add(once, make(2, 1, 0, 1));
  once.clear();
  EXPECT_EQ(once.size(), 0u);
  EXPECT_EQ(once.getLiveEntryCount(), 0u);
  EXPECT_EQ(add(once, make(0, 1, 0, 1)), STATE_ACCEPTED);
}

// Integers too large for a handle live in the discrete storage, which a clear that leaves no
// entry empties; a vector stored again afterwards, and one stored after it, read back as
// themselves.
TEST_F(StateSetTest, VectorsStoredAfterAClearReadBack) {
  StorageStateSet set;
  const int32_t a = 5000000, c = 6000000;
  add(set, make(0, a, 0, 1));
  set.clear();
  ASSERT_EQ(set.size(), 0u);
  add(set, make(0, a, 0, 1));
  add(set, make(1, c, 0, 1));
  std::vector<int32_t> values;
  base::Ref<Enumerator<void const*>> walk(set.enumerate());
  void const* key = nullptr;
  GlobalState* target = blank();
  while (walk->next(key)) {
    set.readState(key, *target);
    values.push_back(target->getIntegers()[0]);
  }
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<int32_t>{a, c}));
}

TEST_F(StateSetTest, RemoveFreesUnlessLocked) {
  StorageStateSet set;
  add(set, make(0, 1, 0, 1), true);
  void const* key = lastKey;
  set.remove(key);
  EXPECT_EQ(set.size(), 0u);
  EXPECT_FALSE(set.isStored(key));
  EXPECT_EQ(set.getLiveEntryCount(), 1u);
  set.unlock(key);
  EXPECT_EQ(set.getLiveEntryCount(), 0u);
  EXPECT_EQ(add(set, make(0, 1, 0, 1)), STATE_ACCEPTED);
}

TEST_F(StateSetTest, CompressionChangeStartsAfresh) {
  StorageStateSet set;
  add(set, make(0, 1, 0, 1));
  set.setCompress(false);
  EXPECT_EQ(set.size(), 0u);
  EXPECT_EQ(add(set, make(0, 1, 0, 1)), STATE_ACCEPTED);
  std::unique_ptr<StateSet<void const*>> copy(set.cloneEmpty());
  EXPECT_FALSE(static_cast<StorageStateSet&>(*copy).getCompress());
  EXPECT_EQ(copy->size(), 0u);
}

TEST_F(StateSetTest, ConvexHullKeepsOneWidenedEntryPerDiscretePart) {
  ConvexHullStateSet set;
  ASSERT_EQ(add(set, make(0, 1, 0, 1), true), STATE_ACCEPTED | STATE_PUSH_KEY);
  void const* key = lastKey;
  // Absorbed into the waiting entry: accepted, nothing new to push.
  GlobalState* apart = make(0, 1, 3, 4);
  EXPECT_EQ(add(set, apart, true), STATE_ACCEPTED);
  EXPECT_EQ(stored(set), (Zones{{0, 4}}));
  EXPECT_EQ(apart->getZone()[3], dbmWeakBound(4));  // the added state took the hull too
  EXPECT_EQ(apart->getZone()[1], dbmWeakBound(0));
  EXPECT_EQ(add(set, make(0, 1, 2, 3), true), 0);
  EXPECT_TRUE(set.covers(*make(0, 1, 1, 2)));
  GlobalState* wider = make(0, 1, 5, 6);
  EXPECT_FALSE(set.covers(*wider));
  EXPECT_EQ(wider->getZone()[1], dbmWeakBound(0));  // covers widens the asked state
  // Unlocked, a widened entry must be explored again: its key is pushed once more.
  set.unlock(key);
  EXPECT_EQ(add(set, make(0, 1, 0, 9), true), STATE_ACCEPTED | STATE_PUSH_KEY);
  EXPECT_EQ(stored(set), (Zones{{0, 9}}));
  set.unlock(lastKey);
}

// A set whose hash is the state's integer value, so that tests choose buckets.
class ScriptedHashSet : public StorageStateSet {
protected:
  uint32_t hashState(const GlobalState& state) override {
    return static_cast<uint32_t>(const_cast<GlobalState&>(state).getIntegers()[0]);
  }
};

// Enumeration walks buckets by the top hash bits and chains from the newest entry; growth
// splits a bucket by the next bit and reverses each chain; clear reverses the kept chains.
TEST_F(StateSetTest, EnumerationOrderFollowsBucketsChainsAndSplits) {
  ScriptedHashSet set;
  auto order = [&] {
    std::vector<int32_t> values;
    base::Ref<Enumerator<void const*>> walk(set.enumerate());
    void const* key = nullptr;
    GlobalState* target = blank();
    while (walk->next(key) && values.size() < 4) {
      set.readState(key, *target);
      values.push_back(target->getIntegers()[0]);
    }
    return values;
  };
  const int32_t a = 1, c = 2, d = 0x00080000, b = static_cast<int32_t>(0x80000000u);
  for (int32_t value : {a, c, d, b}) add(set, make(0, value, 0, 1), false, true);
  EXPECT_EQ(order(), (std::vector<int32_t>{d, c, a, b}));
  EXPECT_EQ(set.getBucketCount(), 4096u);

  // 4,093 more entries in buckets between those of d and b make 4,097 > 4,096.
  for (int32_t k = 0; k < 4093; ++k) add(set, make(0, 0x40000000 + (k << 17), 0, 1));
  EXPECT_EQ(set.getBucketCount(), 8192u);
  EXPECT_EQ(order(), (std::vector<int32_t>{a, c, d, 0x40000000}));

  set.clear();  // keeps the four marked entries, each chain reversed
  EXPECT_EQ(set.size(), 4u);
  EXPECT_EQ(order(), (std::vector<int32_t>{c, a, d, b}));
}

}  // namespace
}  // namespace storage

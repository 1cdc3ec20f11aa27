/*
 * Checks lists that combine a set of explored states with an order of waiting ones, and the
 * factory that builds them from settings. Tests put hand-built states in, take them back through
 * references, and compare the order, the waiting count and the stored count. A reference is read
 * first, then released with a flag that says whether to discard the state, and that release comes
 * before the next put. The exact list, which keeps states and refuses covered ones, is set against
 * the bit table list, which remembers explored states as bits. One test explores a whole small
 * system over several sets and both orders.
 */
#include "storage/simple_passed_waiting_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "base/errors.h"
#include "property/property_keys.h"
#include "storage/bit_state_hashing_passed_waiting_list.h"
#include "storage/bit_state_passed_list.h"
#include "storage/convex_hull_state_set.h"
#include "storage/list_factories.h"
#include "storage/shared_state_set.h"
#include "storage/storage_state_set.h"
#include "storage/tests/state_fixture.h"

namespace storage {
namespace {

using model::GlobalState;
using Simple = SimplePassedWaitingList<void const*>;
using BitState = BitStateHashingPassedWaitingList<void const*>;

class PassedWaitingListTest : public test::StateFixture {
protected:
  // Returns an initialised list, ready for put. The cast on one branch is needed because the two
  // order classes are unrelated pointer types to the conditional operator, which needs one side to
  // be the common base.
  std::unique_ptr<Simple> simple(bool depthFirst = false) {
    StateOrder<void const*>* order =
        depthFirst ? static_cast<StateOrder<void const*>*>(new StackOrder<void const*>())
                   : new QueueOrder<void const*>();
    auto list = std::make_unique<Simple>(new StorageStateSet(), order);
    list->initialise();
    return list;
  }

  std::unique_ptr<BitState> bitState(int32_t bits = 1024) {
    auto list = std::make_unique<BitState>(new SharedStateSet(), new QueueOrder<BitState::Item>());
    // The table size goes in before initialise. The property is passed by address, and that
    // address is of a parameter that ends with this call.
    list->setProperty(verifier::KEY_PASSEDSIZE, &bits);
    list->initialise();
    return list;
  }
};

TEST_F(PassedWaitingListTest, BreadthAndDepthFirstOrders) {
  for (bool depthFirst : {false, true}) {
    auto list = simple(depthFirst);
    for (int32_t value : {1, 2, 3}) EXPECT_TRUE(list->put(make(0, value, 0, 1)));
    EXPECT_EQ(list->size(), 3u);
    // Draining releases each state without discarding it, so the waiting count falls to 0 while
    // the 3 stored states remain.
    EXPECT_EQ(drain(*list),
              depthFirst ? std::vector<int32_t>({3, 2, 1}) : std::vector<int32_t>({1, 2, 3}));
    EXPECT_EQ(list->size(), 0u);
    EXPECT_EQ(list->storedCount(), 3u);
  }
}

TEST_F(PassedWaitingListTest, AcceptsAStateOnceAndRefusesCoveredOnes) {
  auto list = simple();
  EXPECT_TRUE(list->put(make(0, 1, 0, 4)));
  EXPECT_FALSE(list->put(make(0, 1, 0, 4)));
  // The interval [1, 2] lies inside the stored [0, 4] for the same location and integer, so it is
  // refused although no equal state was ever added.
  EXPECT_FALSE(list->put(make(0, 1, 1, 2)));
  EXPECT_EQ(list->size(), 1u);
  GlobalStateReference* reference = nullptr;
  EXPECT_TRUE(list->get(reference));
  reference->release(false);
  EXPECT_FALSE(list->get(reference));
  EXPECT_EQ(list->size(), 0u);
}

// A larger state takes over the place of the waiting state it covers: it comes out where the
// smaller one would have, and only once.
TEST_F(PassedWaitingListTest, LargerStateTakesTheWaitingPlaceOfTheOneItCovers) {
  auto list = simple();
  EXPECT_TRUE(list->put(make(0, 1, 1, 2)));
  EXPECT_TRUE(list->put(make(0, 2, 0, 1)));
  // [0, 4] covers the waiting [1, 2] of value 1. The put reports success, yet the waiting count
  // stays at 2 because no second place is made.
  EXPECT_TRUE(list->put(make(0, 1, 0, 4)));
  EXPECT_EQ(list->size(), 2u);
  GlobalStateReference* reference = nullptr;
  GlobalState* target = blank();
  ASSERT_TRUE(list->get(reference));
  reference->getState(*target);
  EXPECT_EQ(target->getIntegers()[0], 1);
  // The zone is a 3 by 3 matrix, so index 3 is row 1, column 0: the upper bound of x. A bound of 4
  // shows that the larger state was read, not the one first queued.
  EXPECT_EQ(target->getZone()[3], dbmWeakBound(4));
  reference->release(false);
  EXPECT_EQ(drain(*list), std::vector<int32_t>({2}));
}

// The search releases the state it expands before adding its successors; a successor that
// covers the expanded state is then stored and explored.
TEST_F(PassedWaitingListTest, SuccessorCoveringTheExpandedStateIsExplored) {
  for (bool depthFirst : {false, true}) {
    auto list = simple(depthFirst);
    ASSERT_TRUE(list->put(make(0, 1, 1, 2)));
    GlobalStateReference* reference = nullptr;
    ASSERT_TRUE(list->get(reference));
    reference->getState(*blank());
    reference->release(false);
    // The first state is no longer waiting here, so there is no place to take over and the larger
    // one must be queued anew. It still replaces the smaller one in the set, hence one stored
    // state at the end.
    EXPECT_TRUE(list->put(make(0, 1, 0, 4)));
    EXPECT_EQ(list->size(), 1u);
    GlobalState* target = blank();
    ASSERT_TRUE(list->get(reference));
    reference->getState(*target);
    reference->release(false);
    EXPECT_EQ(target->getZone()[3], dbmWeakBound(4));
    EXPECT_EQ(list->storedCount(), 1u);
  }
}

TEST_F(PassedWaitingListTest, AddingBeforeReleasingTheExpandedStateIsRefused) {
  auto list = simple();
  ASSERT_TRUE(list->put(make(0, 1, 1, 2)));
  GlobalStateReference* reference = nullptr;
  ASSERT_TRUE(list->get(reference));
  // Where debug checks are on, the put runs in a child process that dies, and this process still
  // holds its reference, to be released below. With NDEBUG defined, the macro simply runs the put
  // here.
  EXPECT_DEBUG_DEATH(list->put(make(0, 1, 0, 4)), "release the waiting reference");
  reference->release(false);
}

TEST_F(PassedWaitingListTest, DiscardedStateLeavesThePassedSet) {
  auto list = simple();
  ASSERT_TRUE(list->put(make(0, 1, 0, 1)));
  ASSERT_TRUE(list->put(make(0, 2, 0, 1)));
  GlobalStateReference* reference = nullptr;
  ASSERT_TRUE(list->get(reference));
  // The queue gives out value 1 first, so that is the state discarded and value 2 the one kept.
  // The last two puts tell them apart: 1 is accepted again, 2 is refused.
  reference->release(true);
  ASSERT_TRUE(list->get(reference));
  reference->release(false);
  EXPECT_EQ(list->storedCount(), 1u);
  EXPECT_TRUE(list->put(make(0, 1, 0, 1)));
  EXPECT_FALSE(list->put(make(0, 2, 0, 1)));
}

TEST_F(PassedWaitingListTest, ClearForgetsWaitingAndPassedStates) {
  auto list = simple();
  list->put(make(0, 1, 0, 1));
  list->put(make(0, 2, 0, 1));
  EXPECT_TRUE(list->addPassed(*make(0, 3, 0, 1)));
  EXPECT_FALSE(list->addPassed(*make(0, 3, 0, 1)));
  // Two waiting states and the one added straight to the passed set make 3; the repeated addPassed
  // adds nothing.
  EXPECT_EQ(list->storedCount(), 3u);
  list->clear();
  EXPECT_EQ(list->size(), 0u);
  EXPECT_EQ(list->storedCount(), 0u);
  EXPECT_TRUE(list->put(make(0, 1, 0, 1)));
}

TEST_F(PassedWaitingListTest, EnumerationWalksEveryStoredState) {
  auto list = simple();
  for (int32_t value : {1, 2, 3}) list->put(make(0, value, 0, 1));
  drain(*list);
  // The caller owns the walk, so it is held in a unique_ptr.
  std::unique_ptr<pipeline::Source<GlobalStateReference*>> walk(list->enumerate());
  GlobalStateReference* reference = nullptr;
  GlobalState* target = blank();
  std::vector<int32_t> values;
  while (walk->get(reference)) {
    reference->getState(*target);
    reference->release(true);  // does nothing
    values.push_back(target->getIntegers()[0]);
  }
  // The walk follows the layout of the set rather than the order of insertion, so the values are
  // sorted before comparing.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, std::vector<int32_t>({1, 2, 3}));
  EXPECT_EQ(list->storedCount(), 3u);
}

TEST_F(PassedWaitingListTest, StatisticsRegistration) {
  // Declared before the lists, so it is destroyed after them and still exists when a list
  // withdraws its counters.
  base::Ref<verifier::DefaultStatisticsCollector> collector(
      new verifier::DefaultStatisticsCollector());
  auto list = simple();
  list->setProperty(verifier::KEY_STATISTICS, collector.get());
  list->put(make(0, 1, 0, 1));
  list->put(make(0, 2, 0, 1));
  drain(*list);
  list->put(make(0, 3, 0, 1));
  ASSERT_EQ(collector->statistics.size(), 2u);
  // These references point into the collector, so they are used up before the second list
  // registers and changes its contents.
  const verifier::StatisticDescriptor& size = collector->statistics.front();
  const verifier::StatisticDescriptor& load = collector->statistics.back();
  EXPECT_EQ(size.id, 1);
  EXPECT_EQ(size.group, "Passed/Waiting set");
  EXPECT_EQ(size.name, "Size");
  EXPECT_EQ(load.name, "Load");
  EXPECT_EQ(load.unit, "states");
  EXPECT_EQ(load.firstFlag, 0);
  EXPECT_EQ(load.secondFlag, 1);
  EXPECT_EQ(load.option, 1);
  // Three states were stored and two of them drained, so Size reads 3 and Load, the waiting count,
  // reads 1. An id the list does not know throws.
  EXPECT_EQ(size.provider->statisticValue(1), 3);
  EXPECT_EQ(load.provider->statisticValue(2), 1);
  EXPECT_THROW(load.provider->statisticValue(3), base::Bug);

  auto hashing = bitState();
  hashing->setProperty(verifier::KEY_STATISTICS, collector.get());
  // The bit state list adds a single counter, Load, and answers to id 1 for it, where the exact
  // list uses 2.
  ASSERT_EQ(collector->statistics.size(), 3u);
  EXPECT_EQ(collector->statistics.back().name, "Load");
  hashing->put(make(0, 1, 0, 1));
  EXPECT_EQ(collector->statistics.back().provider->statisticValue(1), 1);
  EXPECT_THROW(collector->statistics.back().provider->statisticValue(2), base::Bug);
  hashing.reset();
  EXPECT_EQ(collector->statistics.size(), 2u);  // a destroyed list withdraws its counters
}

// The expectations need the states with values 1, 2 and 3 to fall on different bits. A change to
// the values, the hash or the table size can make two of them collide and fail the test.
TEST_F(PassedWaitingListTest, BitStateHashingSkipsStatesWhoseBitIsSet) {
  for (int32_t bits : {1024, 0}) {  // 0 bits falls back to the default table
    SCOPED_TRACE(bits);
    auto list = bitState(bits);
    EXPECT_TRUE(list->put(make(0, 1, 0, 1)));
    EXPECT_FALSE(list->put(make(0, 1, 0, 1)));  // still waiting in the set
    EXPECT_EQ(drain(*list), std::vector<int32_t>({1}));
    // Releasing the explored state removed it from the set and left just its bit behind.
    EXPECT_EQ(list->storedCount(), 0u);
    // Explored states live on only as bits: the state is accepted again but never handed out.
    EXPECT_TRUE(list->put(make(0, 1, 0, 1)));
    EXPECT_EQ(list->size(), 1u);
    // The bit is looked up when a state is taken, not when it is put: the state counted as
    // waiting, but get passes over it.
    EXPECT_EQ(drain(*list), std::vector<int32_t>());
    EXPECT_FALSE(list->addPassed(*make(0, 1, 0, 1)));
    EXPECT_TRUE(list->addPassed(*make(0, 2, 0, 1)));
    // Bits cannot be turned back into states, so there is nothing to walk.
    EXPECT_EQ(list->enumerate(), nullptr);

    // A discarded state sets no bit.
    EXPECT_TRUE(list->put(make(0, 3, 0, 1)));
    GlobalStateReference* reference = nullptr;
    ASSERT_TRUE(list->get(reference));
    reference->release(true);
    EXPECT_TRUE(list->put(make(0, 3, 0, 1)));
    // Getting 3 back proves its bit was clear; had the discard set it, this drain would be empty
    // like the one above.
    EXPECT_EQ(drain(*list), std::vector<int32_t>({3}));

    // Clearing wipes the bits too, so value 1, skipped earlier, is handed out again.
    list->clear();
    EXPECT_TRUE(list->put(make(0, 1, 0, 1)));
    EXPECT_EQ(drain(*list), std::vector<int32_t>({1}));
  }
}

TEST_F(PassedWaitingListTest, PassedListsRememberStates) {
  BitStatePassedList bits;
  EXPECT_EQ(bits.getTableBits(), 65536u);
  int32_t size = 4096;
  bits.setProperty(verifier::KEY_PASSEDSIZE, &size);
  EXPECT_EQ(bits.getTableBits(), 4096u);
  bits.initialise();
  SimplePassedList<void const*> exact(new StorageStateSet());
  exact.initialise();
  // The casts give both elements one type, without which the braced list has no deducible element
  // type.
  for (PassedList* list : {static_cast<PassedList*>(&bits), static_cast<PassedList*>(&exact)}) {
    EXPECT_TRUE(list->put(make(0, 1, 0, 4)));
    EXPECT_FALSE(list->put(make(0, 1, 0, 4)));
    EXPECT_TRUE(list->contains(*make(0, 1, 0, 4)));
    EXPECT_FALSE(list->contains(*make(0, 2, 0, 4)));
    list->clear();
    EXPECT_FALSE(list->contains(*make(0, 1, 0, 4)));
  }
  EXPECT_TRUE(exact.put(make(0, 1, 0, 4)));
  // [1, 2] lies inside the stored [0, 4]. The question is put to the exact list alone, since the
  // bit table is not expected to recognise covered states.
  EXPECT_TRUE(exact.contains(*make(0, 1, 1, 2)));  // covered, not only equal
}

// A small transition system over (location, i, lo <= x <= hi) explored through a list, the
// way the search does it (take, read, release, then add the successors), against a plain
// exploration that keeps every distinct state. Every state of the plain exploration must be
// covered by a state the list handed out, whatever the set and the order.
TEST_F(PassedWaitingListTest, ExplorationCoversEveryReachableState) {
  struct Abstract {
    int32_t loc, value, lo, hi;
    // Compares all four fields, so the set keeps two intervals of the same location and value
    // apart even when one contains the other.
    bool operator<(const Abstract& o) const {
      return std::tie(loc, value, lo, hi) < std::tie(o.loc, o.value, o.lo, o.hi);
    }
  };
  // From (0, 0, [2, 3]) the steps give (1, 0, [2, 5]), (1, 1, [1, 3]), (0, 0, [3, 3]) and (0, 0,
  // [2, 4]). Intervals stay non-empty and within 0 to 12, so exploration ends. The steps also
  // respect inclusion: what follows from a covered state is covered by the covering state or one
  // of its successors. Without that, a list could not drop covered states and still reach
  // everything, so new steps must keep it.
  auto successors = [](const Abstract& s) {
    return std::vector<Abstract>{
        {(s.loc + 1) % 6, s.value, s.lo, std::min(s.hi + 2, 12)},
        {(s.loc * 2 + 1) % 6, (s.value + 1) % 3, std::max(s.lo - 1, 0), s.hi},
        {s.loc, s.value, std::min(s.lo + 1, s.hi), s.hi},
        {s.loc, s.value, s.lo, std::min(s.hi + 1, 12)},  // covers its parent
    };
  };
  const Abstract initial{0, 0, 2, 3};
  std::set<Abstract> reachable{initial};
  for (std::vector<Abstract> frontier{initial}; !frontier.empty();) {
    std::vector<Abstract> next;
    for (const Abstract& s : frontier) {
      for (const Abstract& t : successors(s)) {
        // Just the states not seen before enter the next frontier, which is what makes the loop
        // stop.
        if (reachable.insert(t).second) next.push_back(t);
      }
    }
    frontier.swap(next);
  }

  using Make = std::function<StateSet<void const*>*()>;
  // Functions rather than objects, so that each run starts with an empty set of its own.
  const std::pair<const char*, Make> sets[] = {
      {"compressed storage", [] { return new StorageStateSet(true); }},
      {"copying storage", [] { return new StorageStateSet(false); }},
      {"shared", [] { return new SharedStateSet(); }},
      {"convex hull", [] { return new ConvexHullStateSet(); }},
  };
  for (const auto& [name, makeSet] : sets) {
    for (bool depthFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << name << (depthFirst ? " depth first" : " breadth first"));
      StateOrder<void const*>* order =
          depthFirst ? static_cast<StateOrder<void const*>*>(new StackOrder<void const*>())
                     : new QueueOrder<void const*>();
      Simple list(makeSet(), order);
      list.initialise();
      list.put(make(initial.loc, initial.value, initial.lo, initial.hi));
      std::vector<Abstract> explored;
      GlobalStateReference* reference = nullptr;
      GlobalState* target = blank();
      while (list.get(reference)) {
        reference->getState(*target);
        // The state is copied out before the release, which may let the entry go. The release
        // precedes the puts below because the last successor covers its parent.
        reference->release(false);
        const int32_t* d = target->getZone();
        // Index 1 bounds -x and index 3 bounds x. The shift drops the low bit and leaves the
        // constant, so lo = 2 is stored as a bound of -2 and negated back to 2.
        const Abstract s{static_cast<int32_t>(target->getLocationIndex(0)),
                         target->getIntegers()[0], -(d[1] >> 1), d[3] >> 1};
        explored.push_back(s);
        for (const Abstract& t : successors(s)) list.put(make(t.loc, t.value, t.lo, t.hi));
      }
      // The check runs one way only. The convex hull set merges intervals and may hand out values
      // of x that the plain exploration never reaches, so explored states are not required to be
      // reachable.
      for (const Abstract& r : reachable) {
        const bool covered = std::any_of(explored.begin(), explored.end(), [&](const Abstract& e) {
          return e.loc == r.loc && e.value == r.value && e.lo <= r.lo && r.hi <= e.hi;
        });
        EXPECT_TRUE(covered) << r.loc << " " << r.value << " [" << r.lo << ", " << r.hi << "]";
      }
    }
  }
}

using ListFactoryTest = PassedWaitingListTest;

// A factory for the representation and the order.
ListFactory factoryFor(int32_t representation, int32_t order) {
  StorageSettings settings;
  // The casts accept arbitrary numbers, which lets a test below pass settings the factory must
  // refuse.
  settings.representation = static_cast<verifier::Representation>(representation);
  settings.order = static_cast<verifier::SearchOrder>(order);
  return ListFactory(settings);
}

TEST_F(ListFactoryTest, BuildsTheListOfTheSettings) {
  struct Case {
    int32_t representation, order;
    bool bitState, convexHull, compress, depthFirst;
  };
  // Representations 0 and 1 differ in compression, 2 selects the bit state lists and 3 the convex
  // hull set. Orders 1 and 2 both come out depth first.
  const Case cases[] = {
      {0, 0, false, false, false, false}, {1, 0, false, false, true, false},
      {1, 1, false, false, true, true},   {1, 2, false, false, true, true},
      {2, 0, true, false, true, false},   {2, 1, true, false, true, true},
      {3, 0, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.representation << "/" << c.order);
    const ListFactory factory = factoryFor(c.representation, c.order);
    std::unique_ptr<PassedWaitingList> list(factory.createPassedWaitingList());
    int32_t bits = 1 << 16;
    // Set on whichever list was built, so a list without a bit table has to accept this property
    // as well.
    list->setProperty(verifier::KEY_PASSEDSIZE, &bits);
    list->initialise();
    EXPECT_EQ(dynamic_cast<BitState*>(list.get()) != nullptr, c.bitState);
    if (auto* simpleList = dynamic_cast<Simple*>(list.get())) {
      EXPECT_EQ(dynamic_cast<ConvexHullStateSet*>(simpleList->getSet()) != nullptr, c.convexHull);
      // The compress column is compared just for a simple list over a storage set; in other rows
      // it has no effect.
      if (auto* set = dynamic_cast<StorageStateSet*>(simpleList->getSet())) {
        EXPECT_EQ(set->getCompress(), c.compress);
      }
    }
    // The order object is not inspected but seen by its effect: 1 then 2 comes back as 2, 1 when
    // depth first.
    for (int32_t value : {1, 2}) list->put(make(0, value, 0, 1));
    EXPECT_EQ(drain(*list),
              c.depthFirst ? std::vector<int32_t>({2, 1}) : std::vector<int32_t>({1, 2}));

    std::unique_ptr<PassedList> passed(factory.createPassedList());
    EXPECT_EQ(dynamic_cast<BitStatePassedList*>(passed.get()) != nullptr, c.bitState);
  }
}

TEST_F(ListFactoryTest, RefusesUnknownSettings) {
  struct Case {
    int32_t representation, order;
    const char* message;
  };
  const Case cases[] = {
      {4, 0, "Representation not supported"},  {17, 0, "Representation not supported"},
      {-1, 0, "Representation not supported"}, {1, 3, "Order not supported"},
      {1, -1, "Order not supported"},
  };
  for (const Case& c : cases) {
    try {
      // The delete matters only if a list is built after all; normally the call throws first and
      // the failure line is not reached.
      delete factoryFor(c.representation, c.order).createPassedWaitingList();
      ADD_FAILURE() << "accepted " << c.representation << "/" << c.order;
    } catch (const base::Bug& bug) {
      // Caught by hand rather than with EXPECT_THROW, because the message tells which of the two
      // settings was refused.
      EXPECT_STREQ(bug.what(), c.message);
    }
  }
  // Order 0 is a valid one, so the throw can come only from the representation.
  for (int32_t representation : {4, -1}) {
    EXPECT_THROW(delete factoryFor(representation, 0).createPassedList(), base::Bug);
  }
}

}  // namespace
}  // namespace storage

#pragma once
// The state set machinery shared by every way of keeping a state: the key table, inclusion in
// both directions, locking and forwarding of waiting entries, and enumeration.
//
// An entry is a block of the set's allocator whose key is its address:
//   word 0  link: the next entry of its bucket chain (WordRef, 0 ends it), or, once the entry
//           is forwarded, the entry that took its place in the waiting order
//   word 1  the discrete hash of the state (locations, then integers)
//   word 2  flags: ENTRY_WAITING, ENTRY_FORWARDED, ENTRY_STORED, ENTRY_MARKED
//   then    the subclass's data
// The key table has 2^bits buckets indexed by the top bits of the hash; entries are pushed at
// the front of their chain, and when the entries outnumber the buckets the table doubles,
// old bucket k splitting into 2k and 2k + 1 by the next hash bit. Enumeration walks buckets in
// index order and chains from the front, so this order is observable and fixed.
//
// A set is created by a list factory (or directly) and owned by its list; destroying it frees
// every entry at once together with its allocators.
//
// Waiting protocol: a waiting entry removed because a new state covers it becomes
// pendingWaiting, and the new entry of the same add takes over its place in the waiting order
// (the old key forwards to it). Callers must therefore release the key of a state being expanded
// before they add its successors: otherwise a successor covering that state would take over a
// key that has already left the order, and would never be explored.

#include <vector>

#include "base/data_allocator.h"
#include "base/memory_budget.h"
#include "dbm/dbm.h"
#include "storage/state_set.h"
#include "storage/word_ref.h"

namespace storage {

enum EntryFlag : uint32_t {
  ENTRY_WAITING = 1,
  ENTRY_FORWARDED = 2,
  ENTRY_STORED = 4,
  ENTRY_MARKED = 8,
};

// The cost of a state under its model's state cost function, 0 when none is set.
int32_t stateCost(model::GlobalState& state);

class AbstractStateSet : public StateSet<void const*> {
public:
  static constexpr uint32_t LINK_WORD = 0;
  static constexpr uint32_t HASH_WORD = 1;
  static constexpr uint32_t FLAGS_WORD = 2;
  static constexpr uint32_t HEADER_WORDS = 3;
  static constexpr uint32_t INITIAL_BITS = 12;

  AbstractStateSet();
  ~AbstractStateSet() override;

  int32_t add(model::GlobalState& state, bool wait, void const*& key, bool mark) override;
  bool covers(model::GlobalState& state) override;
  // The given hash must be discreteHash(state); the key table then uses it as it stands.
  int32_t addHashed(model::GlobalState& state, uint32_t hash, bool wait, void const*& key,
                    bool mark) override;
  bool coversHashed(model::GlobalState& state, uint32_t hash) override;
  void remove(void const* key) override;
  void readState(void const* key, model::GlobalState& target) override;
  void unlock(void const* key) override;
  bool isStored(void const* key) override;
  bool isMarked(void const* key) override;
  void clear() override;
  Enumerator<void const*>* enumerate() override;
  uint32_t size() override { return storedCount; }

  // Frees every entry of the table (the set is empty afterwards; locked entries outside the
  // table are left alone).
  virtual void destroyAll();

  // The discrete hash of a state: the word hash of its location vector with initial value 0,
  // continued over its integer values.
  static uint32_t discreteHash(const model::GlobalState& state);

  uint32_t getBucketCount() const { return static_cast<uint32_t>(buckets.size()); }
  // Entries alive: stored ones plus locked ones that left the table.
  uint32_t getLiveEntryCount() const { return liveEntries; }

  class SetEnumerator : public Enumerator<void const*> {
  public:
    explicit SetEnumerator(AbstractStateSet& set) : set(set) {}
    bool next(void const*& key) override;

  private:
    AbstractStateSet& set;
    uint32_t bucket = 0;
    WordRef entry = 0;
  };

protected:
  // The hash that places a state in the key table: discreteHash. Tests script it.
  virtual uint32_t hashState(const model::GlobalState& state) { return discreteHash(state); }

  // Compare results.
  static constexpr int32_t ENTRY_ABSORBED = 0;   // the entry now includes the state
  static constexpr int32_t ENTRY_COVERS = 1;     // the entry covers the state
  static constexpr int32_t ENTRY_UNRELATED = 2;  // go on (the entry may have been removed)

  // A new entry (HEADER_WORDS words reserved in front) holding the state; returns its ref.
  virtual WordRef createEntry(model::GlobalState& state) = 0;
  // Returns the entry's words and whatever it holds.
  virtual void freeEntry(uint32_t* entry) = 0;
  // ENTRY_ABSORBED, ENTRY_COVERS or ENTRY_UNRELATED; may remove the entry with removeCovered.
  virtual int32_t compareEntry(uint32_t* entry, model::GlobalState& state) = 0;
  // Whether the entry covers the state (may widen the state's zone).
  virtual bool entryCovers(uint32_t* entry, model::GlobalState& state) = 0;
  // Writes an entry's state into target.
  virtual void readEntry(const uint32_t* entry, model::GlobalState& target) = 0;

  // compareEntry and entryCovers for sets that keep a cost per entry, given the relation of the
  // state's zone to the entry's (RELATION_SUBSET: the state's zone is contained): the entry
  // covers the state when its zone contains the state's and its cost is not higher; the state
  // removes the entry when the state's zone contains the entry's and its cost is not higher.
  int32_t compareWithCost(uint32_t* entry, Relation relation, int32_t entryCost, int32_t cost);
  static bool coversWithCost(Relation relation, int32_t entryCost, int32_t cost) {
    return (relation == RELATION_SUBSET || relation == RELATION_EQUAL) && cost >= entryCost;
  }

  // Takes an entry that the state being added covers out of the table, passing its mark on to
  // the new entry; frees it unless it is locked, and makes the first locked one of an add
  // pendingWaiting.
  void removeCovered(uint32_t* entry);

  uint32_t* wordsOfEntry(WordRef ref) const { return wordsOf(allocator, ref); }

  // Whether any entry exists at all, stored or only locked.
  bool hasEntries() const { return liveEntries != 0; }
  // Forgets every entry without freeing them one by one, for subclasses that then reset the
  // memory the entries live in.
  void forgetAll();
  // True when every entry is a plain stored one: since the set was last empty no add asked to
  // wait or to mark, so a clear would free every entry and keep none.
  bool holdsOnlyPlainEntries() const { return !keptEntries && liveEntries == storedCount; }

  base::DataAllocator allocator;  // entries (and, in subclasses, what they share)

private:
  uint32_t bucketOf(uint32_t hash) const { return hash >> (32 - bits); }
  void insert(uint32_t* entry, WordRef ref);
  void unlinkFromTable(uint32_t* entry);
  void grow();
  void release(uint32_t* entry);
  uint32_t* follow(void const* key) const;

  std::vector<WordRef, base::BudgetAllocator<WordRef>> buckets;  // charged to the budget
  uint32_t bits = INITIAL_BITS;
  uint32_t storedCount = 0;
  uint32_t liveEntries = 0;  // created and not yet freed, stored or not
  uint32_t* pendingWaiting = nullptr;
  bool markRequest = false;
  bool keptEntries = false;  // some add since the set was last empty asked to wait or to mark
};

}  // namespace storage

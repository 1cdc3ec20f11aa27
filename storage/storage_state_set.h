#pragma once
// A state set whose entries keep their state as handles into shared storages: one discrete
// storage for the location, integer and meta vectors and one zone storage, so that every
// distinct vector and zone is kept once however many states use it. Entry data after the
// header: location handle, integer handle, zone handle, searchMark; a state with meta
// variables, a trace id or a cost adds meta handle, traceId, cost and its whole searchMark.
// With compression (the default) the storages are the packing ones ("Compress
// integers", "DBM minimal graph reduction on int16"), otherwise the copying ones ("Copy
// integers", "DBM copy on int16 without diagonal").
//
// The set owns two allocators: its entries and zones share the one of AbstractStateSet, the
// discrete vectors have their own (compressed discrete handles address 4 GiB of it).

#include <memory>
#include <vector>

#include "storage/abstract_state_set.h"
#include "storage/discrete_storage.h"
#include "storage/zone_storage.h"

namespace storage {

class StorageStateSet : public AbstractStateSet {
public:
  explicit StorageStateSet(bool compress = true);
  ~StorageStateSet() override;

  void initialise() override;
  void clear() override;
  // "old-marlin:REDUCE" (pointer to bool) sets compression.
  void setProperty(const char* key, void* value) override;
  StateSet* cloneEmpty() override;

  // Changing compression drops every entry and both storages, which the next initialise (or
  // add) creates again with the matching kinds. Meant for configuration before use: no key of
  // the set may be held when it changes.
  void setCompress(bool on);
  bool getCompress() const { return compress; }
  // Memory held for the stored states: pool words handed out and the three bucket arrays.
  uint64_t getMemoryBytes();
  // The zone storage, once created.
  const ZoneStorage* getZoneStorage() const { return zones.get(); }

protected:
  WordRef createEntry(model::GlobalState& state) override;
  void freeEntry(uint32_t* entry) override;
  int32_t compareEntry(uint32_t* entry, model::GlobalState& state) override;
  bool entryCovers(uint32_t* entry, model::GlobalState& state) override;
  void readEntry(const uint32_t* entry, model::GlobalState& target) override;

private:
  void createStorages();
  bool discreteEqual(const uint32_t* entry, model::GlobalState& state) const;
  // The relation of the state's zone to the entry's; tellEqual as for ZoneStorage::relation.
  Relation zoneRelation(const uint32_t* entry, model::GlobalState& state, bool tellEqual);

  // The integer vector last stored or read, with its handle: the successors of one state mostly
  // keep its integers, and then need neither a hash nor a look into the discrete storage.
  // Forgotten with the storages.
  struct RecentVector {
    void remember(const int32_t* given, uint32_t n, uint32_t givenHandle) {
      values.assign(given, given + n);
      handle = givenHandle;
      valid = true;
    }
    std::vector<int32_t> values;
    uint32_t handle = 0;
    bool valid = false;
  };
  uint32_t storeIntegers(const int32_t* values, uint32_t n);

  bool compress;
  RecentVector recentIntegers;
  base::DataAllocator discreteAllocator;
  std::unique_ptr<DiscreteStorage> discrete;
  std::unique_ptr<ZoneStorage> zones;
};

}  // namespace storage

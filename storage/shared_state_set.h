#pragma once
// A state set whose entries keep their state as references to interned parts: the location,
// integer and meta vectors and the encoded zone each live once in a counted intern table, and
// go when the last entry using them is freed. This suits sets whose entries come and go, such
// as the waiting states of bit-state hashing. Entry data after the header: the four intern
// handles (locations, integers, metas, zone), traceId, cost, searchMark. Zones are encoded in
// 16 bits whenever the bounds fit, as minimal graphs when compression is on (the default).

#include <vector>

#include "storage/abstract_state_set.h"
#include "storage/intern_table.h"

namespace storage {

class SharedStateSet : public AbstractStateSet {
public:
  explicit SharedStateSet(bool compress = true);
  ~SharedStateSet() override;

  // "old-marlin:REDUCE" (pointer to bool) sets compression.
  void setProperty(const char* key, void* value) override;
  StateSet* cloneEmpty() override;
  void clear() override;

  // Chooses the zone encoding of entries created from now on.
  void setCompress(bool on) { compress = on; }
  bool getCompress() const { return compress; }

protected:
  WordRef createEntry(model::GlobalState& state) override;
  void freeEntry(uint32_t* entry) override;
  int32_t compareEntry(uint32_t* entry, model::GlobalState& state) override;
  bool entryCovers(uint32_t* entry, model::GlobalState& state) override;
  void readEntry(const uint32_t* entry, model::GlobalState& target) override;

private:
  bool discreteEqual(const uint32_t* entry, model::GlobalState& state) const;
  // The relation of the state's zone to the entry's; tellEqual as for ZoneStorage::relation.
  Relation zoneRelation(const uint32_t* entry, model::GlobalState& state, bool tellEqual);
  static uint32_t* growEncoding(uint32_t words, void* set);

  bool compress;
  InternTable locations{allocator};
  InternTable integers{allocator};
  InternTable metas{allocator};
  InternTable zones{allocator};
  std::vector<uint32_t> encoding;  // the candidate's encoding while an entry is created
  std::vector<int32_t> scratch;    // decoding room for relations
};

}  // namespace storage

#pragma once
// Hash-consed storage of zones with use counts. Storing a zone that is already present returns
// the existing handle and counts one more use; releasing the last use frees the entry. Handle 0
// names the zone of dimension 1. A handle stays valid until its uses are released, the storage
// is cleared, or it is destroyed.

#include <cstdint>
#include <memory>

#include "dbm/dbm.h"

namespace base {
class DataAllocator;
}

namespace storage {

class ZoneStorage {
public:
  virtual ~ZoneStorage() = default;

  // Storage settings by key; the interface ignores every key.
  virtual void setProperty(const char* key, void* value) {
    (void)key;
    (void)value;
  }

  // Writes the full canonical matrix named by handle to out and returns its dim (the 1 x 1
  // matrix (0, <=) for handle 0).
  virtual uint32_t read(int32_t* out, uint32_t handle) = 0;

  // The handle of a zone equal to the canonical non-empty matrix d, creating the entry with one
  // use or counting one more use of the existing one; 0 when dim is 1. `hash` is the caller's
  // hash of the zone and must be equal for equal zones. Throws std::bad_alloc when memory runs
  // out.
  virtual uint32_t store(const int32_t* d, uint32_t dim, uint32_t hash) = 0;

  // Drops one use; the entry is freed with its last use. Handle 0 does nothing.
  virtual void release(uint32_t handle) = 0;

  // Forgets every entry; their words come back when the owner resets its allocator.
  virtual void clear() = 0;

  // The relation of d to the stored zone (RELATION_SUBSET: d is contained in it); handle 0
  // gives RELATION_EQUAL. d has the stored zone's dim. With tellEqual false the caller treats
  // EQUAL like SUBSET, and a storage may answer RELATION_SUBSET for an equal zone when telling
  // them apart costs more.
  virtual Relation relation(const int32_t* d, uint32_t dim, uint32_t handle,
                            bool tellEqual = true) = 0;

  // Whether relation answers exactly (rather than possibly RELATION_DIFFERENT for contained
  // zones).
  virtual bool isExact() const = 0;

  // d := convex hull of d and the stored zone; handle 0 does nothing.
  virtual void hull(int32_t* d, uint32_t dim, uint32_t handle) = 0;

  // The dim of the stored zone (1 for handle 0).
  virtual uint32_t dimension(uint32_t handle) const = 0;
};

enum ZoneStorageKind : uint32_t {
  ZONE_SIMPLE_DBM = 0,
  ZONE_DBM = 1,
  ZONE_DBM_INT16 = 2,
  ZONE_MIN_DBM = 3,
  ZONE_MIN_DBM_INT16 = 4,
};

// A new storage of the kind (an unknown kind selects ZONE_DBM) whose entries come from
// `allocator`, which the caller owns and must keep alive. The table doubles when its entries
// outnumber its buckets >> loadShift.
std::unique_ptr<ZoneStorage> createZoneStorage(base::DataAllocator& allocator, uint8_t loadShift,
                                               uint32_t kind);

// The descriptive text of a kind, e.g. "DBM copy without diagonal".
const char* zoneStorageName(uint32_t kind);

}  // namespace storage

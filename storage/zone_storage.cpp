/*
 * Maps a kind number to a concrete storage and to its descriptive text, through two switches that
 * must stay in step.
 */
#include "storage/zone_storage.h"

#include "storage/min_dbm_storage.h"
#include "storage/simple_dbm_storage.h"

namespace storage {

std::unique_ptr<ZoneStorage> createZoneStorage(base::DataAllocator& allocator, uint8_t loadShift,
                                               uint32_t kind) {
  switch (kind) {
  case ZONE_SIMPLE_DBM: return std::make_unique<SimpleDBMStorage>(allocator, loadShift);
  case ZONE_DBM_INT16: return std::make_unique<DBMStorage>(allocator, loadShift, true);
  case ZONE_MIN_DBM: return std::make_unique<MinDBMStorage>(allocator, loadShift, false);
  case ZONE_MIN_DBM_INT16: return std::make_unique<MinDBMStorage>(allocator, loadShift, true);
  // Serves ZONE_DBM as well as unknown kinds; the last argument selects int16 entries.
  default: return std::make_unique<DBMStorage>(allocator, loadShift, false);
  }
}

// Returns string literals, so the caller never frees the text. An unknown kind such as 5 gets the
// text of the storage created for it.
const char* zoneStorageName(uint32_t kind) {
  switch (kind) {
  case ZONE_SIMPLE_DBM: return "Simple DBM copy";
  case ZONE_DBM_INT16: return "DBM copy on int16 without diagonal";
  case ZONE_MIN_DBM: return "DBM minimal graph reduction";
  case ZONE_MIN_DBM_INT16: return "DBM minimal graph reduction on int16";
  default: return "DBM copy without diagonal";
  }
}

}  // namespace storage

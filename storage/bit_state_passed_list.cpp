/*
 * Applies a table size given as a property; a null value or another key changes nothing.
 */
#include "storage/bit_state_passed_list.h"

#include "property/property_keys.h"

namespace storage {

void BitStatePassedList::setProperty(const char* key, void* value) {
  if (key == verifier::KEY_PASSEDSIZE && value != nullptr) {
    table.resize(static_cast<uint32_t>(*static_cast<const int32_t*>(value)));
  }
}

}  // namespace storage

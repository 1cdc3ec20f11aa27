#pragma once
// A passed list that remembers a state as one bit of a table indexed by the state's hash.
// Cheap and inexact: a state whose bit another state set counts as remembered.

#include "storage/bit_state_table.h"
#include "storage/passed_list.h"

namespace storage {

class BitStatePassedList : public PassedList {
public:
  BitStatePassedList() : table(BitStateTable::DEFAULT_BITS) {}

  void initialise() override { table.allocateAndZero(); }
  // "old-marlin:PASSEDSIZE" (pointer to int32, read as unsigned) sets the table size in bits.
  void setProperty(const char* key, void* value) override;
  bool put(model::GlobalState* state) override { return table.testAndSet(table.bitOf(*state)); }
  void clear() override { table.allocateAndZero(); }
  bool contains(model::GlobalState& state) override { return table.test(table.bitOf(state)); }

  uint32_t getTableBits() const { return table.getBits(); }

private:
  BitStateTable table;
};

}  // namespace storage

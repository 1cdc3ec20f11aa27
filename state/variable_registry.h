// The registries of integer and of meta variables of a model: one entry per scalar with its
// inclusive domain and initial value. Their sizes are the lengths of the two value vectors of
// every state of the model, so they must not change once states of the model exist. Meta names
// beginning with "#" are the checker's own and never appear on the wire.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace model {

struct VariableInfo {
  int32_t lower;
  int32_t upper;
  int32_t initial;
  int32_t index;
  std::string name;
};

class VariableRegistry {
public:
  // Appends an entry and returns its index. Throws RuntimeError "Duplicate variables added to
  // VariableInfo." when the name is already registered. Names are hashed, so registering the
  // elements of a large array costs linear time.
  int32_t add(std::string name, int32_t lower, int32_t upper, int32_t initial);
  // Throws RuntimeError "Index out of range in VariableInfo." unless index < size(), comparing
  // unsigned so that -1 is out of range.
  const VariableInfo& get(int32_t index) const;
  // The entry with that name; an unknown name reports "Index out of range in VariableInfo.".
  const VariableInfo& find(const std::string& name) const;
  // Unchecked access for hot code that validated the index when it was compiled.
  const VariableInfo& entry(uint32_t index) const { return entries[index]; }
  uint32_t size() const { return static_cast<uint32_t>(entries.size()); }
  void clear();

private:
  // The index of the entry named `name`, or -1.
  int32_t indexOf(const std::string& name) const;
  void rehash(size_t bucketCount);

  std::vector<VariableInfo> entries;
  // A chained hash index of the names: each bucket holds the first entry of its chain and each
  // entry's link the next one, as an index plus 1 (0 ends a chain). There are never fewer
  // buckets than entries.
  std::vector<uint32_t> buckets;
  std::vector<uint32_t> links;
};

// Names the checker reserves in the meta registry; hidden from the state's wire form.
bool isHiddenMetaName(const std::string& name);

}  // namespace model

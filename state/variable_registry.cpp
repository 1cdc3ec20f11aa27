/*
 * Keeps variables in the order they are added and finds them by name through hash chains laid over
 * that order. A new entry is linked at the head of its bucket's chain, or all chains are rebuilt
 * when entries outnumber buckets.
 */
#include "state/variable_registry.h"

#include <functional>
#include <string_view>
#include <utility>

#include "state/runtime_error.h"

namespace model {

namespace {

size_t hashOf(const std::string& name) { return std::hash<std::string_view>{}(name); }

}  // namespace

int32_t VariableRegistry::indexOf(const std::string& name) const {
  if (buckets.empty()) return -1;
  // The mask picks a valid bucket only because the count is a power of two: 64, then doubled.
  for (uint32_t k = buckets[hashOf(name) & (buckets.size() - 1)]; k != 0; k = links[k - 1]) {
    if (entries[k - 1].name == name) return static_cast<int32_t>(k - 1);
  }
  return -1;
}

void VariableRegistry::rehash(size_t bucketCount) {
  buckets.assign(bucketCount, 0);
  for (size_t k = 0; k < entries.size(); ++k) {
    uint32_t& head = buckets[hashOf(entries[k].name) & (bucketCount - 1)];
    links[k] = head;
    head = static_cast<uint32_t>(k + 1);
  }
}

int32_t VariableRegistry::add(std::string name, int32_t lower, int32_t upper, int32_t initial) {
  if (indexOf(name) >= 0) throw RuntimeError("Duplicate variables added to VariableInfo.");
  const auto index = static_cast<int32_t>(entries.size());
  entries.push_back(VariableInfo{lower, upper, initial, index, std::move(name)});
  // Needed before rehash, which writes a link for every entry.
  links.push_back(0);
  // The 65th entry takes 64 buckets to 128, and rehash links the new entry too.
  if (entries.size() > buckets.size()) {
    rehash(buckets.empty() ? 64 : buckets.size() * 2);
  } else {
    uint32_t& head = buckets[hashOf(entries.back().name) & (buckets.size() - 1)];
    links.back() = head;
    head = static_cast<uint32_t>(entries.size());
  }
  return index;
}

void VariableRegistry::clear() {
  entries.clear();
  buckets.clear();
  links.clear();
}

const VariableInfo& VariableRegistry::get(int32_t index) const {
  if (static_cast<uint32_t>(index) >= entries.size()) {
    throw RuntimeError("Index out of range in VariableInfo.");
  }
  return entries[static_cast<uint32_t>(index)];
}

const VariableInfo& VariableRegistry::find(const std::string& name) const {
  // An unknown name gives -1, which get refuses.
  return get(indexOf(name));
}

bool isHiddenMetaName(const std::string& name) { return !name.empty() && name[0] == '#'; }

}  // namespace model

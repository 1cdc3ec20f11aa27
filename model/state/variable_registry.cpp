/*
 * Numbers variables in order of declaration and keeps their bounds and initial values, with
 * separate numbering for integers and metavariables. Names are unique within one registry and are
 * found by linear search.
 */
#include "model/state/variable_registry.h"

#include "model/state/runtime_error.h"

namespace model {

int32_t VariableRegistry::add(const std::string& name, int32_t lower, int32_t upper,
                              int32_t initial) {
  for (const VariableInfo& info : entries) {
    if (info.name == name) throw RuntimeError("Duplicate variables added to VariableInfo.");
  }
  const auto index = static_cast<int32_t>(entries.size());
  entries.push_back(VariableInfo{lower, upper, initial, index, name});
  return index;
}

const VariableInfo& VariableRegistry::get(int32_t index) const {
  // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
  if (static_cast<uint32_t>(index) >= entries.size()) {
    throw RuntimeError("Index out of range in VariableInfo.");
  }
  return entries[static_cast<uint32_t>(index)];
}

const VariableInfo& VariableRegistry::find(const std::string& name) const {
  // Stays -1 when no name matches, which makes get throw its out-of-range error.
  int32_t index = -1;
  for (const VariableInfo& info : entries) {
    if (info.name == name) {
      index = info.index;
      break;
    }
  }
  return get(index);
}

VariableRegistry& integerRegistry() {
  static VariableRegistry registry;
  return registry;
}

VariableRegistry& metaRegistry() {
  static VariableRegistry registry;
  return registry;
}

bool isHiddenMetaName(const std::string& name) { return !name.empty() && name[0] == '#'; }

}  // namespace model

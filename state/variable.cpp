/*
 * Reads and writes the values of a running model through objects that mostly hold positions, not
 * values: an access goes to the vectors, clocks or locations of the state passed in. Writes that
 * fail their check return false before touching it. Names of array elements are composed through
 * the parent links, and lookups compare those composed names.
 */
#include "state/variable.h"

#include <limits>
#include <ostream>
#include <string>

#include "base/errors.h"
#include "state/public_state.h"

namespace model {

int32_t Variable::getValue(PublicState&) const {
  throw base::Bug("Variable::getValue() should never be called.");
}

bool Variable::setValue(PublicState&, int32_t) {
  throw base::Bug("Variable::setValue() should never be called.");
}

bool Variable::increment(PublicState& state, int32_t delta) {
  // For a value of 2147483647 and a delta of 1 the sum is 2147483648, which is refused here; a sum
  // that fits still has to pass the check in setValue.
  const int64_t sum = int64_t{getValue(state)} + delta;
  if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  return setValue(state, static_cast<int32_t>(sum));
}

std::string Variable::getName() const {
  // Recursion handles nesting: element 2 of element 1 of f.a becomes f.a[1][2].
  if (element < 0 || parent == nullptr) return name;
  return parent->getName() + "[" + std::to_string(element) + "]";
}

void Variable::print(std::ostream& out) const { out << getName(); }

Variable* Variable::findChild(const std::string& childName) const {
  for (Variable* c : children) {
    if (c->getName() == childName) return c;
  }
  return nullptr;
}

Variable* Variable::lookup(const std::string& childName) const {
  // An inner name hides the same name further out, because the nearest scope is searched first.
  for (const Variable* scope = this; scope != nullptr; scope = scope->parent) {
    if (Variable* found = scope->findChild(childName)) return found;
  }
  return nullptr;
}

bool ClockVariable::setValue(PublicState& state, int32_t value) {
  if (value < 0) return false;
  state.resetClock(static_cast<uint32_t>(clock), value);
  return true;
}

int32_t RegularVariable::getValue(PublicState& state) const { return state.getIntegers()[index]; }

bool RegularVariable::setValue(PublicState& state, int32_t value) {
  if (!inDomain(value)) return false;
  state.getIntegers()[index] = value;
  return true;
}

int32_t MetaVariable::getValue(PublicState& state) const { return state.getMetaVariables()[index]; }

bool MetaVariable::setValue(PublicState& state, int32_t value) {
  if (!inDomain(value)) return false;
  state.getMetaVariables()[index] = value;
  return true;
}

int32_t Location::getValue(PublicState& state) const {
  // Compares addresses, so the location is never dereferenced.
  return state.getLocation(static_cast<uint32_t>(process)) == location ? 1 : 0;
}

int32_t StaticVariable::getValue(PublicState& state) const { return state.getStatics()[slot]; }

bool StaticVariable::setValue(PublicState& state, int32_t value) {
  if (value < lower || value > upper) return false;
  state.getStatics()[slot] = value;
  return true;
}

}  // namespace model

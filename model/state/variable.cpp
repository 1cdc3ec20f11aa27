/*
 * Gives model variables a common way to be read and written through a state: clocks, integers and
 * metavariables live in the state, while a static variable holds its own value. Writes check the
 * value first and return false, changing nothing, when it does not fit. Scopes form a tree that
 * name lookup climbs outwards.
 */
#include "model/state/variable.h"

#include <limits>
#include <ostream>
#include <string>

#include "base/errors.h"
#include "model/state/clock_registry.h"
#include "model/state/public_state.h"
#include "model/state/variable_registry.h"

namespace model {

namespace {

bool inDomain(const VariableInfo& info, int32_t value) {
  return value >= info.lower && value <= info.upper;
}

}  // namespace

int32_t Variable::getValue(PublicState&) const {
  // A kind of variable that does not override this throws instead of yielding a made-up value.
  throw base::Bug("Variable::getValue() should never be called.");
}

bool Variable::setValue(PublicState&, int32_t) {
  throw base::Bug("Variable::setValue() should never be called.");
}

bool Variable::increment(PublicState& state, int32_t delta) {
  // Summed in 64 bits because 2147483647 + 1 would overflow int32_t, which is undefined behaviour;
  // here the sum is representable and is refused below.
  const int64_t sum = int64_t{getValue(state)} + delta;
  if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  // The virtual call still applies the variable's own bounds: 5 + 3 with an upper bound of 7 is
  // refused there.
  return setValue(state, static_cast<int32_t>(sum));
}

std::string Variable::getName() const {
  // Only an element with a parent is named by position; nested arrays recurse, so element 2 of
  // element 1 of a gives a[1][2].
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
  // Starts with this scope's own children, so an inner name hides the same name further out.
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

std::string ClockVariable::getName() const {
  return clockRegistry().entry(static_cast<uint32_t>(clock)).name;
}

int32_t RegularVariable::getValue(PublicState& state) const { return state.getIntegers()[index]; }

bool RegularVariable::setValue(PublicState& state, int32_t value) {
  // One index serves both the registry and the state's array, so these bounds belong to the slot
  // written below.
  if (!inDomain(integerRegistry().entry(static_cast<uint32_t>(index)), value)) return false;
  state.getIntegers()[index] = value;
  return true;
}

std::string RegularVariable::getName() const {
  return integerRegistry().entry(static_cast<uint32_t>(index)).name;
}

int32_t MetaVariable::getValue(PublicState& state) const { return state.getMetaVariables()[index]; }

bool MetaVariable::setValue(PublicState& state, int32_t value) {
  if (!inDomain(metaRegistry().entry(static_cast<uint32_t>(index)), value)) return false;
  state.getMetaVariables()[index] = value;
  return true;
}

std::string MetaVariable::getName() const {
  return metaRegistry().entry(static_cast<uint32_t>(index)).name;
}

int32_t Location::getValue(PublicState& state) const {
  return state.getLocation(static_cast<uint32_t>(process)) == location ? 1 : 0;
}

bool StaticVariable::setValue(PublicState&, int32_t value) {
  if (value < lower || value > upper) return false;
  current = value;
  return true;
}

}  // namespace model

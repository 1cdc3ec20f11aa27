/*
 * Creates the model's variables and keeps them in one table. The add methods each construct one
 * kind of variable and hand it to the same append step, which numbers it, stores it and links it
 * under its parent. The table owns the objects; the pointers it returns and those in a parent's
 * child list are plain ones that do not keep a variable alive.
 */
#include "model/state/variable_table.h"

namespace model {

// The raw pointer is taken before the move, which leaves `variable` empty. The id is the size
// before the push, so the first variable gets 0.
template <class V> V* VariableTable::append(Variable* parent, std::unique_ptr<V> variable) {
  V* v = variable.get();
  v->id = static_cast<int32_t>(variables.size());
  variables.push_back(std::move(variable));
  if (parent != nullptr) {
    v->parent = parent;
    parent->children.push_back(v);
  }
  return v;
}

ConstantVariable* VariableTable::addConstant(Variable* parent, const std::string& name,
                                             int32_t value) {
  return append(parent, std::make_unique<ConstantVariable>(name, value));
}

ClockVariable* VariableTable::addClock(Variable* parent, const std::string& name, int32_t clock) {
  return append(parent, std::make_unique<ClockVariable>(name, clock));
}

RegularVariable* VariableTable::addRegular(Variable* parent, const std::string& name,
                                           int32_t index) {
  return append(parent, std::make_unique<RegularVariable>(name, index));
}

MetaVariable* VariableTable::addMeta(Variable* parent, const std::string& name, int32_t index) {
  return append(parent, std::make_unique<MetaVariable>(name, index));
}

Location* VariableTable::addLocation(Variable* parent, const std::string& name, int32_t process,
                                     const ControlState* location) {
  return append(parent, std::make_unique<Location>(name, process, location));
}

StaticVariable* VariableTable::addStatic(Variable* parent, const std::string& name,
                                         const std::string& staticName, int32_t lower,
                                         int32_t upper) {
  return append(parent, std::make_unique<StaticVariable>(name, staticName, lower, upper));
}

Variable* VariableTable::addAggregate(Variable* parent, const std::string& name) {
  return append(parent, std::make_unique<Variable>(name));
}

}  // namespace model

/*
 * Creates the variables of a model, owns them and links them to their parents. The add methods
 * build one kind and pass it to append, which gives it its id and its place in the tree. Integer
 * and meta variables first take their bounds from the context's registries, and statics reserve an
 * initial value there.
 */
#include "state/variable_table.h"

#include "state/model_context.h"

namespace model {

template <class V> V* VariableTable::append(Variable* parent, std::unique_ptr<V> variable) {
  // Taken before the move empties the pointer; the object stays where it is when the vector grows,
  // so parent and child links remain valid.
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
  // get throws on a bad index before append runs, so the table is unchanged then.
  const VariableInfo& info = context->integers.get(index);
  return append(parent, std::make_unique<RegularVariable>(name, index, info.lower, info.upper));
}

MetaVariable* VariableTable::addMeta(Variable* parent, const std::string& name, int32_t index) {
  const VariableInfo& info = context->metas.get(index);
  return append(parent, std::make_unique<MetaVariable>(name, index, info.lower, info.upper));
}

Location* VariableTable::addLocation(Variable* parent, const std::string& name, int32_t process,
                                     const ControlState* location) {
  return append(parent, std::make_unique<Location>(name, process, location));
}

StaticVariable* VariableTable::addStatic(Variable* parent, const std::string& name,
                                         const std::string& staticName, int32_t lower,
                                         int32_t upper) {
  // Read before the push: with two initials present the new slot is 2. Its initial value is lower
  // until setStaticInitial replaces it.
  const auto slot = static_cast<uint32_t>(context->staticInitials.size());
  context->staticInitials.push_back(lower);
  return append(parent, std::make_unique<StaticVariable>(name, staticName, lower, upper, slot));
}

Variable* VariableTable::addAggregate(Variable* parent, const std::string& name) {
  // The kind defaults to aggregate, whose value accessors throw.
  return append(parent, std::make_unique<Variable>(name));
}

void VariableTable::setStaticInitial(const StaticVariable& variable, int32_t value) {
  context->staticInitials[variable.slot] = value;
}

}  // namespace model

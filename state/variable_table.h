// The table of every runtime variable of one compiled model, indexed by id. Byte-code names
// variables by id; the table owns them and deletes them with itself. Children are appended to
// their parent's list in creation order, so an array's elements keep their index order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/object.h"
#include "state/model_context.h"
#include "state/variable.h"

namespace model {

class ModelContext;

class VariableTable : public base::Object {
public:
  // Regular and meta variables take their domains from the context's registries, and static
  // variables get their slots in it.
  explicit VariableTable(base::Ref<ModelContext> context) : context(std::move(context)) {}

  const ModelContext& getContext() const { return *context; }

  // Each add creates the variable, gives it id = size(), appends it, and links it as the last
  // child of `parent` when that is not null. The new variable is returned. Regular and meta
  // variables need their registry entry at `index`; a static variable gets the next slot, whose
  // initial value is `lower` until setStaticInitial.
  ConstantVariable* addConstant(Variable* parent, const std::string& name, int32_t value);
  ClockVariable* addClock(Variable* parent, const std::string& name, int32_t clock);
  RegularVariable* addRegular(Variable* parent, const std::string& name, int32_t index);
  MetaVariable* addMeta(Variable* parent, const std::string& name, int32_t index);
  Location* addLocation(Variable* parent, const std::string& name, int32_t process,
                        const ControlState* location);
  StaticVariable* addStatic(Variable* parent, const std::string& name,
                            const std::string& staticName, int32_t lower, int32_t upper);
  // An aggregate (array or record) whose elements are added as its children.
  Variable* addAggregate(Variable* parent, const std::string& name);
  // The value a static variable has when a search starts.
  void setStaticInitial(const StaticVariable& variable, int32_t value);

  uint32_t size() const { return static_cast<uint32_t>(variables.size()); }
  // Unchecked: id must be below size().
  Variable* get(int32_t id) const { return variables[static_cast<uint32_t>(id)].get(); }

private:
  template <class V> V* append(Variable* parent, std::unique_ptr<V> variable);

  base::Ref<ModelContext> context;
  std::vector<std::unique_ptr<Variable>> variables;
};

}  // namespace model

// The runtime variable kinds: one object per declared name of a compiled model (constants,
// clocks, integer and meta variables, locations, and scalars held outside the state). The
// byte-code interpreter reads and writes a state only through them, and setValue applies the
// inclusive domain check. Variables are owned by their VariableTable and linked into a tree
// (record fields and array elements are children of their aggregate, in declaration order, so
// that element k of an array is child k and is found in constant time). An array element keeps
// no name of its own: its name is its array's followed by "[k]", made when asked for, so that a
// large array costs no string per element here.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace model {

class ControlState;
class PublicState;

// Tag of the concrete kind, read by the interpreter to reach plain integer variables without a
// virtual call.
enum VariableKind : uint8_t {
  VARIABLE_AGGREGATE,
  VARIABLE_CONSTANT,
  VARIABLE_CLOCK,
  VARIABLE_REGULAR,
  VARIABLE_META,
  VARIABLE_LOCATION,
  VARIABLE_STATIC,
};

class Variable {
public:
  Variable(const std::string& name, VariableKind kind = VARIABLE_AGGREGATE)
      : name(name), kind(kind) {}
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;
  virtual ~Variable() = default;

  // The base versions throw Bug: an aggregate (array or record) has no value of its own.
  virtual int32_t getValue(PublicState& state) const;
  // False when the value is rejected; the state is then unchanged.
  virtual bool setValue(PublicState& state, int32_t value);
  // setValue(getValue() + delta), computed in 64 bits so that a sum beyond 32 bits is rejected
  // rather than wrapped into the domain.
  virtual bool increment(PublicState& state, int32_t delta);
  // `name`, or for an array element the array's name followed by "[element]".
  virtual std::string getName() const;
  // Writes getName().
  virtual void print(std::ostream& out) const;

  uint32_t childCount() const { return static_cast<uint32_t>(children.size()); }
  // The child at `position` (from 0), or null past the last.
  Variable* child(uint32_t position) const {
    return position < children.size() ? children[position] : nullptr;
  }
  // The first child named `childName`, or null.
  Variable* findChild(const std::string& childName) const;
  // findChild here, then in the parent, and so on up the tree.
  Variable* lookup(const std::string& childName) const;

  int32_t id = -1;
  std::string name;                 // empty for an array element
  std::vector<Variable*> children;  // owned by the table, like this variable
  Variable* parent = nullptr;
  VariableKind kind;
  int32_t element = -1;  // the position in the parent array, or -1 when not an array element
};

class ConstantVariable : public Variable {
public:
  ConstantVariable(const std::string& name, int32_t value)
      : Variable(name, VARIABLE_CONSTANT), value(value) {}
  int32_t getValue(PublicState&) const override { return value; }

  int32_t value;
};

// Reads as its clock index (not a time); setting it resets the clock.
class ClockVariable : public Variable {
public:
  ClockVariable(const std::string& name, int32_t clock)
      : Variable(name, VARIABLE_CLOCK), clock(clock) {}
  int32_t getValue(PublicState&) const override { return clock; }
  // A negative value is rejected; otherwise the clock is reset to it.
  bool setValue(PublicState& state, int32_t value) override;

  int32_t clock;
};

// A scalar of one of the state's value vectors, at `index`, with the inclusive domain of its
// registry entry (copied at creation, so that a check needs no registry).
class BoundedVariable : public Variable {
public:
  BoundedVariable(const std::string& name, VariableKind kind, int32_t index, int32_t lower,
                  int32_t upper)
      : Variable(name, kind), index(index), lower(lower), upper(upper) {}
  bool inDomain(int32_t value) const { return value >= lower && value <= upper; }

  int32_t index;
  int32_t lower;
  int32_t upper;
};

// An integer variable of the state.
class RegularVariable : public BoundedVariable {
public:
  RegularVariable(const std::string& name, int32_t index, int32_t lower, int32_t upper)
      : BoundedVariable(name, VARIABLE_REGULAR, index, lower, upper) {}
  int32_t getValue(PublicState& state) const override;
  bool setValue(PublicState& state, int32_t value) override;
};

// A meta variable of the state.
class MetaVariable : public BoundedVariable {
public:
  MetaVariable(const std::string& name, int32_t index, int32_t lower, int32_t upper)
      : BoundedVariable(name, VARIABLE_META, index, lower, upper) {}
  int32_t getValue(PublicState& state) const override;
  bool setValue(PublicState& state, int32_t value) override;
};

// Reads 1 while process `process` is in `location`, else 0. The location's name is the name
// given at creation.
class Location : public Variable {
public:
  Location(const std::string& name, int32_t process, const ControlState* location)
      : Variable(name, VARIABLE_LOCATION), process(process), location(location) {}
  int32_t getValue(PublicState& state) const override;

  int32_t process;
  const ControlState* location;
};

// A scalar held outside the state (function parameters and locals, constant aggregates): its
// value lives at `slot` of the static values of the search that runs the code (the state's
// pool), which start as the model context's initial values.
class StaticVariable : public Variable {
public:
  StaticVariable(const std::string& name, const std::string& staticName, int32_t lower,
                 int32_t upper, uint32_t slot)
      : Variable(name, VARIABLE_STATIC), staticName(staticName), lower(lower), upper(upper),
        slot(slot) {}
  int32_t getValue(PublicState& state) const override;
  bool setValue(PublicState& state, int32_t value) override;
  // `staticName`; for an array element without one, the element's name.
  std::string getName() const override {
    return staticName.empty() && element >= 0 ? Variable::getName() : staticName;
  }

  std::string staticName;
  int32_t lower;
  int32_t upper;
  uint32_t slot;
};

}  // namespace model

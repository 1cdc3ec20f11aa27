// Types, symbols and scopes of the parsed model. The three are handles to shared, counted
// records and compare by record identity; a default-constructed handle is empty. Ownership
// runs one way only (a type owns its frame, a frame its symbols, a symbol its type): the
// back links from a symbol to its frame and from a frame to its parent are weak, so no
// cycle keeps records alive.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

namespace Quill {

class expression_t;
class frame_t;
class symbol_t;
struct TypeData;
struct SymbolData;
struct FrameData;
struct RecordRelease;

// Type records are immutable once made, except that setPrefix returns a changed copy.
// The kind of a type is one of the base kind records below, compared by identity:
// getKind() gives the base of a derived type and the record itself for a base kind.
class type_t {
public:
  // Prefix flags; their values are fixed because builders and the compiler test them.
  static constexpr uint32_t URGENT = 1;
  static constexpr uint32_t COMMITTED = 2;
  static constexpr uint32_t CONSTANT = 4;
  static constexpr uint32_t BROADCAST = 8;
  static constexpr uint32_t REFERENCE = 16;
  static constexpr uint32_t META = 32;

  // Builders refuse types nested deeper than this (typedef chains), so that recursive walks
  // over types can follow every type they are given.
  static constexpr uint32_t MAX_TYPE_DEPTH = 10000;

  // The base kinds, made once at program start.
  static const type_t INT, BOOL, CLOCK, CHANNEL, VOID, RECORD, ARRAY, FUNCTION, TEMPLATE, INSTANCE,
      PROCESS, LOCATION, NTYPE, INVARIANT, GUARD, DIFF, CONSTRAINT, UNKNOWN;

  type_t() = default;

  bool empty() const { return !data; }
  bool operator==(const type_t& other) const { return data == other.data; }
  bool operator<(const type_t& other) const { return data < other.data; }

  uint32_t getPrefix() const;
  // True when any of the given flags is set.
  bool hasPrefix(uint32_t flags) const;
  // A copy with the flags set (on) or cleared; this type is unchanged. The copy of a base
  // kind record has that record as its base, so its kind stays the same.
  type_t setPrefix(bool on, uint32_t flags) const;

  type_t getBase() const;
  // The base for derived types, the record itself for a base kind, empty for an empty type.
  type_t getKind() const;
  bool is(const type_t& kind) const { return !empty() && getKind() == kind; }
  type_t getSub() const;
  frame_t getFrame() const;
  expression_t getArraySize() const;
  std::pair<expression_t, expression_t> getRange() const;
  // Nesting depth through sub types (1 for a type without sub); lets builders refuse type
  // chains that recursive walks could not follow.
  uint32_t getDepth() const;

  // "null" for an empty type, "unknown" for kinds without a source form.
  std::string toString() const;

  // Constructors; each makes a new record.
  static type_t createBase();
  // A record of the given kind without sub, frame or range (locations, instances).
  static type_t createPrimitive(const type_t& kind);
  static type_t createTypeName(const type_t& named);
  static type_t createArray(const expression_t& size, const type_t& element);
  static type_t createFunction(const frame_t& parameters, const type_t& returnType);
  static type_t createRecord(const frame_t& fields);
  static type_t createInteger(const expression_t& lower, const expression_t& upper);
  static type_t createTemplate(const frame_t& parameters);
  static type_t createInstance(const frame_t& parameters);
  static type_t createProcess(const frame_t& scope);

private:
  explicit type_t(std::shared_ptr<TypeData> record) : data(std::move(record)) {}
  friend struct RecordRelease;
  void print(std::string& out, bool withConstant) const;
  std::shared_ptr<TypeData> data;
};

std::ostream& operator<<(std::ostream& out, const type_t& type);

// True when the type carries a declared range, as only integer types can (its bounds may
// still be unevaluated expressions).
bool hasRange(const type_t& type);
// The type itself, or for an array (of arrays...) the type of its elements.
type_t elementType(type_t type);

// A named entry of a frame. `data` points to the declaring record of the builders
// (variable_t, function_t, state_t, template_t, instance_t or process_t); it is not owned.
class symbol_t {
public:
  symbol_t() = default;

  bool empty() const { return !data; }
  bool operator==(const symbol_t& other) const { return data == other.data; }
  bool operator<(const symbol_t& other) const { return data < other.data; }

  // The frame the symbol was added to; empty once that frame is gone.
  frame_t getFrame() const;
  // The symbol's position in the frame it was added to.
  int32_t getIndex() const;
  type_t getType() const;
  void setType(const type_t& type);
  void* getData() const;
  void setData(void* value);
  const std::string& getName() const;

private:
  friend class frame_t;
  friend struct RecordRelease;
  explicit symbol_t(std::shared_ptr<SymbolData> record) : data(std::move(record)) {}
  std::shared_ptr<SymbolData> data;
};

// A scope: symbols in declaration order and a map from name to the newest symbol of that
// name. Lookups that miss fall back to the parent frame, when there is one.
class frame_t {
public:
  frame_t() = default;

  bool empty() const { return !data; }
  bool operator==(const frame_t& other) const { return data == other.data; }

  static frame_t createFrame();
  static frame_t createFrame(const frame_t& parent);

  int32_t getSize() const;
  symbol_t getSymbol(int32_t index) const;
  symbol_t operator[](int32_t index) const { return getSymbol(index); }
  // Appends a symbol owned by this frame; a non-empty name then resolves to it here,
  // shadowing (but keeping) older symbols of that name.
  symbol_t addSymbol(const std::string& name, const type_t& type, void* data = nullptr);
  // Appends the symbols of another frame, which keep their own frame and index.
  void add(const frame_t& other);
  // Index of the newest symbol with the name in this frame, or -1.
  int32_t getIndexOf(const std::string& name) const;
  // Looks the name up here and then along the parent chain.
  bool resolve(const std::string& name, symbol_t& out) const;
  bool hasParent() const;
  // Throws NoParentException when there is no parent (or it no longer exists).
  frame_t getParent() const;

private:
  friend class symbol_t;
  friend struct RecordRelease;
  explicit frame_t(std::shared_ptr<FrameData> record) : data(std::move(record)) {}
  std::shared_ptr<FrameData> data;
};

}  // namespace Quill

/*
 * Defines the records behind the type, symbol and scope handles and the operations that build,
 * query and print them. Derived types go through derived(), which stores their kind as the base
 * that later kind tests compare by identity. addSymbol() gives a symbol its position in a frame
 * and maps its name to it, and resolve() searches those maps from the innermost frame outwards.
 * Type and symbol getters on an empty handle return an empty or neutral value, while the setters
 * assert that a record exists.
 */
#include "parser/ast/symbols.h"

#include <cassert>
#include <ostream>
#include <unordered_map>
#include <vector>

#include "parser/ast/exceptions.h"
#include "parser/ast/expression.h"
#include "parser/ast/record_release.h"

namespace Quill {

struct TypeData {
  uint32_t prefix = 0;
  type_t base;
  type_t sub;
  frame_t frame;
  expression_t size;
  expression_t lower;
  expression_t upper;
  uint32_t depth = 1;

  // This body runs before the members are destroyed, so RecordRelease gets each handle that may
  // own further records while it is still set; the drain comes after the last of them.
  ~TypeData() {
    RecordRelease::defer(base);
    RecordRelease::defer(sub);
    RecordRelease::defer(frame);
    RecordRelease::defer(size);
    RecordRelease::defer(lower);
    RecordRelease::defer(upper);
    RecordRelease::drain();
  }
};

struct SymbolData {
  std::weak_ptr<FrameData> frame;
  int32_t index = -1;
  type_t type;
  void* data = nullptr;
  std::string name;

  ~SymbolData() {
    RecordRelease::defer(type);
    RecordRelease::drain();
  }
};

struct FrameData {
  bool hasParent = false;
  std::weak_ptr<FrameData> parent;
  std::vector<symbol_t> symbols;
  std::unordered_map<std::string, int32_t> mapping;

  ~FrameData() {
    for (symbol_t& symbol : symbols) RecordRelease::defer(symbol);
    RecordRelease::drain();
  }
};

// ---------------------------------------------------------------------------------------
// type_t

const type_t type_t::INT = type_t::createBase();
const type_t type_t::BOOL = type_t::createBase();
const type_t type_t::CLOCK = type_t::createBase();
const type_t type_t::CHANNEL = type_t::createBase();
const type_t type_t::VOID = type_t::createBase();
const type_t type_t::RECORD = type_t::createBase();
const type_t type_t::ARRAY = type_t::createBase();
const type_t type_t::FUNCTION = type_t::createBase();
const type_t type_t::TEMPLATE = type_t::createBase();
const type_t type_t::INSTANCE = type_t::createBase();
const type_t type_t::PROCESS = type_t::createBase();
const type_t type_t::LOCATION = type_t::createBase();
const type_t type_t::NTYPE = type_t::createBase();
const type_t type_t::INVARIANT = type_t::createBase();
const type_t type_t::GUARD = type_t::createBase();
const type_t type_t::DIFF = type_t::createBase();
const type_t type_t::CONSTRAINT = type_t::createBase();
const type_t type_t::UNKNOWN = type_t::createBase();

namespace {

// getKind() follows the base one step only, so `kind` must be a base kind. Given a ranged integer,
// the result's kind would be that record and is(INT) would be false.
std::shared_ptr<TypeData> derived(const type_t& kind) {
  auto record = std::make_shared<TypeData>();
  record->base = kind;
  return record;
}

}  // namespace

uint32_t type_t::getPrefix() const { return data ? data->prefix : 0; }
bool type_t::hasPrefix(uint32_t flags) const { return data && (data->prefix & flags) != 0; }

type_t type_t::setPrefix(bool on, uint32_t flags) const {
  assert(data && "setPrefix on an empty type");
  auto copy = std::make_shared<TypeData>(*data);
  // A base kind has an empty base, so a plain copy would become a kind of its own.
  // INT.setPrefix(true, CONSTANT) gets base INT and prefix 0 | 4 = 4: is(INT) holds, but == INT
  // does not, since the record is new.
  copy->base = getKind();
  copy->prefix = on ? (copy->prefix | flags) : (copy->prefix & ~flags);
  return type_t(std::move(copy));
}

type_t type_t::getBase() const { return data ? data->base : type_t(); }
type_t type_t::getKind() const {
  if (!data) return type_t();
  return data->base.empty() ? *this : data->base;
}
type_t type_t::getSub() const { return data ? data->sub : type_t(); }
frame_t type_t::getFrame() const { return data ? data->frame : frame_t(); }
expression_t type_t::getArraySize() const { return data ? data->size : expression_t(); }
std::pair<expression_t, expression_t> type_t::getRange() const {
  if (!data) return {};
  return {data->lower, data->upper};
}
uint32_t type_t::getDepth() const { return data ? data->depth : 0; }

bool hasRange(const type_t& type) { return !type.getRange().first.empty(); }

// Prefixes on the array levels are dropped: for a constant array of plain int the result carries
// no CONSTANT.
type_t elementType(type_t type) {
  while (type.is(type_t::ARRAY)) type = type.getSub();
  return type;
}

type_t type_t::createBase() { return type_t(std::make_shared<TypeData>()); }

type_t type_t::createPrimitive(const type_t& kind) { return type_t(derived(kind)); }

type_t type_t::createTypeName(const type_t& named) {
  auto record = derived(NTYPE);
  record->sub = named;
  record->depth = named.getDepth() + 1;
  return type_t(std::move(record));
}

type_t type_t::createArray(const expression_t& size, const type_t& element) {
  auto record = derived(ARRAY);
  record->sub = element;
  record->size = size;
  record->depth = element.getDepth() + 1;
  return type_t(std::move(record));
}

type_t type_t::createFunction(const frame_t& parameters, const type_t& returnType) {
  auto record = derived(FUNCTION);
  record->frame = parameters;
  record->sub = returnType;
  // Parameter types do not count towards the depth.
  record->depth = returnType.getDepth() + 1;
  return type_t(std::move(record));
}

type_t type_t::createRecord(const frame_t& fields) {
  auto record = derived(RECORD);
  record->frame = fields;
  // With one field of type INT (depth 1) and one an array of INT (1 + 1 = 2), the record gets 2 +
  // 1 = 3; without fields it gets 1. The frame is shared, not copied, so a field added later does
  // not change the depth.
  uint32_t deepest = 0;
  for (int32_t i = 0; i < fields.getSize(); ++i) {
    uint32_t depth = fields[i].getType().getDepth();
    if (depth > deepest) deepest = depth;
  }
  record->depth = deepest + 1;
  return type_t(std::move(record));
}

type_t type_t::createInteger(const expression_t& lower, const expression_t& upper) {
  auto record = derived(INT);
  record->lower = lower;
  record->upper = upper;
  return type_t(std::move(record));
}

type_t type_t::createTemplate(const frame_t& parameters) {
  auto record = derived(TEMPLATE);
  record->frame = parameters;
  return type_t(std::move(record));
}

type_t type_t::createInstance(const frame_t& parameters) {
  auto record = derived(INSTANCE);
  record->frame = parameters;
  return type_t(std::move(record));
}

type_t type_t::createProcess(const frame_t& scope) {
  auto record = derived(PROCESS);
  record->frame = scope;
  return type_t(std::move(record));
}

void type_t::print(std::string& out, bool withConstant) const {
  if (!data) {
    out += "null";
    return;
  }
  const type_t kind = getKind();
  if (kind == ARRAY) {
    // "const" is written once, before the element type, whichever level carries it.
    std::vector<expression_t> sizes;
    bool constant = false;
    type_t element = *this;
    // Sizes are collected from the outermost level inwards and written after the element: an array
    // of size 2 whose elements are arrays of 3 int gives int[2][3], with one leading const if any
    // level or the int has the flag. The element is not an array, so its print() does not come
    // back to this branch.
    while (element.is(ARRAY)) {
      constant = constant || element.hasPrefix(CONSTANT);
      sizes.push_back(element.getArraySize());
      element = element.getSub();
    }
    constant = constant || element.hasPrefix(CONSTANT);
    if (withConstant && constant) out += "const ";
    element.print(out, false);
    for (const expression_t& size : sizes) {
      out += '[';
      out += size.toString();
      out += ']';
    }
    return;
  }
  if (withConstant && hasPrefix(CONSTANT)) out += "const ";
  if (kind == INT) {
    out += "int";
  } else if (kind == BOOL) {
    out += "bool";
  } else if (kind == CLOCK) {
    out += "clock";
  } else if (kind == CHANNEL) {
    out += "channel";
  } else if (kind == INVARIANT) {
    out += "invariant";
  } else if (kind == GUARD) {
    out += "guard";
  } else if (kind == DIFF) {
    out += "diff";
  } else if (kind == CONSTRAINT) {
    out += "constraint";
  } else if (kind == RECORD) {
    out += "struct { ";
    const frame_t fields = getFrame();
    for (int32_t i = 0; i < fields.getSize(); ++i) {
      // Fields write their own const, whatever `withConstant` was for the record. An int x and a
      // bool b give struct { int x; bool b; }.
      fields[i].getType().print(out, true);
      out += ' ';
      out += fields[i].getName();
      out += "; ";
    }
    out += '}';
  } else {
    // Type names land here too, as their kind is NTYPE and the named type is not looked at.
    out += "unknown";
  }
}

std::string type_t::toString() const {
  std::string out;
  print(out, true);
  return out;
}

std::ostream& operator<<(std::ostream& out, const type_t& type) { return out << type.toString(); }

// ---------------------------------------------------------------------------------------
// symbol_t

frame_t symbol_t::getFrame() const {
  if (!data) return frame_t();
  return frame_t(data->frame.lock());
}
int32_t symbol_t::getIndex() const { return data ? data->index : -1; }
type_t symbol_t::getType() const { return data ? data->type : type_t(); }
// The record is shared, so the new type shows through each handle to the symbol, including those
// in frames that took it over with add().
void symbol_t::setType(const type_t& type) {
  assert(data && "setType on an empty symbol");
  data->type = type;
}
void* symbol_t::getData() const { return data ? data->data : nullptr; }
void symbol_t::setData(void* value) {
  assert(data && "setData on an empty symbol");
  data->data = value;
}
const std::string& symbol_t::getName() const {
  static const std::string none;
  return data ? data->name : none;
}

// ---------------------------------------------------------------------------------------
// frame_t

frame_t frame_t::createFrame() { return frame_t(std::make_shared<FrameData>()); }

// An empty parent is accepted, but the link then locks to null: hasParent() is false and
// getParent() throws, as after the parent's destruction.
frame_t frame_t::createFrame(const frame_t& parent) {
  auto record = std::make_shared<FrameData>();
  record->hasParent = true;
  record->parent = parent.data;
  return frame_t(std::move(record));
}

int32_t frame_t::getSize() const { return data ? static_cast<int32_t>(data->symbols.size()) : 0; }

symbol_t frame_t::getSymbol(int32_t index) const {
  assert(data && index >= 0 && index < getSize() && "frame index out of range");
  return data->symbols[static_cast<size_t>(index)];
}

symbol_t frame_t::addSymbol(const std::string& name, const type_t& type, void* value) {
  assert(data && "addSymbol on an empty frame");
  auto record = std::make_shared<SymbolData>();
  record->frame = data;
  // Taken before the push_back, so it equals the new symbol's position. After adding x, y, x the
  // map sends x to 2, while the older x stays reachable at 0. A nameless symbol takes a position
  // but cannot be looked up.
  record->index = getSize();
  record->type = type;
  record->data = value;
  record->name = name;
  if (!name.empty()) data->mapping[name] = record->index;
  data->symbols.push_back(symbol_t(std::move(record)));
  return data->symbols.back();
}

void frame_t::add(const frame_t& other) {
  assert(data && "add on an empty frame");
  if (!other.data) return;
  // Copy first: other may be this frame.
  const std::vector<symbol_t> symbols = other.data->symbols;
  for (const symbol_t& symbol : symbols) {
    // The map needs the position here, not symbol.getIndex(): a symbol with index 0 added to a
    // frame of 3 symbols is mapped to 3 and still reports 0.
    const int32_t index = getSize();
    data->symbols.push_back(symbol);
    if (!symbol.getName().empty()) data->mapping[symbol.getName()] = index;
  }
}

int32_t frame_t::getIndexOf(const std::string& name) const {
  if (!data) return -1;
  auto found = data->mapping.find(name);
  return found == data->mapping.end() ? -1 : found->second;
}

// The nearest frame with the name wins, and `out` is left untouched on a miss. Each step locks the
// weak link, which keeps the parent alive while it is searched; a vanished parent ends the search.
bool frame_t::resolve(const std::string& name, symbol_t& out) const {
  for (std::shared_ptr<FrameData> frame = data; frame; frame = frame->parent.lock()) {
    auto found = frame->mapping.find(name);
    if (found != frame->mapping.end()) {
      out = frame->symbols[static_cast<size_t>(found->second)];
      return true;
    }
    if (!frame->hasParent) break;
  }
  return false;
}

bool frame_t::hasParent() const { return data && data->hasParent && !data->parent.expired(); }

frame_t frame_t::getParent() const {
  if (!data || !data->hasParent) throw NoParentException();
  std::shared_ptr<FrameData> parent = data->parent.lock();
  if (!parent) throw NoParentException();
  return frame_t(std::move(parent));
}

}  // namespace Quill

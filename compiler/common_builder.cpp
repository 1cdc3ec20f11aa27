/*
 * Turns a parsed model into the runtime system: variables, processes, locations, edges and the
 * programs that run on them. compileSystem walks the global frame, compiling each process as its
 * symbol comes up, then joins the collected initialisers into one program; properties are compiled
 * afterwards over the global scope. Scopes map symbols to bindings, which fold, resolveVariable
 * and channelsOf read to replace names with values, variables or channels. Work on each item runs
 * under guarded, which reports a failure and lets the next item go on, and compileSystem returns
 * nothing if errors were counted. Memory is charged as objects are made and released by the
 * destructor.
 */
#include "compiler/common_builder.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/memory_budget.h"
#include "compiler/clock_relation.h"
#include "compiler/clock_reset_analysis.h"
#include "compiler/compile_error.h"
#include "compiler/compiler.h"
#include "compiler/constraint_builder.h"
#include "dbm/raw_bound.h"
#include "parser/ast/change_analysis.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/interpreter.h"
#include "property/tctl_expression_adaptor.h"
#include "state/channel_registry.h"
#include "state/clock_registry.h"
#include "state/runtime_error.h"
#include "state/variable.h"
#include "state/variable_registry.h"

namespace compiler {

using Quill::expression_t;
using Quill::position_t;
using Quill::symbol_t;
using Quill::type_t;

// The element path of the item being compiled, for the error handler.
class ErrorPath final : public Quill::XPath {
public:
  std::string get() const override { return path; }
  std::string path;
};

namespace {

// Constant expressions nested deeper than this are left to run-time code.
constexpr uint32_t MAX_FOLD_DEPTH = 1000;
// Values of integers declared without a range (constants) and of constant aggregates.
constexpr int32_t UNBOUNDED = 1073741823;
// More copies of one edge than this are refused rather than compiled.
constexpr uint64_t MAX_SELECT_COPIES = 1u << 20;
// Scalars in one variable: the elements of its arrays and the fields of its records, through
// every level of nesting. A state with 2^20 integers takes 4 MiB, so no search could do
// anything with a larger variable, and refusing it keeps installation short.
constexpr uint64_t MAX_VARIABLE_CELLS = uint64_t{1} << 20;
// Clocks a model may declare: the bound arithmetic of zones relies on at most 255 clocks, and
// the reference clock and the clock that fastest traces add take two of them.
constexpr uint64_t MAX_CLOCKS = 253;
// Channels of a model: the transition enumeration keeps a few words per channel and level.
constexpr uint64_t MAX_CHANNELS = uint64_t{1} << 20;
// Where counting the cells of a type stops: far beyond every limit, far below overflow.
constexpr uint64_t CELL_COUNT_CAP = uint64_t{1} << 40;
// Heap bytes of a string beyond its own object (short strings live inside it).
constexpr size_t SHORT_STRING = 15;
// A text of 15 characters counts as 0 and one of 16 as 17, the terminating zero included.
size_t heapBytes(const std::string& text) {
  return text.size() > SHORT_STRING ? text.size() + 1 : 0;
}

// Keeps the low 32 bits, so 2147483647 + 1 becomes -2147483648. The sums and products are formed
// in 64 bits first, where they cannot overflow.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Returning false means that the operation has no constant result here and is left to run-time
// code.
bool foldNode(int32_t kind, int32_t a, int32_t b, int32_t& out) {
  switch (kind) {
  case Quill::PLUS: out = wrap(int64_t{a} + b); return true;
  case Quill::MINUS: out = wrap(int64_t{a} - b); return true;
  case Quill::MULT: out = wrap(int64_t{a} * b); return true;
  case Quill::DIV:
    // Both cases are undefined in C++: division by zero, and INT32_MIN / -1, whose quotient does
    // not fit.
    if (b == 0 || (a == INT32_MIN && b == -1)) return false;
    out = a / b;
    return true;
  case Quill::MOD:
    if (b == 0 || (a == INT32_MIN && b == -1)) return false;
    out = a % b;
    return true;
  case Quill::BIT_AND: out = a & b; return true;
  case Quill::BIT_OR: out = a | b; return true;
  case Quill::BIT_XOR: out = a ^ b; return true;
  case Quill::BIT_LSHIFT:
    // A negative count is not folded. Other counts use their low five bits, so a shift by 33
    // shifts by 1, and the left shift is done unsigned to stay defined for negative values.
    if (b < 0) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31));
    return true;
  case Quill::BIT_RSHIFT:
    if (b < 0) return false;
    out = a >> (b & 31);
    return true;
  // Both operands have been folded by the time this runs, so there is no short circuit: 0 && n
  // stays unfolded when n is a variable.
  case Quill::AND: out = a != 0 && b != 0; return true;
  case Quill::OR: out = a != 0 || b != 0; return true;
  case Quill::MIN: out = a < b ? a : b; return true;
  case Quill::MAX: out = a > b ? a : b; return true;
  case Quill::LT: out = a < b; return true;
  case Quill::LE: out = a <= b; return true;
  case Quill::EQ: out = a == b; return true;
  case Quill::NEQ: out = a != b; return true;
  case Quill::GE: out = a >= b; return true;
  case Quill::GT: out = a > b; return true;
  default: return false;
  }
}

bool isIntegerType(const type_t& type) { return type.is(type_t::INT) || type.is(type_t::BOOL); }

}  // namespace

// Each object is built over an earlier one: the table over the context, the program over the
// table, and the compiler over this builder and the program.
CommonBuilder::CommonBuilder(Quill::TimedAutomataSystem& system, Quill::ErrorHandler* handler)
    : parsed(system), handler(handler), context(new model::ModelContext),
      variables(new model::VariableTable(context)), program(new Program(variables)),
      compiler(std::make_unique<Compiler>(*this, *program)) {}

CommonBuilder::~CommonBuilder() { base::releaseMemory(chargedBytes); }

// The counter grows only after chargeMemory returns. If that call throws, the destructor does not
// release bytes that were never charged.
void CommonBuilder::charge(uint64_t bytes) {
  base::chargeMemory(bytes);
  chargedBytes += bytes;
}

// Charges only the program's growth since the last call: from 1000 to 1500 bytes adds 500. Call it
// after emitting code, or the new code goes uncounted until the next call.
void CommonBuilder::checkMemory() {
  const uint64_t now = program->bytes();
  if (now > programBytes) {
    charge(now - programBytes);
    programBytes = now;
  }
  base::checkMemoryBudget();
}

// Equal values share one Constant object, so a model with many copies of an edge does not make a
// new one for each use.
ExpressionRef CommonBuilder::constant(int32_t value) {
  auto it = constants.find(value);
  if (it != constants.end()) return it->second;
  ExpressionRef made = new Constant(value);
  constants.emplace(value, made);
  return made;
}

// Returns null for a number out of range and also for a process whose compilation has not begun,
// since its slot is still empty.
const Scope* CommonBuilder::getProcessScope(int32_t process) const {
  if (process < 0 || static_cast<size_t>(process) >= processScopes.size()) return nullptr;
  return processScopes[static_cast<size_t>(process)].get();
}

// The index returned is what a FUNCTION binding stores, so entries must keep their positions.
int32_t CommonBuilder::addFunction(FunctionInfo info) {
  functions.push_back(std::move(info));
  return static_cast<int32_t>(functions.size() - 1);
}

// An unnamed static with the full 32-bit range, so that no intermediate value falls outside its
// bounds.
model::StaticVariable* CommonBuilder::temporary() {
  ++temporaries;
  return variables->addStatic(nullptr, "", "", INT32_MIN, INT32_MAX);
}

// The compile-time counterpart of CheckedBound for bounds already known. A flipped bound is
// negated again for the message, so x >= N is reported with N and not with -N.
void CommonBuilder::checkClockBound(int64_t bound, bool flipped, position_t position) const {
  if (bound > DBM_MAX_CONSTANT || bound < -DBM_MAX_CONSTANT) {
    throw CompileError(position, "Clock bound out of range: %lld (the limit is %d)",
                       static_cast<long long>(flipped ? -bound : bound), DBM_MAX_CONSTANT);
  }
}

// --- Constants

bool CommonBuilder::fold(const expression_t& root, const Scope& rootScope, int32_t& value) {
  // run recurses once per level of the tree, so a very deep one is turned away before it starts.
  if (root.empty() || root.getDepth() > MAX_FOLD_DEPTH) return false;
  struct Folder {
    CommonBuilder& builder;
    bool run(const expression_t& e, const Scope& scope, int32_t& out) {
      const int32_t kind = e.getKind();
      switch (kind) {
      case Quill::CONST_VALUE: out = e.getValue(); return true;
      case Quill::IDENTIFIER: {
        const Binding* binding = scope.find(e.getIdentifierSymbol());
        if (binding == nullptr) return false;
        if (binding->kind == Binding::CONSTANT) {
          out = binding->value;
          return true;
        }
        // An argument is written at the global level, so it is folded in the root scope and not in
        // that of the process using the parameter.
        if (binding->kind == Binding::ARGUMENT) return run(binding->argument, *scope.root(), out);
        return false;
      }
      case Quill::UNARY_MINUS:
      case Quill::NOT: {
        int32_t a = 0;
        if (!run(e[0], scope, a)) return false;
        out = kind == Quill::NOT ? (a == 0) : wrap(-int64_t{a});
        return true;
      }
      case Quill::INLINEIF: {
        int32_t c = 0;
        if (!run(e[0], scope, c)) return false;
        // Only the branch taken has to fold: 1 ? 3 : n gives 3 even when n is a variable.
        return run(c != 0 ? e[1] : e[2], scope, out);
      }
      case Quill::DOT: {
        // A constant of a process's template (a parameter, a select-free constant).
        if (!e[0].getType().is(type_t::PROCESS)) return false;
        const Scope* processScope = builder.processScopeOf(e[0], scope);
        const symbol_t field = builder.processField(e);
        if (processScope == nullptr || field.empty()) return false;
        // Searched directly and not with find, which would go on to the globals when the process
        // has no such binding.
        auto it = processScope->symbols.find(field);
        if (it == processScope->symbols.end() || it->second.kind != Binding::CONSTANT) return false;
        out = it->second.value;
        return true;
      }
      default: break;
      }
      // Array accesses have two operands as well; they and other unsuitable kinds end in the
      // default case of foldNode.
      if (e.getSize() != 2 || !isIntegerType(e.getType())) return false;
      int32_t a = 0, b = 0;
      if (!run(e[0], scope, a) || !run(e[1], scope, b)) return false;
      return foldNode(kind, a, b, out);
    }
  };
  Folder folder{*this};
  return folder.run(root, rootScope, value);
}

// Tries fold first because it knows the scope, including parameters and select values. The
// interpreter is created on first need and knows only the system's constant valuation, so it does
// not see those bindings.
int32_t CommonBuilder::evaluate(const expression_t& e, const Scope& scope) {
  int32_t value = 0;
  if (fold(e, scope, value)) return value;
  // Deep constant expressions over the global constants.
  if (!interpreter)
    interpreter = std::make_unique<Quill::Interpreter>(parsed.getConstantValuation());
  try {
    return interpreter->evaluate(e);
  } catch (const Quill::InterpreterException&) {
    throw CompileError(e.getPosition(), "Not a constant: %s", e.toString().c_str());
  }
}

Quill::range_t CommonBuilder::rangeOf(const type_t& declared, const Scope& scope) {
  type_t type = declared;
  while (type.is(type_t::NTYPE)) type = type.getSub();
  if (type.is(type_t::BOOL)) return Quill::range_t(0, 1);
  const auto bounds = type.getRange();
  if (bounds.first.empty() || bounds.second.empty()) return Quill::range_t(-UNBOUNDED, UNBOUNDED);
  const int32_t lower = evaluate(bounds.first, scope);
  int32_t upper = evaluate(bounds.second, scope);
  // An inverted range collapses to its lower bound: [5, 3] becomes [5, 5]. Callers can therefore
  // count on at least one value, as the counting of select copies does.
  if (upper < lower) upper = lower;
  return Quill::range_t(lower, upper);
}

// --- Variables

CommonBuilder::CellCount CommonBuilder::countCells(const type_t& declared, const Scope& scope) {
  // Computes sizes without creating anything. An array recurses once for its element type and
  // multiplies, so the cost depends on the nesting of the type and not on the number of elements.
  type_t type = declared;
  while (type.is(type_t::NTYPE)) type = type.getSub();
  CellCount count;
  if (type.is(type_t::ARRAY)) {
    const int32_t size = evaluate(type.getArraySize(), scope);
    if (size < 1) return count;  // refused where the array is declared
    const CellCount element = countCells(type.getSub(), scope);
    const auto times = [size](uint64_t n) {
      const auto factor = static_cast<uint64_t>(size);
      // Compares by division, so the product cannot overflow before it is capped. With n = 2^20
      // and a size of 2^30 the quotient is 1024, n exceeds it, and the result is the cap.
      return n > CELL_COUNT_CAP / factor ? CELL_COUNT_CAP : n * factor;
    };
    return CellCount{times(element.all), times(element.clocks), times(element.channels)};
  }
  if (type.is(type_t::RECORD)) {
    const Quill::frame_t fields = type.getFrame();
    for (int32_t i = 0; i < fields.getSize(); ++i) {
      const CellCount field = countCells(fields[i].getType(), scope);
      // Both summands are at most the cap, so the sum is far from overflowing 64 bits.
      count.all = std::min(count.all + field.all, CELL_COUNT_CAP);
      count.clocks = std::min(count.clocks + field.clocks, CELL_COUNT_CAP);
      count.channels = std::min(count.channels + field.channels, CELL_COUNT_CAP);
    }
    return count;
  }
  return CellCount{1, type.is(type_t::CLOCK) ? 1u : 0u, type.is(type_t::CHANNEL) ? 1u : 0u};
}

// Checks the limits for the whole type before declareCells creates its first variable, so a
// declaration refused here leaves nothing half built. An int array of [2000][1000] has 2000000
// cells, above the limit of 1048576, and is refused.
model::Variable* CommonBuilder::declareVariable(model::Variable* parent, const type_t& declared,
                                                const std::string& name, bool isStatic,
                                                const Scope& scope, position_t position) {
  // Sizes are refused where they are written: at the outermost array size when there is one.
  type_t outer = declared;
  while (outer.is(type_t::NTYPE)) outer = outer.getSub();
  if (outer.is(type_t::ARRAY) && outer.getArraySize().getPosition().isKnown()) {
    position = outer.getArraySize().getPosition();
  }
  const CellCount cells = countCells(declared, scope);
  if (cells.all > MAX_VARIABLE_CELLS) {
    // A count that reached the cap is only a lower bound, which is why the message then says "more
    // than".
    throw CompileError(position,
                       cells.all < CELL_COUNT_CAP
                           ? "%s has too many elements: %llu (the limit is %llu)"
                           : "%s has too many elements: more than %llu (the limit is %llu)",
                       name.c_str(), static_cast<unsigned long long>(cells.all),
                       static_cast<unsigned long long>(MAX_VARIABLE_CELLS));
  }
  // The registry holds the reference clock besides the declared ones.
  const uint64_t clocks = context->clocks.size() + cells.clocks;
  // The extra one is the reference clock: 253 declared clocks make 254 entries and pass, 255
  // entries fail. A declaration without clocks is never blamed for the limit.
  if (cells.clocks > 0 && clocks > MAX_CLOCKS + 1) {
    throw CompileError(position, "Too many clocks: with %s there are %llu (the limit is %llu)",
                       name.c_str(), static_cast<unsigned long long>(clocks - 1),
                       static_cast<unsigned long long>(MAX_CLOCKS));
  }
  const uint64_t channels = context->channels.size() + cells.channels;
  if (cells.channels > 0 && channels > MAX_CHANNELS) {
    throw CompileError(position, "Too many channels: with %s there are %llu (the limit is %llu)",
                       name.c_str(), static_cast<unsigned long long>(channels),
                       static_cast<unsigned long long>(MAX_CHANNELS));
  }
  // -1 marks a variable that is not an array element.
  return declareCells(parent, declared, name, -1, isStatic, scope, position);
}

// Creates the variable and then its children, recursively. `name` is the full path, such as
// a[1].x, and goes to the registries and messages.
model::Variable* CommonBuilder::declareCells(model::Variable* parent, const type_t& declared,
                                             std::string name, int32_t element, bool isStatic,
                                             const Scope& scope, position_t position) {
  type_t type = declared;
  while (type.is(type_t::NTYPE)) type = type.getSub();
  // The variable's own name: none for an array element, whose name is made from its array's.
  const std::string own = element < 0 ? name : std::string();
  // Every variable is charged with its object and its slots in the table and its parent.
  const uint64_t variableBytes = sizeof(model::StaticVariable) + 2 * sizeof(void*) + heapBytes(own);
  model::Variable* made = nullptr;
  if (type.is(type_t::ARRAY)) {
    const int32_t size = evaluate(type.getArraySize(), scope);
    // countCells returns zero cells for such an array, which passes the limits, so the refusal has
    // to happen here.
    if (size < 1) throw CompileError(position, "Invalid array size %d for %s", size, name.c_str());
    made = variables->addAggregate(parent, own);
    charge(variableBytes);
    made->children.reserve(static_cast<size_t>(size));
    const type_t sub = type.getSub();
    for (int32_t i = 0; i < size; ++i) {
      declareCells(made, sub, name + "[" + std::to_string(i) + "]", i, isStatic, scope, position);
    }
  } else if (type.is(type_t::RECORD)) {
    made = variables->addAggregate(parent, own);
    charge(variableBytes);
    const Quill::frame_t fields = type.getFrame();
    // Children are added in field order, which lets resolveVariable use the value of a DOT node as
    // the child index.
    for (int32_t i = 0; i < fields.getSize(); ++i) {
      const symbol_t field = fields[i];
      declareCells(made, field.getType(), name + "." + field.getName(), -1, isStatic, scope,
                   position);
    }
  } else if (type.is(type_t::CLOCK)) {
    if (isStatic) throw CompileError(position, "Invalid variable type");
    const int32_t clock = context->clocks.addClock(name);
    made = variables->addClock(parent, own, clock);
    charge(variableBytes + sizeof(model::ClockInfo) + heapBytes(name));
  } else if (type.is(type_t::CHANNEL)) {
    // The channel's number becomes the value of a constant node; channelsOf reads it back from
    // there when it looks for the channels of an edge.
    const int32_t channel = context->channels.addChannel(
        type.hasPrefix(type_t::URGENT), type.hasPrefix(type_t::BROADCAST), name, 0);
    made = variables->addConstant(parent, own, channel);
    charge(variableBytes + sizeof(model::ChannelInfo) + heapBytes(name));
  } else if (isIntegerType(type)) {
    const bool constant = type.hasPrefix(type_t::CONSTANT);
    // The declared bounds of a constant are not applied; it gets the unbounded range instead.
    const Quill::range_t range =
        constant ? Quill::range_t(-UNBOUNDED, UNBOUNDED) : rangeOf(type, scope);
    // The start value must lie in the range: int[-2, 7] starts at 0, int[3, 7] at 3.
    const int32_t initial = range.contains(0) ? 0 : range.lower;
    // Statics and constants get no entry in the integer or meta registry.
    if (isStatic || constant) {
      model::StaticVariable* variable =
          variables->addStatic(parent, own, own, range.lower, range.upper);
      variables->setStaticInitial(*variable, initial);
      made = variable;
      charge(variableBytes + heapBytes(own));
    } else {
      // The registry entry, its hash links and its name.
      const uint64_t entryBytes =
          sizeof(model::VariableInfo) + 2 * sizeof(uint32_t) + heapBytes(name);
      // `name` is moved into the registry here, so its size had to be taken before this point.
      if (type.hasPrefix(type_t::META)) {
        const int32_t index =
            context->metas.add(std::move(name), range.lower, range.upper, initial);
        made = variables->addMeta(parent, own, index);
      } else {
        const int32_t index =
            context->integers.add(std::move(name), range.lower, range.upper, initial);
        made = variables->addRegular(parent, own, index);
      }
      charge(variableBytes + entryBytes);
    }
  } else {
    throw CompileError(position, "Invalid variable type");
  }
  made->element = element;
  // Done for every cell and not once per declaration, so a large array is checked while it grows.
  base::checkMemoryBudget();
  return made;
}

// Finds the constant node that compileProcess bound to the process name and uses its value as the
// process number. Callers must first check that the expression has process type, because channels
// are stored as constant nodes too.
const Scope* CommonBuilder::processScopeOf(const expression_t& processExpression,
                                           const Scope& scope) {
  if (processExpression.getKind() != Quill::IDENTIFIER) return nullptr;
  const Binding* binding = scope.find(processExpression.getIdentifierSymbol());
  if (binding == nullptr || binding->kind != Binding::VARIABLE) return nullptr;
  const model::Variable* node = variables->get(binding->value);
  if (node->kind != model::VARIABLE_CONSTANT) return nullptr;
  return getProcessScope(static_cast<const model::ConstantVariable*>(node)->value);
}

// The value of the DOT node is an index into the template's frame. The symbol found there belongs
// to the template, so it is the same key that every instance uses in its own scope. An empty
// symbol means that there is no such field.
symbol_t CommonBuilder::processField(const expression_t& dot) const {
  const symbol_t process = dot[0].getSymbol();
  if (process.empty() || process.getData() == nullptr) return symbol_t();
  const auto* instance = static_cast<const Quill::process_t*>(process.getData());
  if (instance->templ == nullptr) return symbol_t();
  const Quill::frame_t& frame = instance->templ->frame;
  if (dot.getValue() < 0 || dot.getValue() >= frame.getSize()) return symbol_t();
  return frame[dot.getValue()];
}

// Finds the variable an expression denotes when that is known at compile time. Null means that it
// depends on run-time values or is no variable, and callers then use a wider answer, such as the
// range of the type or all elements of an array.
model::Variable* CommonBuilder::resolveVariable(const expression_t& e, const Scope& scope) {
  if (e.empty() || e.getDepth() > MAX_FOLD_DEPTH) return nullptr;
  switch (e.getKind()) {
  case Quill::IDENTIFIER: {
    const Binding* binding = scope.find(e.getIdentifierSymbol());
    if (binding == nullptr) return nullptr;
    if (binding->kind == Binding::VARIABLE) return variables->get(binding->value);
    if (binding->kind == Binding::ARGUMENT)
      return resolveVariable(binding->argument, *scope.root());
    return nullptr;
  }
  case Quill::ARRAY_ACCESS: {
    model::Variable* array = resolveVariable(e[0], scope);
    int32_t index = 0;
    // The index must fold. Negative ones are refused before the cast, which would turn them into
    // huge positive numbers.
    if (array == nullptr || !fold(e[1], scope, index) || index < 0) return nullptr;
    return array->child(static_cast<uint32_t>(index));
  }
  case Quill::DOT: {
    if (e[0].getType().is(type_t::PROCESS)) {
      const Scope* processScope = processScopeOf(e[0], scope);
      const symbol_t field = processField(e);
      if (processScope == nullptr || field.empty()) return nullptr;
      auto it = processScope->symbols.find(field);
      if (it == processScope->symbols.end()) return nullptr;
      if (it->second.kind == Binding::VARIABLE) return variables->get(it->second.value);
      if (it->second.kind == Binding::ARGUMENT) {
        return resolveVariable(it->second.argument, *scope.root());
      }
      return nullptr;
    }
    model::Variable* record = resolveVariable(e[0], scope);
    if (record == nullptr || e.getValue() < 0) return nullptr;
    return record->child(static_cast<uint32_t>(e.getValue()));
  }
  default: return nullptr;
  }
}

// --- Errors

void CommonBuilder::report(const std::string& path, position_t position, const char* message) {
  // Without a handler the first problem is thrown to the caller; with one it is counted and
  // compilation goes on.
  if (handler == nullptr) throw CompileError(position, "%s", message);
  ++errors;
  ErrorPath where;
  where.path = path;
  handler->setCurrentPath(&where);
  handler->setCurrentPosition(position);
  // The message is passed as an argument because it may contain percent signs from the model's
  // text.
  handler->handleError("%s", message);
  // `where` is a local object, so the handler must not keep its address after this call.
  handler->setCurrentPath(nullptr);
}

// Runs one item and turns the three exception types into reports; only CompileError brings a
// position. Any other type passes through and ends the compilation. What the item finished before
// failing stays in place, so callers that need to know whether it completed must check for
// themselves.
template <class F> void CommonBuilder::guarded(const std::string& path, F&& item) {
  try {
    item();
  } catch (const CompileError& e) {
    report(path, e.getPosition(), e.what());
  } catch (const base::Bug& e) {
    report(path, position_t(), e.what());
  } catch (const model::RuntimeError& e) {
    report(path, position_t(), e.what());
  }
}

std::string CommonBuilder::templatePath(const Quill::template_t& templ) const {
  // Template numbers start at 0 and XPath positions at 1, so number 0 gives /nta/template[1].
  return "/nta/template[" + std::to_string(templ.templNr + 1) + "]";
}

// --- The whole system

base::Ref<model::System> CommonBuilder::compileSystem() {
  if (compiled) throw base::Bug("A model is compiled once per builder");
  compiled = true;
  // The system takes its sizes in the constructor, so locations are counted per process: two
  // instances of a template with 3 locations count 6.
  uint32_t processCount = 0;
  uint32_t locationCount = 0;
  for (const Quill::process_t& process : parsed.getProcesses()) {
    ++processCount;
    locationCount += static_cast<uint32_t>(process.templ->states.size());
  }
  guarded("/nta/system", [&] { system = new model::System(context, processCount, locationCount); });
  // guarded has already reported the failure, and nothing below can work without a system.
  if (!system) return {};
  processScopes.resize(processCount);
  walkFrame(parsed.getGlobals().frame, globalScope, "", nullptr, nullptr);
  // Comes after the walk because the measures may name any global symbol, and those are bound only
  // now.
  guarded("/nta/declaration", [&] {
    for (const Quill::progress_t& progress : parsed.getGlobals().progress) {
      ExpressionRef guard;
      if (!progress.guard.empty()) {
        guard = compiler->compileProgramExpression(progress.guard, globalScope, MODE_VALUE);
      }
      ExpressionRef measure =
          compiler->compileProgramExpression(progress.measure, globalScope, MODE_VALUE);
      system->progressMeasures.emplace_back(std::move(guard), std::move(measure));
    }
  });
  // Must follow the walk, which also compiled the processes: their variables have added
  // initialisers to the same list.
  compileInitialUpdate();
  guarded("/nta/system", [&] {
    if (!parsed.getBeforeUpdate().empty()) {
      system->addBeforeUpdate(
          compiler->compileProgramExpression(parsed.getBeforeUpdate(), globalScope, MODE_ANY));
    }
    if (!parsed.getAfterUpdate().empty()) {
      system->addAfterUpdate(
          compiler->compileProgramExpression(parsed.getAfterUpdate(), globalScope, MODE_ANY));
    }
  });
  clockResets = assignsNonZeroToClock(parsed);
  checkMemory();
  // Tested only at the end, so that one run reports as many problems as it can.
  if (errors > 0) return {};
  return system;
}

void CommonBuilder::compileInitialUpdate() {
  if (initialisations.empty()) return;
  guarded("/nta/declaration", [&] {
    // All initialisers go into one program with one entry, in the order of declaration, so that a
    // later one can use the value of an earlier one.
    const int32_t entry = program->label();
    for (const PendingInitialisation& pending : initialisations) {
      compiler->compileInitialisation(pending.variable, pending.initialiser, pending.type,
                                      *pending.scope);
      checkMemory();
    }
    program->emit(0, OP_PUSH, 0);
    program->emit(0, OP_HALT);
    system->setInitialUpdate(new ProgramExpression(program, entry));
  });
}

void CommonBuilder::walkFrame(const Quill::frame_t& frame, Scope& scope, const std::string& prefix,
                              model::Variable* parent, model::Process* process) {
  for (int32_t k = 0; k < frame.getSize(); ++k) {
    const symbol_t symbol = frame[k];
    // Parameters appended to a template's frame belong to the parameter list.
    if (!(symbol.getFrame() == frame)) continue;
    compileDeclaration(symbol, scope, prefix, parent, process);
  }
}

// Handles one symbol according to its type, for the global frame as well as for templates.
// `parent` and `process` are null for globals.
void CommonBuilder::compileDeclaration(const symbol_t& symbol, Scope& scope,
                                       const std::string& prefix, model::Variable* parent,
                                       model::Process* process) {
  const type_t type = symbol.getType();
  // These produce nothing at run time by themselves; templates are compiled through their
  // processes.
  if (type.is(type_t::NTYPE) || type.is(type_t::TEMPLATE) || type.is(type_t::INSTANCE)) return;
  if (type.is(type_t::PROCESS)) {
    compileProcess(*static_cast<Quill::process_t*>(symbol.getData()));
    return;
  }
  const std::string path =
      scope.process < 0 ? "/nta/declaration" : currentTemplatePath + "/declaration";
  if (type.is(type_t::LOCATION)) {
    // Dereferences `process`, so location symbols may occur only in a template's frame.
    compileLocation(*static_cast<Quill::state_t*>(symbol.getData()), scope, prefix, parent,
                    *process);
    return;
  }
  if (type.is(type_t::FUNCTION)) {
    guarded(path, [&] {
      auto* function = static_cast<Quill::function_t*>(symbol.getData());
      // The entry address is known only after the body is compiled, so the node starts with 0 and
      // gets its value two lines below.
      model::ConstantVariable* node = variables->addConstant(parent, prefix + symbol.getName(), 0);
      const int32_t index = compiler->compileFunction(*function, scope, node);
      node->value = functions[static_cast<size_t>(index)].entry;
      scope.symbols[symbol] = Binding{Binding::FUNCTION, index, {}};
      checkMemory();
    });
    return;
  }
  guarded(path, [&] {
    const auto* declaration = static_cast<const Quill::variable_t*>(symbol.getData());
    const expression_t initialiser = declaration ? declaration->expr : expression_t();
    const position_t position = initialiser.getPosition();
    // An integer constant that folds needs no variable, only a binding. Booleans are brought to 0
    // or 1, so a const bool written as 5 is stored as 1. If folding fails, the constant becomes a
    // static set by the initial update.
    if (type.hasPrefix(type_t::CONSTANT) && isIntegerType(type) && !initialiser.empty()) {
      int32_t value = 0;
      if (fold(initialiser, scope, value)) {
        scope.symbols[symbol] =
            Binding{Binding::CONSTANT, type.is(type_t::BOOL) ? value != 0 : value, {}};
        return;
      }
    }
    model::Variable* variable = declareVariable(parent, type, prefix + symbol.getName(),
                                                type.hasPrefix(type_t::CONSTANT), scope, position);
    if (type.is(type_t::CLOCK) && referenceClock < 0) {
      referenceClock = variable->id;  // the first clock is the predeclared reference clock
    }
    scope.symbols[symbol] = Binding{Binding::VARIABLE, variable->id, {}};
    // Keeps the address of the scope until compileInitialUpdate runs. That holds because the
    // global scope is a member and process scopes are heap objects owned by processScopes.
    if (!initialiser.empty()) initialisations.push_back({variable, initialiser, type, &scope});
  });
}

// Compiles one instance of a template: scope, parameters, declarations and locations, then edges.
// The order matters, as each step looks up what the earlier ones have bound.
void CommonBuilder::compileProcess(Quill::process_t& instance) {
  Quill::template_t& templ = *instance.templ;
  const int32_t number = instance.procNr;
  const std::string& name = instance.uid.getName();
  auto owned = std::make_unique<Scope>();
  Scope& scope = *owned;
  scope.parent = &globalScope;
  scope.process = number;
  // The scope is stored before anything is compiled into it; the reference stays valid because
  // only the owning pointer moves.
  processScopes[static_cast<size_t>(number)] = std::move(owned);
  currentTemplatePath = templatePath(templ);

  model::ConstantVariable* node = variables->addConstant(nullptr, name, number);
  // Bound in the global scope so that an expression outside the process, such as a property, can
  // write P.x.
  globalScope.symbols[instance.uid] = Binding{Binding::VARIABLE, node->id, {}};
  base::Ref<model::Process> process =
      new model::Process(name, static_cast<uint32_t>(templ.states.size()));
  process->index = number;

  // A value parameter that the template assigns is a variable of the process, starting at
  // its argument; one that is only read is a constant.
  Quill::symbol_set_t assigned;
  for (const Quill::edge_t& edge : templ.edges) Quill::collectPossibleWrites(edge.assign, assigned);
  for (const Quill::function_t& function : templ.functions) {
    // Writes made inside functions count too, since an edge may change a parameter merely by
    // calling one.
    assigned.insert(function.changes.begin(), function.changes.end());
  }
  guarded("/nta/instantiation", [&] {
    for (const auto& [parameter, argument] : instance.mapping) {
      const type_t type = parameter.getType();
      const bool byValue = !type.hasPrefix(type_t::REFERENCE) && isIntegerType(type);
      if (byValue && !type.hasPrefix(type_t::CONSTANT) && assigned.count(parameter) > 0) {
        // The process needs its own copy, because two instances must be able to change the
        // parameter independently. The argument is evaluated by the initial update in the global
        // scope, where it is written.
        model::Variable* variable = declareVariable(node, type, name + "." + parameter.getName(),
                                                    false, scope, argument.getPosition());
        scope.symbols[parameter] = Binding{Binding::VARIABLE, variable->id, {}};
        initialisations.push_back({variable, argument, type, &globalScope});
        continue;
      }
      int32_t value = 0;
      // A value parameter with a constant argument becomes a plain constant, so that ranges, array
      // sizes and channel indices using it can fold.
      if (byValue && fold(argument, globalScope, value)) {
        scope.symbols[parameter] =
            Binding{Binding::CONSTANT, type.is(type_t::BOOL) ? value != 0 : value, {}};
      } else {
        // Reference parameters, other types and arguments that do not fold keep the expression
        // itself, which is resolved at every use.
        scope.symbols[parameter] = Binding{Binding::ARGUMENT, 0, argument};
      }
    }
  });
  // Must come before the edges, which find their source and target through locationsByNumber.
  walkFrame(templ.frame, scope, name + ".", node, process.get());
  if (!templ.init.empty() && templ.init.getData() != nullptr) {
    const auto* initial = static_cast<const Quill::state_t*>(templ.init.getData());
    process->initial = process->locationsByNumber[static_cast<size_t>(initial->locNr)];
  }
  for (Quill::edge_t& edge : templ.edges) {
    const std::string path =
        currentTemplatePath + "/transition[" + std::to_string(edge.nr + 1) + "]";
    guarded(path, [&] { compileEdgeCopies(edge, scope, *process, path); });
  }
  guarded("/nta/system", [&] {
    // Reported here and not at the lookup above, so that the edges have been compiled and their
    // problems reported as well.
    if (process->initial == nullptr)
      throw CompileError(position_t(), "No initial location in %s", name.c_str());
  });
  system->setProcess(static_cast<uint32_t>(number), process);
}

void CommonBuilder::compileLocation(Quill::state_t& state, Scope& scope, const std::string& prefix,
                                    model::Variable* parent, model::Process& process) {
  const std::string path = currentTemplatePath + "/location[" + std::to_string(state.locNr + 1) +
                           "]/label[@kind=\"invariant\"]";
  guarded(path, [&] {
    const type_t type = state.uid.getType();
    model::ControlState* location =
        system->addLocation(scope.process, state.locNr, state.uid.getName(),
                            type.hasPrefix(type_t::COMMITTED), type.hasPrefix(type_t::URGENT));
    // addLocation signals a full system with null.
    if (location == nullptr) throw model::RuntimeError("Too many locations");
    process.setLocation(state.locNr, location);
    model::Location* variable =
        variables->addLocation(parent, prefix + state.uid.getName(), scope.process, location);
    scope.symbols[state.uid] = Binding{Binding::VARIABLE, variable->id, {}};
    // Set first so that the location has an invariant when there is none in the model or when
    // building it throws.
    location->setInvariant(trueExpression(), "");
    if (!state.invariant.empty()) {
      location->setInvariant(buildConstraintExpression(state.invariant, scope),
                             state.invariant.toString(true));
    }
  });
}

// One shared object serves all locations.
verifier::TCTLExpressionRef CommonBuilder::trueExpression() {
  if (!alwaysTrue) alwaysTrue = new verifier::TCTLExpressionAdaptor(constant(1));
  return alwaysTrue;
}

// An edge with select variables is compiled once per combination of their values, the first
// variable varying fastest; every copy keeps the edge's number.
void CommonBuilder::compileEdgeCopies(Quill::edge_t& edge, Scope& scope, model::Process& process,
                                      const std::string& path) {
  std::vector<symbol_t> selects;
  std::vector<Quill::range_t> ranges;
  bool selectable = true;
  guarded(path + "/label[@kind=\"select\"]", [&] {
    // guarded swallows the exception, so this flag is how the code below learns whether every
    // range was evaluated; it turns true again only on the last line of the lambda.
    selectable = false;
    uint64_t copies = 1;
    for (int32_t k = 0; k < edge.select.getSize(); ++k) {
      const symbol_t symbol = edge.select[k];
      const Quill::range_t range = rangeOf(symbol.getType(), scope);
      selects.push_back(symbol);
      ranges.push_back(range);
      // Cannot overflow: the product so far is at most 2^20 and one range has at most 2^32 values.
      // Two selects over int[0, 1023] give exactly 2^20 copies and pass; over int[0, 2047] they
      // give 4194304 and are refused.
      copies *= static_cast<uint64_t>(int64_t{range.upper} - range.lower + 1);
      if (copies > MAX_SELECT_COPIES) {
        // At the range written in the label; a type name's range is written elsewhere.
        const type_t type = symbol.getType();
        const position_t where = type.is(type_t::NTYPE) || type.getRange().second.empty()
                                     ? position_t()
                                     : type.getRange().second.getPosition();
        throw CompileError(where, "Too many combinations of select values (more than %u)",
                           static_cast<unsigned>(MAX_SELECT_COPIES));
      }
    }
    selectable = true;
  });
  if (!selectable) return;
  std::vector<int32_t> values;
  for (const Quill::range_t& range : ranges) values.push_back(range.lower);
  // Without selects the body runs once, as copy 0. For i in [0, 1] and j in [0, 2] the pairs (i,
  // j) are (0,0), (1,0), (0,1), (1,1), (0,2), (1,2).
  for (int32_t copy = 0;; ++copy) {
    for (size_t k = 0; k < selects.size(); ++k) {
      // Bound as constants, so each copy can fold its guard, and a channel index such as c[i]
      // names a single channel.
      scope.symbols[selects[k]] = Binding{Binding::CONSTANT, values[k], {}};
    }
    compileEdge(edge, scope, process, path, copy);
    size_t k = 0;
    // Works like an odometer: variables at their upper bound go back to the lower one and the next
    // is advanced. If all were at the top, every combination is done.
    while (k < values.size() && values[k] == ranges[k].upper) {
      values[k] = ranges[k].lower;
      ++k;
    }
    if (k == values.size()) break;
    ++values[k];
  }
  // The bindings belong to this edge only and must not remain visible to the edges compiled after
  // it.
  for (const symbol_t& symbol : selects) scope.symbols.erase(symbol);
}

void CommonBuilder::compileEdge(Quill::edge_t& parsedEdge, Scope& scope, model::Process& process,
                                const std::string& path, int32_t copy) {
  model::ControlState* source =
      process.locationsByNumber[static_cast<size_t>(parsedEdge.src->locNr)];
  model::ControlState* target =
      process.locationsByNumber[static_cast<size_t>(parsedEdge.dst->locNr)];
  base::Ref<model::Edge> edge = new model::Edge(source, target, parsedEdge.nr);
  edge->process = scope.process;
  edge->copy = copy;

  // Guard, update and synchronisation are guarded separately, so a mistake in one label does not
  // hide those in the others.
  guarded(path + "/label[@kind=\"guard\"]", [&] {
    const expression_t& guard = parsedEdge.guard;
    // The guard is used twice: as a program that yields a value, and through clockGuard for its
    // clock constraints.
    ExpressionRef integerGuard = compiler->compileProgramExpression(guard, scope, MODE_VALUE);
    edge->setGuard(integerGuard, clockGuard(guard, *this, scope), guard.toString(true));
  });
  guarded(path + "/label[@kind=\"assignment\"]", [&] {
    const expression_t& update = parsedEdge.assign;
    edge->setUpdate(compiler->compileProgramExpression(update, scope, MODE_ANY),
                    update.toString(true));
    addDependencies(update, scope, *edge);
  });
  guarded(path + "/label[@kind=\"synchronisation\"]", [&] {
    const expression_t& sync = parsedEdge.sync;
    if (sync.empty()) {
      // The sign gives the direction: channel 4 is 4 when sending and -4 when receiving, while 0
      // stands for no synchronisation. This needs channel numbers above 0.
      edge->sync = constant(0);
      edge->syncText = "tau";
      return;
    }
    std::vector<int32_t> channels;
    channelsOf(sync[0], scope, channels);
    if (channels.empty()) {
      throw CompileError(sync.getPosition(), "Cannot build expression: %s",
                         sync.toString().c_str());
    }
    const bool send = sync.getValue() != 0;
    // A single candidate needs no code at run time. With several, a program computes the channel
    // each time from the current index or condition.
    ExpressionRef expression = channels.size() == 1
                                   ? constant(send ? channels[0] : -channels[0])
                                   : compiler->compileProgramExpression(sync, scope, MODE_VALUE);
    // Called for each candidate, so the edge is registered for every channel it might use and not
    // only for the one chosen in some state.
    for (int32_t channel : channels) {
      edge->setSync(expression, send ? channel : -channel, sync.toString(true));
    }
  });
  // Added even when a label failed; with errors counted, compileSystem does not hand out the
  // system.
  process.addEdge(edge);
  // The edge with its texts, its three expressions, its dependency sets and its slot in the
  // process, each heap block with the allocator's header.
  constexpr uint64_t BLOCK_HEADER = 16;
  constexpr uint64_t SET_NODE = 48 + BLOCK_HEADER;
  charge(sizeof(model::Edge) + BLOCK_HEADER + heapBytes(edge->guardText) +
         heapBytes(edge->syncText) + heapBytes(edge->updateText) +
         3 * (sizeof(ProgramExpression) + BLOCK_HEADER) + sizeof(void*) +
         SET_NODE * (edge->syncChannels.size() + edge->clockDependencies.size() +
                     edge->variableDependenciesA.size() + edge->variableDependenciesB.size()));
  // Runs for each copy, so an edge with many select values is checked while its code grows.
  checkMemory();
}

// Appends the numbers of all channels that `e` may denote. It may give too many or repeat one, and
// an empty result means that the expression names no channel.
void CommonBuilder::channelsOf(const expression_t& e, const Scope& scope,
                               std::vector<int32_t>& channels) {
  std::vector<model::Variable*> candidates;
  if (model::Variable* known = resolveVariable(e, scope)) {
    candidates.push_back(known);
  } else if (e.getKind() == Quill::ARRAY_ACCESS) {
    // Any element the index may select.
    model::Variable* array = resolveVariable(e[0], scope);
    if (array == nullptr) {
      // The array itself has a run-time index: for c[i][2] this goes on with c[i] and ends up
      // taking every channel in c, which still includes the right ones.
      channelsOf(e[0], scope, channels);
      return;
    }
    candidates.push_back(array);
  } else if (e.getKind() == Quill::INLINEIF) {
    // The condition is ignored, so both branches contribute.
    channelsOf(e[1], scope, channels);
    channelsOf(e[2], scope, channels);
    return;
  } else if (e.getKind() == Quill::IDENTIFIER) {
    const Binding* binding = scope.find(e.getIdentifierSymbol());
    if (binding != nullptr && binding->kind == Binding::ARGUMENT) {
      channelsOf(binding->argument, *scope.root(), channels);
    }
    return;
  }
  while (!candidates.empty()) {
    model::Variable* v = candidates.back();
    candidates.pop_back();
    if (v->children.empty()) {
      if (v->kind == model::VARIABLE_CONSTANT) {
        // Leaves of other kinds are passed over; the caller reports an error if nothing is left.
        channels.push_back(static_cast<model::ConstantVariable*>(v)->value);
      }
      continue;
    }
    for (model::Variable* c : v->children) {
      candidates.push_back(c);
    }
  }
}

// The clocks and integer variables the update may assign, for the active-clock reduction.
void CommonBuilder::addDependencies(const expression_t& update, const Scope& scope,
                                    model::Edge& edge) {
  Quill::symbol_set_t writes;
  Quill::collectPossibleWrites(update, writes);
  std::set<int32_t> clocks;
  std::set<int32_t> integers;
  for (const symbol_t& symbol : writes) {
    const Binding* binding = scope.find(symbol);
    model::Variable* variable = nullptr;
    if (binding != nullptr && binding->kind == Binding::VARIABLE) {
      variable = variables->get(binding->value);
    } else if (binding != nullptr && binding->kind == Binding::ARGUMENT) {
      // For a parameter the write reaches the argument. Only the argument's symbol is used, so the
      // whole global variable behind it counts as written.
      const symbol_t argument = binding->argument.getSymbol();
      const Binding* global = globalScope.find(argument);
      if (global != nullptr && global->kind == Binding::VARIABLE) {
        variable = variables->get(global->value);
      }
    }
    // Such a symbol has no variable in this scope, so there is nothing to record.
    if (variable == nullptr) continue;
    // An assignment to one element or field counts for the whole variable, as the index may not be
    // known until run time. Only clocks and regular integers are recorded; meta and static
    // variables are left out.
    std::vector<model::Variable*> pending{variable};
    while (!pending.empty()) {
      model::Variable* v = pending.back();
      pending.pop_back();
      for (model::Variable* c : v->children) pending.push_back(c);
      if (v->kind == model::VARIABLE_CLOCK) {
        clocks.insert(static_cast<model::ClockVariable*>(v)->clock);
      } else if (v->kind == model::VARIABLE_REGULAR) {
        integers.insert(static_cast<model::RegularVariable*>(v)->index);
      }
    }
  }
  edge.addClockDependencies(clocks);
  edge.addVariableDependencies(integers);
}

// --- Constraints and properties

verifier::TCTLExpressionRef CommonBuilder::buildConstraintExpression(const expression_t& e,
                                                                     const Scope& scope) {
  return compiler::buildConstraint(e, *this, scope);
}

// Needs the system from compileSystem. Properties see the global scope and reach into a process
// through its name, as in P.x.
verifier::TCTLExpressionRef CommonBuilder::compileProperty(const expression_t& property) {
  if (!system) throw base::Bug("Property compiled before the model");
  return buildConstraintExpression(property, globalScope);
}

}  // namespace compiler

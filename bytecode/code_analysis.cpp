#include "bytecode/code_analysis.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "state/variable.h"

namespace compiler {

namespace {

using ClockSet = std::set<int32_t>;

struct Value {
  bool known = false;
  int32_t value = 0;

  bool operator==(const Value&) const = default;
};

Value known(int32_t v) { return Value{true, v}; }

// The abstract machine at one code position: the operand stack of the current function and
// the clocks assigned on every path that reaches the position.
struct Frame {
  std::vector<Value> stack;
  ClockSet assigned;
};

// What every run from one entry that ends (halt, or return in a function) has in common.
struct Outcome {
  bool valid = true;  // false: the code could not be followed, nothing is known
  bool ends = false;  // some path reaches halt or return
  ClockSet assigned;  // meaningful when ends
  Value result;       // meaningful when ends
};

Outcome unfollowable() {
  Outcome out;
  out.valid = false;
  return out;
}

// A budget of instructions for one analysis, so that a pathological program cannot stall the
// set-up; running out gives up (nothing is known) rather than guessing.
constexpr int64_t STEP_BUDGET = 4'000'000;
// Calls nested deeper than this are treated as unknown functions.
constexpr int32_t MAX_CALL_DEPTH = 64;

int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The result of a binary operator on two known operands, or nullopt for the operators whose
// value the analysis does not compute (those that can fail on a state).
std::optional<int32_t> foldBinary(int32_t opcode, int32_t a, int32_t b) {
  switch (opcode) {
  case OP_PLUS: return wrap(int64_t{a} + b);
  case OP_MULT: return wrap(int64_t{a} * b);
  case OP_BAND: return a & b;
  case OP_BOR: return a | b;
  case OP_BXOR: return a ^ b;
  case OP_AND: return (a != 0 && b != 0) ? 1 : 0;
  case OP_LT: return a < b ? 1 : 0;
  case OP_LE: return a <= b ? 1 : 0;
  case OP_EQ: return a == b ? 1 : 0;
  case OP_MIN: return std::min(a, b);
  case OP_MAX: return std::max(a, b);
  default: return std::nullopt;
  }
}

class CodeWalker {
public:
  explicit CodeWalker(const Program& program)
      : code(program.getCode()), variables(program.getVariables()) {}

  Outcome walk(int32_t entry) { return walk(entry, 0); }

private:
  // The variable with this id, or null for an unknown value or an id outside the table.
  const model::Variable* variable(Value id) const {
    if (!id.known || id.value < 0 || static_cast<uint32_t>(id.value) >= variables.size()) {
      return nullptr;
    }
    return variables.get(id.value);
  }

  // Reading a variable without a state: constants and clock indices are fixed.
  Value read(Value id) const {
    const model::Variable* v = variable(id);
    if (v == nullptr) return Value{};
    if (v->kind == model::VARIABLE_CONSTANT) {
      return known(static_cast<const model::ConstantVariable*>(v)->value);
    }
    if (v->kind == model::VARIABLE_CLOCK) {
      return known(static_cast<const model::ClockVariable*>(v)->clock);
    }
    return Value{};
  }

  Value element(Value aggregate, Value index) const {
    const model::Variable* v = variable(aggregate);
    if (v == nullptr || !index.known || index.value < 0) return Value{};
    const model::Variable* child = v->child(static_cast<uint32_t>(index.value));
    return child == nullptr ? Value{} : known(child->id);
  }

  // Meets `incoming` into the frame at `position`; true when that frame changed.
  bool merge(std::map<int32_t, Frame>& frames, int32_t position, Frame incoming, bool& valid) {
    auto [it, inserted] = frames.try_emplace(position, std::move(incoming));
    if (inserted) return true;
    Frame& here = it->second;
    if (here.stack.size() != incoming.stack.size()) {
      valid = false;  // compiled code never joins paths of different stack heights
      return false;
    }
    bool changed = false;
    for (size_t k = 0; k < here.stack.size(); ++k) {
      if (here.stack[k].known && !(here.stack[k] == incoming.stack[k])) {
        here.stack[k] = Value{};
        changed = true;
      }
    }
    for (auto c = here.assigned.begin(); c != here.assigned.end();) {
      if (incoming.assigned.count(*c) == 0) {
        c = here.assigned.erase(c);
        changed = true;
      } else {
        ++c;
      }
    }
    return changed;
  }

  static void meetEnd(Outcome& out, const Frame& frame) {
    const Value top = frame.stack.empty() ? Value{} : frame.stack.back();
    if (!out.ends) {
      out.ends = true;
      out.assigned = frame.assigned;
      out.result = top;
      return;
    }
    ClockSet both;
    std::set_intersection(out.assigned.begin(), out.assigned.end(), frame.assigned.begin(),
                          frame.assigned.end(), std::inserter(both, both.end()));
    out.assigned = std::move(both);
    if (!(out.result == top)) out.result = Value{};
  }

  // What a call of the function at `entry` does, from the memo when it was seen before. A
  // function met again while it is being analysed (which the model builder forbids) or beyond
  // the depth limit is an unknown function.
  Outcome call(int32_t entry, int32_t depth) {
    const auto it = functions.find(entry);
    if (it != functions.end()) return it->second;
    if (depth >= MAX_CALL_DEPTH) return unfollowable();
    functions[entry] = unfollowable();
    const Outcome out = walk(entry, depth + 1);
    functions[entry] = out;
    return out;
  }

  Outcome walk(int32_t entry, int32_t depth) {
    Outcome out;
    std::map<int32_t, Frame> frames;
    std::set<int32_t> work;
    const auto size = static_cast<int32_t>(code.size());
    if (entry < 0 || entry >= size) return unfollowable();
    frames[entry] = Frame{};
    work.insert(entry);
    while (!work.empty()) {
      if (++steps > STEP_BUDGET) return unfollowable();
      const int32_t at = *work.begin();
      work.erase(work.begin());
      Frame f = frames[at];
      const int32_t opcode = code[static_cast<uint32_t>(at)];
      int32_t next = at + (hasOperand(opcode) ? 2 : 1);
      if (next > size) return unfollowable();
      const int32_t operand = hasOperand(opcode) ? code[static_cast<uint32_t>(at + 1)] : 0;
      std::vector<Value>& s = f.stack;
      auto need = [&s](size_t n) { return s.size() >= n; };
      std::optional<int32_t> jumpTarget;  // a second successor, for jmpz
      bool fallThrough = true;

      switch (opcode) {
      case OP_PUSH: s.push_back(known(operand)); break;
      case OP_LID: s.push_back(read(known(operand))); break;
      case OP_LOADVAR:
        if (!need(1)) return unfollowable();
        s.back() = read(s.back());
        break;
      case OP_PLUS:
      case OP_MULT:
      case OP_DIV:
      case OP_MOD:
      case OP_BAND:
      case OP_BOR:
      case OP_BXOR:
      case OP_BLSH:
      case OP_BRSH:
      case OP_AND:
      case OP_LT:
      case OP_LE:
      case OP_EQ:
      case OP_MIN:
      case OP_MAX: {
        if (!need(2)) return unfollowable();
        const Value b = s.back();
        s.pop_back();
        const Value a = s.back();
        std::optional<int32_t> r;
        if (a.known && b.known) r = foldBinary(opcode, a.value, b.value);
        s.back() = r ? known(*r) : Value{};
        break;
      }
      case OP_ASSIGN: {
        if (!need(2)) return unfollowable();
        s.pop_back();
        const model::Variable* target = variable(s.back());
        if (target != nullptr && target->kind == model::VARIABLE_CLOCK) {
          f.assigned.insert(static_cast<const model::ClockVariable*>(target)->clock);
        }
        break;
      }
      case OP_ASSIGNN:
      case OP_INCREMENT:
        if (!need(2)) return unfollowable();
        s.pop_back();
        break;
      case OP_UMINUS:
      case OP_NOT:
        if (!need(1)) return unfollowable();
        if (s.back().known) {
          const int32_t v = s.back().value;
          s.back() = known(opcode == OP_NOT ? (v == 0 ? 1 : 0) : wrap(-int64_t{v}));
        }
        break;
      case OP_COPY:
        if (!need(1)) return unfollowable();
        s.push_back(s.back());
        break;
      case OP_POP:
        if (!need(1)) return unfollowable();
        s.pop_back();
        break;
      case OP_SWAP:
        if (!need(2)) return unfollowable();
        std::swap(s[s.size() - 1], s[s.size() - 2]);
        break;
      case OP_CEXPR:
        if (!need(3)) return unfollowable();
        s.resize(s.size() - 2);
        s.back() = Value{};
        break;
      case OP_ARRAY: {
        if (!need(2)) return unfollowable();
        const Value index = s.back();
        s.pop_back();
        s.back() = element(s.back(), index);
        break;
      }
      case OP_JMP: next = operand; break;
      case OP_JMPZ: {
        if (!need(1)) return unfollowable();
        const Value condition = s.back();
        s.pop_back();
        if (!condition.known) {
          jumpTarget = operand;
        } else if (condition.value == 0) {
          next = operand;
        }
        break;
      }
      case OP_DATA:
        if (operand < 0 || operand > static_cast<int32_t>(STACK_WORDS)) return unfollowable();
        s.insert(s.end(), static_cast<size_t>(operand), Value{});
        break;
      case OP_HALT:
      case OP_RETURN:
        meetEnd(out, f);
        fallThrough = false;
        break;
      case OP_CALL: {
        if (!need(1) || !s.back().known) return unfollowable();
        const Outcome callee = call(s.back().value, depth);
        if (!callee.valid) {
          s.back() = Value{};  // an unknown function: it assigns nothing we can count on
        } else if (!callee.ends) {
          fallThrough = false;  // the function never returns, so no run gets past the call
        } else {
          s.back() = callee.result;
          f.assigned.insert(callee.assigned.begin(), callee.assigned.end());
        }
        break;
      }
      case OP_NOP: break;
      default: return unfollowable();
      }

      bool valid = true;
      if (jumpTarget) {
        if (*jumpTarget < 0 || *jumpTarget >= size) return unfollowable();
        if (merge(frames, *jumpTarget, f, valid)) work.insert(*jumpTarget);
      }
      if (fallThrough) {
        if (next < 0 || next >= size) return unfollowable();
        if (merge(frames, next, std::move(f), valid)) work.insert(next);
      }
      if (!valid) return unfollowable();
    }
    return out;
  }

  const std::vector<int32_t>& code;
  const model::VariableTable& variables;
  std::map<int32_t, Outcome> functions;
  int64_t steps = 0;
};

const ProgramExpression* asProgram(const Expression* expression) {
  return dynamic_cast<const ProgramExpression*>(expression);
}

}  // namespace

std::set<int32_t> mustAssignedClocks(const Expression* expression) {
  if (const auto* comma = dynamic_cast<const CommaExpression*>(expression)) {
    std::set<int32_t> both = mustAssignedClocks(comma->left.get());
    const std::set<int32_t> right = mustAssignedClocks(comma->right.get());
    both.insert(right.begin(), right.end());
    return both;
  }
  const ProgramExpression* program = asProgram(expression);
  if (program == nullptr) return {};
  const Outcome out = CodeWalker(*program->program).walk(program->entry);
  if (!out.valid || !out.ends) return {};
  return out.assigned;
}

std::optional<int32_t> constantValue(const Expression* expression) {
  if (const auto* constant = dynamic_cast<const Constant*>(expression)) return constant->value;
  if (const auto* product = dynamic_cast<const Product*>(expression)) {
    const std::optional<int32_t> a = constantValue(product->left.get());
    const std::optional<int32_t> b = constantValue(product->right.get());
    if (!a || !b) return std::nullopt;
    return product->apply(*a, *b);
  }
  const ProgramExpression* program = asProgram(expression);
  if (program == nullptr) return std::nullopt;
  const Outcome out = CodeWalker(*program->program).walk(program->entry);
  if (!out.valid || !out.ends || !out.result.known) return std::nullopt;
  return out.result.value;
}

}  // namespace compiler

// The byte-code interpreter: Program::run. The operand stack is a fixed array on the C++ stack
// with one spare slot below the first value; `sp` indexes the top. Every push is checked
// against the array's end, so a runaway program raises an error instead of overwriting memory.
// A call keeps three words below the callee's frame: the caller's frame index, the callee's
// entry (to count the steps of its body at the return) and the return position. The steps left
// are checked, and the interrupt flag polled, only at backward jumps and returns.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/errors.h"
#include "base/interrupt.h"
#include "bytecode/program.h"
#include "bytecode/run_steps.h"
#include "dbm/dbm.h"
#include "state/global_state.h"
#include "state/runtime_error.h"
#include "state/variable.h"

namespace compiler {

namespace {

using model::CannotEvaluateExpression;
using model::Variable;

[[noreturn]] void stackOverflow(int32_t line) {
  throw CannotEvaluateExpression("Stack overflow at line %d", line);
}

[[noreturn]] __attribute__((noinline, cold)) void stepsExhausted(uint64_t limit, int32_t line) {
  if (base::interruptRequested) throw base::Interrupted();
  throw CannotEvaluateExpression("Evaluation did not terminate within %llu steps at line %d",
                                 static_cast<unsigned long long>(limit), line);
}

int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Copies aggregate y into aggregate x element by element; false at the first rejection.
bool assignRecursive(model::PublicState& state, Variable* x, Variable* y) {
  if (x->children.empty()) return x->setValue(state, y->getValue(state));
  const size_t n = std::min(x->children.size(), y->children.size());
  for (size_t k = 0; k < n; ++k) {
    if (!assignRecursive(state, x->children[k], y->children[k])) return false;
  }
  return true;
}

}  // namespace

int32_t Program::run(model::PublicState& state, int32_t entry) const {
  int32_t stack[STACK_WORDS];
  int32_t sp = 0;  // stack[0] is the spare bottom slot
  int32_t frame = 0;
  const int32_t* const codeWords = code.data();
  const model::VariableTable& table = *variables;
  int32_t* const integers = state.getIntegers();
  int32_t pc = entry;
  // Goes below zero when the run has taken more steps than the limit.
  const uint64_t stepLimit = table.getContext().stepLimit;
  auto stepsLeft = static_cast<int64_t>(stepLimit);

  // The line of the instruction that started at `at`.
  auto lineOf = [this](int32_t at) { return lines[static_cast<uint32_t>(at)]; };
  // Counts the words of code that may repeat from here; at least one, so that no loop of
  // hand-made code can spin for free.
  auto countSteps = [&](int64_t words, int32_t at) {
    stepsLeft -= words > 0 ? words : 1;
    if (stepsLeft < 0 || base::interruptRequested) stepsExhausted(stepLimit, lineOf(at));
  };
  // Ids come from the compiler; one that is not in the table is our fault, not the model's.
  auto variableAt = [&table](int32_t id) -> Variable* {
    if (static_cast<uint32_t>(id) >= table.size()) throw base::Bug("Unknown variable %d", id);
    return table.get(id);
  };
  auto readVariable = [&](int32_t id) { return readValue(variableAt(id), integers, state); };

  for (;;) {
    const int32_t at = pc;
    const int32_t opcode = codeWords[pc++];
    switch (opcode) {
    case OP_PUSH:
      if (sp + 1 >= static_cast<int32_t>(STACK_WORDS)) stackOverflow(lineOf(at));
      stack[++sp] = codeWords[pc++];
      break;
    case OP_LOADVAR: stack[sp] = readVariable(stack[sp]); break;
    case OP_LID:
      if (sp + 1 >= static_cast<int32_t>(STACK_WORDS)) stackOverflow(lineOf(at));
      stack[++sp] = readVariable(codeWords[pc++]);
      break;
    case OP_PLUS:
      --sp;
      stack[sp] = wrapAdd(stack[sp], stack[sp + 1]);
      break;
    case OP_MULT:
      --sp;
      stack[sp] = wrapMul(stack[sp], stack[sp + 1]);
      break;
    case OP_DIV:
    case OP_MOD: {
      const int32_t b = stack[sp--];
      const int32_t a = stack[sp];
      if (b == 0) throw CannotEvaluateExpression("Division by zero at line %d", lineOf(at));
      if (b == -1) {  // avoids the trap of INT_MIN / -1; the remainder is always 0
        stack[sp] = opcode == OP_DIV ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : 0;
      } else {
        stack[sp] = opcode == OP_DIV ? a / b : a % b;
      }
      break;
    }
    case OP_BAND:
      --sp;
      stack[sp] &= stack[sp + 1];
      break;
    case OP_BOR:
      --sp;
      stack[sp] |= stack[sp + 1];
      break;
    case OP_BXOR:
      --sp;
      stack[sp] ^= stack[sp + 1];
      break;
    case OP_BLSH: {
      const int32_t b = stack[sp--];
      if (b < 0) {
        throw CannotEvaluateExpression("Left shift count is negative at line %d", lineOf(at));
      }
      stack[sp] = static_cast<int32_t>(static_cast<uint32_t>(stack[sp]) << (b % 32));
      break;
    }
    case OP_BRSH: {
      const int32_t b = stack[sp--];
      if (b < 0) {
        throw CannotEvaluateExpression("Right shift count is negative at line %d", lineOf(at));
      }
      stack[sp] >>= (b % 32);
      break;
    }
    case OP_AND:
      --sp;
      stack[sp] = (stack[sp] != 0 && stack[sp + 1] != 0) ? 1 : 0;
      break;
    case OP_LT:
      --sp;
      stack[sp] = stack[sp] < stack[sp + 1] ? 1 : 0;
      break;
    case OP_LE:
      --sp;
      stack[sp] = stack[sp] <= stack[sp + 1] ? 1 : 0;
      break;
    case OP_EQ:
      --sp;
      stack[sp] = stack[sp] == stack[sp + 1] ? 1 : 0;
      break;
    case OP_MIN:
      --sp;
      stack[sp] = stack[sp + 1] < stack[sp] ? stack[sp + 1] : stack[sp];
      break;
    case OP_MAX:
      --sp;
      stack[sp] = stack[sp + 1] > stack[sp] ? stack[sp + 1] : stack[sp];
      break;
    case OP_ASSIGN: {
      const int32_t v = stack[sp--];
      Variable* x = variableAt(stack[sp]);
      if (!x->setValue(state, v)) {
        assignmentOutOfRange(*x, lineOf(at));
      }
      break;
    }
    case OP_ASSIGNN: {
      Variable* y = variableAt(stack[sp--]);
      Variable* x = variableAt(stack[sp]);
      if (!assignRecursive(state, x, y)) {
        assignmentOutOfRange(*x, lineOf(at));
      }
      break;
    }
    case OP_INCREMENT: {
      const int32_t delta = stack[sp--];
      Variable* x = variableAt(stack[sp]);
      if (!x->increment(state, delta)) {
        throw CannotEvaluateExpression("Increment on variable %s at line %d is out of range",
                                       x->getName().c_str(), lineOf(at));
      }
      break;
    }
    case OP_UMINUS: stack[sp] = static_cast<int32_t>(0u - static_cast<uint32_t>(stack[sp])); break;
    case OP_NOT: stack[sp] = stack[sp] == 0 ? 1 : 0; break;
    case OP_COPY:
      if (sp + 1 >= static_cast<int32_t>(STACK_WORDS)) stackOverflow(lineOf(at));
      stack[sp + 1] = stack[sp];
      ++sp;
      break;
    case OP_POP: --sp; break;
    case OP_SWAP: {
      const int32_t top = stack[sp];
      stack[sp] = stack[sp - 1];
      stack[sp - 1] = top;
      break;
    }
    case OP_CEXPR: {
      const bool strict = codeWords[pc++] != 0;
      const int32_t c = stack[sp--];
      const int32_t y = stack[sp--];
      const int32_t x = stack[sp];
      model::GlobalState* global = state.getGlobalState();
      if (global == nullptr) {
        stack[sp] = 1;
      } else {
        const auto i = static_cast<uint32_t>(variableAt(x)->getValue(state));
        const auto j = static_cast<uint32_t>(variableAt(y)->getValue(state));
        if (i >= global->getDim() || j >= global->getDim()) {
          clockIndexOutOfRange(lineOf(at));
        }
        stack[sp] = zoneMeets(global->getZone(), global->getDim(), i, j, c, strict) ? 1 : 0;
      }
      break;
    }
    case OP_ARRAY: {
      const int32_t k = stack[sp--];
      if (k < 0) throw CannotEvaluateExpression("Negative array index at line %d", lineOf(at));
      const std::vector<Variable*>& elements = variableAt(stack[sp])->children;
      if (static_cast<uint32_t>(k) >= elements.size()) {
        throw CannotEvaluateExpression("Array index out of range at line %d", lineOf(at));
      }
      stack[sp] = elements[static_cast<uint32_t>(k)]->id;
      break;
    }
    case OP_JMP: {
      const int32_t target = codeWords[pc];
      if (target <= at) countSteps(int64_t{pc} + 1 - target, at);
      pc = target;
      break;
    }
    case OP_JMPZ: {
      const int32_t target = codeWords[pc++];
      if (stack[sp--] == 0) {
        if (target <= at) countSteps(int64_t{pc} - target, at);
        pc = target;
      }
      break;
    }
    case OP_DATA: {
      const int32_t n = codeWords[pc++];
      if (n < 0 || n >= static_cast<int32_t>(STACK_WORDS) - sp) stackOverflow(lineOf(at));
      sp += n;
      break;
    }
    case OP_HALT: return stack[sp];
    case OP_CALL: {
      if (sp + 2 >= static_cast<int32_t>(STACK_WORDS)) stackOverflow(lineOf(at));
      const int32_t target = stack[sp];
      stack[sp] = frame;     // the slot of the target holds the caller's frame,
      stack[++sp] = target;  // the next one the callee's entry
      stack[++sp] = pc;      // and the one above it the return position
      frame = sp + 1;
      pc = target;
      break;
    }
    case OP_RETURN: {
      if (frame == 0) throw base::Bug("Return outside a function at line %d", lineOf(at));
      countSteps(int64_t{pc} - stack[frame - 2], at);
      const int32_t v = stack[sp];
      const int32_t returnTo = stack[frame - 1];
      sp = frame - 3;
      frame = stack[sp];
      stack[sp] = v;
      pc = returnTo;
      break;
    }
    case OP_NOP: break;
    default: throw base::Bug("Unsupported operation");
    }
  }
}

}  // namespace compiler

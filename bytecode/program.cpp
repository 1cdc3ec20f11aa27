/*
 * Builds byte-code by appending to the code and line arrays in step, while lastInstruction
 * remembers the instruction the next emit may fold.
 */
#include "bytecode/program.h"

namespace compiler {

bool hasOperand(int32_t opcode) {
  switch (opcode) {
  case OP_PUSH:
  case OP_LID:
  case OP_CEXPR:
  case OP_JMP:
  case OP_JMPZ:
  case OP_DATA: return true;
  default: return false;
  }
}

int32_t Program::emit(int32_t line, Opcode opcode, int32_t operand) {
  if (lastInstruction >= 0 && code[static_cast<uint32_t>(lastInstruction)] == OP_PUSH) {
    const auto last = static_cast<uint32_t>(lastInstruction);
    if (opcode == OP_LOADVAR) {
      code[last] = OP_LID;
      return lastInstruction;
    }
    if (opcode == OP_UMINUS) {
      // Push 5 becomes push -5 in place; unsigned negation leaves INT_MIN unchanged.
      code[last + 1] = static_cast<int32_t>(0u - static_cast<uint32_t>(code[last + 1]));
      return lastInstruction;
    }
  }
  lastInstruction = static_cast<int32_t>(code.size());
  code.push_back(opcode);
  lines.push_back(line);
  if (hasOperand(opcode)) {
    code.push_back(operand);
    lines.push_back(line);
  }
  return lastInstruction;
}

int32_t Program::label() {
  // Without this, push 3, label, loadvar would fold into one lid, and a jump to the label would
  // skip the load.
  lastInstruction = -1;
  return static_cast<int32_t>(code.size());
}

int32_t Program::reserve(int32_t line, int32_t n) {
  const auto start = static_cast<int32_t>(code.size());
  for (int32_t k = 0; k < n; ++k) emit(line, OP_NOP);
  return start;
}

}  // namespace compiler

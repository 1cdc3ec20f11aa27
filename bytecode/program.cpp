/*
 * Builds the word array that Program::run executes and shortens constant sequences while they are
 * being appended. emit remembers the positions of the last two instructions, which tell it what
 * may still be rewritten; label forgets them, so code after a jump target is never merged into
 * code before it. The code and line arrays grow and shrink together, word for word. Copying and
 * scanning step from opcode to opcode with hasOperand.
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
      // Both opcodes take one operand, so `push 7; loadvar` becomes `lid 7` by changing a single
      // word.
      code[last] = OP_LID;
      return lastInstruction;
    }
    if (opcode == OP_UMINUS) {
      // Unsigned negation wraps as the interpreter's does: INT_MIN stays INT_MIN.
      code[last + 1] = static_cast<int32_t>(0u - static_cast<uint32_t>(code[last + 1]));
      return lastInstruction;
    }
    if (opcode == OP_ARRAY && foldConstantIndex()) return lastInstruction;
  }
  previousInstruction = lastInstruction;
  lastInstruction = static_cast<int32_t>(code.size());
  code.push_back(opcode);
  lines.push_back(line);
  if (hasOperand(opcode)) {
    code.push_back(operand);
    lines.push_back(line);
  }
  return lastInstruction;
}

bool Program::foldConstantIndex() {
  // The two pushes must be adjacent. With `push x` at 10 and `push k` at 12, word 11 receives the
  // element's id and the code is cut back to 12 words.
  if (previousInstruction < 0 || previousInstruction + 2 != lastInstruction) return false;
  const auto previous = static_cast<uint32_t>(previousInstruction);
  const auto last = static_cast<uint32_t>(lastInstruction);
  if (code[previous] != OP_PUSH) return false;
  const int32_t id = code[previous + 1];
  const int32_t k = code[last + 1];
  if (id < 0 || static_cast<uint32_t>(id) >= variables->size() || k < 0) return false;
  const model::Variable* element = variables->get(id)->child(static_cast<uint32_t>(k));
  if (element == nullptr) return false;  // out of range: the run reports it
  code[previous + 1] = element->id;
  code.resize(last);
  lines.resize(last);
  lastInstruction = previousInstruction;
  // The next push makes the surviving one previous again, so nested constant indices fold level by
  // level.
  previousInstruction = -1;
  return true;
}

void Program::emitCopy(int32_t from, int32_t to) {
  for (int32_t pc = from; pc < to;) {
    const auto at = static_cast<uint32_t>(pc);
    const bool withOperand = hasOperand(code[at]);
    pc += withOperand ? 2 : 1;
    emit(lines[at], static_cast<Opcode>(code[at]), withOperand ? code[at + 1] : 0);
  }
}

int32_t Program::straightReturn(int32_t entry, int32_t mostWords) const {
  const auto size = static_cast<int32_t>(code.size());
  for (int32_t pc = entry; pc >= 0 && pc < size && pc - entry < mostWords;) {
    switch (code[static_cast<uint32_t>(pc)]) {
    case OP_RETURN: return pc;
    case OP_JMP:
    case OP_JMPZ:
    case OP_CALL:
    case OP_DATA:
    case OP_HALT: return -1;
    default: break;
    }
    pc += hasOperand(code[static_cast<uint32_t>(pc)]) ? 2 : 1;
  }
  return -1;
}

int32_t Program::label() {
  lastInstruction = -1;
  previousInstruction = -1;
  return static_cast<int32_t>(code.size());
}

int32_t Program::reserve(int32_t line, int32_t n) {
  const auto start = static_cast<int32_t>(code.size());
  for (int32_t k = 0; k < n; ++k) emit(line, OP_NOP);
  return start;
}

}  // namespace compiler

// The byte-code of one compiled model: a flat array of 32-bit words for a small stack machine,
// with the source line of every word. The compiler appends to it through emit, label, reserve
// and patch; afterwards it is immutable and shared by every ProgramExpression of the model.
// Variables are addressed by their id in the model's VariableTable.
#pragma once

#include <cstdint>
#include <vector>

#include "base/object.h"
#include "state/public_state.h"
#include "state/variable_table.h"

namespace compiler {

// Opcode values are part of the compiled form: never renumber them. Operand-taking opcodes are
// OP_PUSH, OP_LID, OP_CEXPR, OP_JMP, OP_JMPZ and OP_DATA.
enum Opcode : int32_t {
  OP_PUSH = 0,     // n:  ... -> ... n
  OP_LOADVAR = 1,  //     ... x -> ... value of variable x
  OP_LID = 2,      // x:  ... -> ... value of variable x
  OP_PLUS = 3,     //     ... a b -> ... a + b (wraps)
  OP_MULT = 4,     //     ... a b -> ... a * b (wraps)
  OP_DIV = 5,      //     truncating; b = 0 is an error
  OP_MOD = 6,      //     remainder with the sign of a; b = 0 is an error
  OP_BAND = 7,
  OP_BOR = 8,
  OP_BXOR = 9,
  OP_BLSH = 10,  //     a << (b mod 32); b < 0 is an error
  OP_BRSH = 11,  //     a >> (b mod 32), arithmetic; b < 0 is an error
  OP_AND = 12,   //     1 when both are non-zero
  OP_LT = 13,
  OP_LE = 14,
  OP_EQ = 15,
  OP_MIN = 16,
  OP_MAX = 17,
  OP_ASSIGN = 18,     //     ... x v -> ... x, variable x := v
  OP_ASSIGNN = 19,    //     ... x y -> ... x, aggregate x := aggregate y element by element
  OP_INCREMENT = 20,  //    ... x d -> ... x, variable x += d
  OP_UMINUS = 21,
  OP_NOT = 22,
  OP_COPY = 23,
  OP_POP = 24,
  OP_SWAP = 25,
  OP_CEXPR = 26,   // s:  ... x y c -> ... 1 when the zone meets x - y < c (s != 0) or <= c
  OP_ARRAY = 27,   //     ... x k -> ... id of element k of x
  OP_JMP = 28,     // p
  OP_JMPZ = 29,    // p:  ... a -> ... ; jump when a = 0
  OP_DATA = 30,    // n:  reserve n stack words
  OP_HALT = 31,    //     the result is the top of the stack
  OP_CALL = 32,    //     ... t -> ... frame link; continue at t
  OP_RETURN = 33,  //     ... frame link ... v -> ... v
  OP_NOP = 34,
};

// True for the opcodes followed by one operand word.
bool hasOperand(int32_t opcode);

// Words of the operand stack of one run.
constexpr uint32_t STACK_WORDS = 1024;

class Program : public base::Object {
public:
  explicit Program(base::Ref<model::VariableTable> variables) : variables(std::move(variables)) {}

  // Appends one instruction and returns its position. Right after a `push n` (and not after a
  // label), `loadvar` rewrites it into `lid n` and `uminus` negates n instead of appending, and
  // `array` after `push x; push k` becomes `push` of element k of x when x has one; the
  // rewritten instruction's position is returned.
  int32_t emit(int32_t line, Opcode opcode, int32_t operand = 0);
  // The position of the next instruction: a jump target. No rewrite crosses it.
  int32_t label();
  // Appends n `nop`s to be patched later and returns the first one's position.
  int32_t reserve(int32_t line, int32_t n);
  // Appends a copy of the instructions in [from, to) with their lines, as emit would; the code
  // there must not jump.
  void emitCopy(int32_t from, int32_t to);
  // The return that ends the code from `entry` when that code runs straight to it (no jump,
  // call, halt or frame operation before it) within `mostWords` words; -1 otherwise.
  int32_t straightReturn(int32_t entry, int32_t mostWords) const;
  // Overwrites one code word (a jump target or a reserved slot).
  void patch(int32_t position, int32_t word) { code[static_cast<uint32_t>(position)] = word; }

  // Runs the code from `entry` on the state until `halt` and returns the top of the stack.
  // Throws CannotEvaluateExpression for run-time errors (assignments done before the failing
  // instruction stay done), among them a run that takes more than getStepLimit() steps, and
  // base::Bug for an opcode outside 0..34. Throws base::Interrupted once an interrupt is
  // requested while a loop or a function runs. No allocation.
  //
  // Steps are counted where code can repeat, not per instruction: a jump backwards counts the
  // words from its target to its end, and a return the words from the function's entry to the
  // return. Code between two such points only runs forwards, so the count bounds the words
  // executed, up to the length of the code the run started in.
  int32_t run(model::PublicState& state, int32_t entry) const;

  const std::vector<int32_t>& getCode() const { return code; }
  // Source line of the instruction (or operand) at a position.
  int32_t lineAt(int32_t position) const { return lines[static_cast<uint32_t>(position)]; }
  model::VariableTable& getVariables() const { return *variables; }
  // The memory the code and its lines take.
  size_t bytes() const { return (code.capacity() + lines.capacity()) * sizeof(int32_t); }

private:
  base::Ref<model::VariableTable> variables;
  std::vector<int32_t> code;
  // One line per code word (operands repeat their instruction's line), so that a failing
  // position maps to its line directly.
  std::vector<int32_t> lines;
  int32_t lastInstruction = -1;
  int32_t previousInstruction = -1;  // the one before lastInstruction, -1 across a label

  // `push x; push k; array` with a constant k naming an element of x: the element's id is
  // pushed instead. False, and nothing changed, otherwise.
  bool foldConstantIndex();
};

}  // namespace compiler

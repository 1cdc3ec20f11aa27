// Straight-line programs of the forms most guards, updates and properties compile to: reading
// one variable, comparing one variable with a constant, testing the zone against one clock
// constraint, and assigning constants to variables (clock resets among them). They are
// recognised once, when their expression is built, and then evaluated without the interpreter
// loop, with the results and the errors a run of the same code gives.
#pragma once

#include <cstdint>
#include <vector>

#include "bytecode/program.h"
#include "state/public_state.h"
#include "state/variable.h"

namespace compiler {

struct StraightLine {
  enum Kind : uint8_t {
    NONE,              // anything else: run the program
    READ,              // lid v; halt
    COMPARE,           // lid v; push c; op; [not]; halt, or with the operands swapped
    CLOCK_TEST,        // push x; push y; push c; cexpr s; halt, x and y clocks
    ASSIGN_CONSTANTS,  // (push v; push c; assign; pop;)* push v; push c; assign; halt
  };
  struct Assignment {
    model::Variable* variable;
    int32_t value;
    int32_t line;  // of the assign instruction
  };

  Kind kind = NONE;
  Opcode comparison = OP_NOP;  // OP_LT, OP_LE or OP_EQ
  bool variableFirst = false;  // the variable is the left operand of the comparison
  bool negated = false;        // a not follows the comparison
  bool strict = false;         // of the clock test
  model::Variable* variable = nullptr;
  int32_t constant = 0;  // the comparison's constant, or the clock test's bound
  uint32_t clockI = 0, clockJ = 0;
  int32_t line = 0;  // of the clock test
  std::vector<Assignment> assignments;
};

// The form of the code from `entry` to its halt; NONE when it is none of the above or when the
// code stops before a halt.
StraightLine recogniseStraightLine(const Program& program, int32_t entry);

// Evaluates a recognised form (kind != NONE) as Program::run would.
int32_t runStraightLine(const StraightLine& line, model::PublicState& state);

}  // namespace compiler

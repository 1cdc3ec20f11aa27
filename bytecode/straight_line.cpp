/*
 * Matches short jump-free code against four fixed instruction patterns and evaluates a match
 * directly, without an operand stack. Recognition first decodes the code into a small local array
 * and then tries the patterns on it; kind is set only once a pattern has matched completely, so a
 * failed attempt leaves it at NONE. Evaluation uses the same read, zone and error helpers as the
 * interpreter. The result keeps plain pointers to variables of the program's table and is usable
 * only while those exist.
 */
#include "bytecode/straight_line.h"

#include "base/errors.h"
#include "bytecode/run_steps.h"
#include "state/global_state.h"
#include "state/runtime_error.h"

namespace compiler {

namespace {

// Long enough for eight constant assignments; longer code is left to the interpreter.
constexpr uint32_t MOST_INSTRUCTIONS = 33;

// One decoded instruction; the operand is 0 when the opcode takes none.
struct Instruction {
  int32_t opcode;
  int32_t operand;
  int32_t at;  // position of the opcode word
};

// The instructions from `entry` up to and including the first halt, in `out`; 0 when the code
// ends before a halt, when it holds a jump, a call or a reserved slot, or when it is too long.
uint32_t readStraightCode(const Program& program, int32_t entry, Instruction* out) {
  const std::vector<int32_t>& code = program.getCode();
  const auto size = static_cast<int32_t>(code.size());
  int32_t pc = entry;
  // At most MOST_INSTRUCTIONS entries are written, which is the size of the caller's array. Eight
  // assignments need 8 * 4 = 32 of them.
  for (uint32_t n = 0; n < MOST_INSTRUCTIONS && pc >= 0 && pc < size;) {
    Instruction& i = out[n++];
    i.at = pc;
    i.opcode = code[static_cast<uint32_t>(pc++)];
    i.operand = 0;
    switch (i.opcode) {
    case OP_HALT: return n;
    case OP_JMP:
    case OP_JMPZ:
    case OP_CALL:
    case OP_RETURN:
    case OP_DATA:
    case OP_NOP: return 0;
    default: break;
    }
    if (hasOperand(i.opcode)) {
      if (pc >= size) return 0;
      i.operand = code[static_cast<uint32_t>(pc++)];
    }
  }
  return 0;
}

// Null for an id outside the table. The recognisers then decline, and the interpreter reports the
// bad id when the code runs.
model::Variable* variableOf(const Program& program, int32_t id) {
  const model::VariableTable& table = program.getVariables();
  return id >= 0 && static_cast<uint32_t>(id) < table.size() ? table.get(id) : nullptr;
}

bool isComparison(int32_t opcode) { return opcode == OP_LT || opcode == OP_LE || opcode == OP_EQ; }

// lid v; push c; op; [not]; halt, or push c; lid v; op; [not]; halt.
bool recogniseComparison(const Program& program, const Instruction* code, uint32_t n,
                         StraightLine& line) {
  // The length is tested first because entries of the array from n on are not initialised.
  if ((n != 4 && n != 5) || !isComparison(code[2].opcode)) return false;
  if (n == 5 && code[3].opcode != OP_NOT) return false;
  const bool variableFirst = code[0].opcode == OP_LID && code[1].opcode == OP_PUSH;
  if (!variableFirst && !(code[0].opcode == OP_PUSH && code[1].opcode == OP_LID)) return false;
  const Instruction& read = variableFirst ? code[0] : code[1];
  line.variable = variableOf(program, read.operand);
  if (line.variable == nullptr) return false;
  line.kind = StraightLine::COMPARE;
  line.comparison = static_cast<Opcode>(code[2].opcode);
  line.variableFirst = variableFirst;
  line.negated = n == 5;
  line.constant = variableFirst ? code[1].operand : code[0].operand;
  return true;
}

// push x; push y; push c; cexpr s; halt with clock variables x and y.
bool recogniseClockTest(const Program& program, const Instruction* code, uint32_t n,
                        StraightLine& line) {
  if (n != 5 || code[0].opcode != OP_PUSH || code[1].opcode != OP_PUSH ||
      code[2].opcode != OP_PUSH || code[3].opcode != OP_CEXPR) {
    return false;
  }
  const model::Variable* x = variableOf(program, code[0].operand);
  const model::Variable* y = variableOf(program, code[1].operand);
  // The kind check makes the casts below valid. It also lets the clock indices be taken once here,
  // where the interpreter reads them through getValue on each run.
  if (x == nullptr || y == nullptr || x->kind != model::VARIABLE_CLOCK ||
      y->kind != model::VARIABLE_CLOCK) {
    return false;
  }
  line.kind = StraightLine::CLOCK_TEST;
  line.clockI = static_cast<uint32_t>(static_cast<const model::ClockVariable*>(x)->clock);
  line.clockJ = static_cast<uint32_t>(static_cast<const model::ClockVariable*>(y)->clock);
  line.constant = code[2].operand;
  line.strict = code[3].operand != 0;
  line.line = program.lineAt(code[3].at);
  return true;
}

// (push v; push c; assign; pop;)* push v; push c; assign; halt.
bool recogniseAssignments(const Program& program, const Instruction* code, uint32_t n,
                          StraightLine& line) {
  // Every assignment takes four instructions, the last one closing with halt instead of pop. For n
  // = 8, index 3 must be a pop and index 7 the halt. The caller passes n > 0, so a match has at
  // least one assignment.
  if (n % 4 != 0) return false;
  std::vector<StraightLine::Assignment> assignments;
  for (uint32_t k = 0; k < n; k += 4) {
    if (code[k].opcode != OP_PUSH || code[k + 1].opcode != OP_PUSH ||
        code[k + 2].opcode != OP_ASSIGN || code[k + 3].opcode != (k + 4 == n ? OP_HALT : OP_POP)) {
      return false;
    }
    model::Variable* variable = variableOf(program, code[k].operand);
    if (variable == nullptr) return false;
    assignments.push_back({variable, code[k + 1].operand, program.lineAt(code[k + 2].at)});
  }
  line.kind = StraightLine::ASSIGN_CONSTANTS;
  line.assignments = std::move(assignments);
  return true;
}

}  // namespace

StraightLine recogniseStraightLine(const Program& program, int32_t entry) {
  Instruction code[MOST_INSTRUCTIONS];
  const uint32_t n = readStraightCode(program, entry, code);
  StraightLine line;
  // The count includes the halt, so a lone read has n = 2.
  if (n == 2 && code[0].opcode == OP_LID) {
    line.variable = variableOf(program, code[0].operand);
    if (line.variable != nullptr) line.kind = StraightLine::READ;
    return line;
  }
  // The order of the attempts does not matter: the third instruction is a comparison, a push or an
  // assign respectively, so no code fits two patterns.
  if (n > 0 && !recogniseComparison(program, code, n, line) &&
      !recogniseClockTest(program, code, n, line)) {
    recogniseAssignments(program, code, n, line);
  }
  return line;
}

int32_t runStraightLine(const StraightLine& line, model::PublicState& state) {
  switch (line.kind) {
  case StraightLine::READ: return readValue(line.variable, state.getIntegers(), state);
  case StraightLine::COMPARE: {
    const int32_t value = readValue(line.variable, state.getIntegers(), state);
    // The operands keep their order in the code: `push 3; lid v; lt` with v = 5 tests 3 < 5 and
    // gives 1, or 0 when a not follows.
    const int32_t left = line.variableFirst ? value : line.constant;
    const int32_t right = line.variableFirst ? line.constant : value;
    const bool holds = line.comparison == OP_LT   ? left < right
                       : line.comparison == OP_LE ? left <= right
                                                  : left == right;
    return holds != line.negated ? 1 : 0;
  }
  case StraightLine::CLOCK_TEST: {
    model::GlobalState* global = state.getGlobalState();
    // Without a global state there is no zone to test, and the constraint counts as met, as in the
    // interpreter.
    if (global == nullptr) return 1;
    const uint32_t dim = global->getDim();
    if (line.clockI >= dim || line.clockJ >= dim) {
      clockIndexOutOfRange(line.line);
    }
    return zoneMeets(global->getZone(), dim, line.clockI, line.clockJ, line.constant, line.strict)
               ? 1
               : 0;
  }
  case StraightLine::ASSIGN_CONSTANTS:
    // The assignments must run in code order, since a rejected one throws and leaves those before
    // it done.
    for (const StraightLine::Assignment& a : line.assignments) {
      if (!a.variable->setValue(state, a.value)) assignmentOutOfRange(*a.variable, a.line);
    }
    // An assign leaves its variable's id on the stack and the pops drop the earlier ones, so the
    // last id is the result. The list must not be empty here.
    return line.assignments.back().variable->id;
  case StraightLine::NONE: break;
  }
  throw base::Bug("Straight-line evaluation of a general program");
}

}  // namespace compiler

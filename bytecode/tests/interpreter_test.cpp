#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/interrupt.h"
#include "bytecode/expression.h"
#include "bytecode/program.h"
#include "dbm/dbm.h"
#include "state/model_context.h"
#include "state/runtime_error.h"
#include "state/state_pool.h"
#include "state/substitute_states.h"

namespace compiler {
namespace {

// Initialised by position, so a listing that sets a line for an instruction without an operand
// still has to write the operand as 0, as in {OP_MOD, 0, 3}.
struct Instr {
  Opcode op;
  int32_t operand = 0;
  int32_t line = 1;
};

// Integers a in [0, 3] and b in [-10, 10], arrays p[2] over [0, 5] and q[2] over [0, 10], clocks
// x and y; the state holds a = 3, b = -4, p = {0, 0}, q = {1, 7} and the zone 2 <= x <= 5,
// y = 0 + unbounded.
class InterpreterTest : public ::testing::Test {
protected:
  // Table indices, in the order in which SetUp() registers the variables; adding one there means
  // adding it here at the same place. They are not positions in the state's integers, because the
  // arrays take an entry of their own: q[1] has index 7 here but is integer 5.
  enum Ids { A, B, P, P0, P1, Q, Q0, Q1, REF, X, Y, S };

  void SetUp() override {
    using namespace model;
    // The reference clock has to come first: index 0 is what the bounds of the zone below are
    // measured against.
    context->clocks.addClock("t(0)");
    context->clocks.addClock("x");
    context->clocks.addClock("y");
    context->integers.add("a", 0, 3, 0);
    context->integers.add("b", -10, 10, 0);
    context->integers.add("p[0]", 0, 5, 0);
    context->integers.add("p[1]", 0, 5, 0);
    context->integers.add("q[0]", 0, 10, 0);
    context->integers.add("q[1]", 0, 10, 0);
    // The last argument is the variable's place among the integers added above. An aggregate has
    // none and only serves as parent of its elements.
    table->addRegular(nullptr, "a", 0);
    table->addRegular(nullptr, "b", 1);
    Variable* p = table->addAggregate(nullptr, "p");
    table->addRegular(p, "p[0]", 2);
    table->addRegular(p, "p[1]", 3);
    Variable* q = table->addAggregate(nullptr, "q");
    table->addRegular(q, "q[0]", 4);
    table->addRegular(q, "q[1]", 5);
    table->addClock(nullptr, "t(0)", 0);
    table->addClock(nullptr, "x", 1);
    table->addClock(nullptr, "y", 2);
    table->addStatic(nullptr, "s", "f.s", 0, 1);
    pool.registerLocation(0, nullptr, 0);
    state = pool.createState();
    state->setLocationIndex(0, 0);
    // In the order of context->integers: a, b, p[0], p[1], q[0], q[1].
    const int32_t values[] = {3, -4, 0, 0, 1, 7};
    std::copy(std::begin(values), std::end(values), state->getIntegers());
    int32_t* d = state->getZone();
    dbmMakeUnconstrained(d, 3);
    // Each entry bounds the difference of two clocks: x - t(0) <= 5, and t(0) - x <= -2, which is
    // x >= 2.
    const ClockConstraint box[] = {{1, 0, dbmWeakBound(5)}, {0, 1, dbmWeakBound(-2)}};
    ASSERT_TRUE(state->constrain(box, 2));
  }
  void TearDown() override { state->release(); }

  // Replaces the fixture's program, so use the returned reference only until the next call.
  // Instructions pass through emit(), which may fold one into the push before it; addresses in a
  // listing must be counted after that folding.
  Program& assemble(const std::vector<Instr>& code) {
    program = new Program(table);
    for (const Instr& i : code) {
      if (i.op == OP_NOP && i.operand == -1) {
        program->label();  // {OP_NOP, -1} in a listing stands for a label
      } else {
        program->emit(i.line, i.op, i.operand);
      }
    }
    return *program;
  }
  int32_t run(const std::vector<Instr>& code) { return assemble(code).run(*state, 0); }
  // Only evaluation errors become text. A base::Bug or base::Interrupted passes through, which is
  // why the tests for those call run() themselves.
  std::string failure(const std::vector<Instr>& code) {
    try {
      run(code);
    } catch (const model::CannotEvaluateExpression& e) {
      return e.what();
    }
    return "no error";
  }

  // The order of these members matters: the table and the pool are built from the context, so it
  // must be declared before them.
  base::Ref<model::ModelContext> context{new model::ModelContext};
  base::Ref<model::VariableTable> table = new model::VariableTable(context);
  model::StatePool pool{*context, nullptr, 1};
  model::GlobalState* state = nullptr;
  base::Ref<Program> program;
};

// Emits no word of its own; it marks the next address as a possible jump target, which keeps
// emit() from folding across it.
const Instr LABEL{OP_NOP, -1};

TEST_F(InterpreterTest, ArithmeticWrapsAndDivisionTruncates) {
  struct Case {
    int32_t a, b;
    Opcode op;
    int32_t expected;
  };
  // Quotient and remainder belong together: 7 / -2 is -3 and leaves 1, since -3 * -2 + 1 = 7.
  // Overflow wraps to 32 bits, even for INT_MIN / -1, which is undefined in plain C++. Shift
  // counts are taken modulo 32, so 1 << 33 is 1 << 1 = 2. OP_AND is logical: -2 and 5 give 1,
  // where the bitwise result would be 4.
  const Case cases[] = {
      {7, 2, OP_MOD, 1},          {-7, 2, OP_MOD, -1},
      {7, -2, OP_MOD, 1},         {7, -2, OP_DIV, -3},
      {-7, 2, OP_DIV, -3},        {INT_MIN, -1, OP_DIV, INT_MIN},
      {INT_MIN, -1, OP_MOD, 0},   {INT_MAX, 1, OP_PLUS, INT_MIN},
      {65536, 65536, OP_MULT, 0}, {1, 33, OP_BLSH, 2},
      {-8, 1, OP_BRSH, -4},       {1, 31, OP_BLSH, INT_MIN},
      {6, 3, OP_BAND, 2},         {6, 3, OP_BOR, 7},
      {6, 3, OP_BXOR, 5},         {2, 0, OP_AND, 0},
      {-2, 5, OP_AND, 1},         {2, 3, OP_LT, 1},
      {3, 3, OP_LT, 0},           {3, 3, OP_LE, 1},
      {3, 3, OP_EQ, 1},           {-3, 3, OP_MIN, -3},
      {-3, 3, OP_MAX, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + std::string(" op").append(std::to_string(c.op)) +
                 std::string(" ").append(std::to_string(c.b)));
    // The left operand is pushed first, so the right one lies on top when the operator runs.
    EXPECT_EQ(run({{OP_PUSH, c.a}, {OP_PUSH, c.b}, {c.op}, {OP_HALT}}), c.expected);
  }
}

TEST_F(InterpreterTest, UnaryAndStackInstructions) {
  // Without the label emit() would negate the push's operand itself and the interpreter's
  // OP_UMINUS would never run. Negating INT_MIN wraps back to INT_MIN.
  EXPECT_EQ(run({{OP_PUSH, INT_MIN}, LABEL, {OP_UMINUS}, {OP_HALT}}), INT_MIN);
  EXPECT_EQ(run({{OP_PUSH, 5}, LABEL, {OP_UMINUS}, {OP_HALT}}), -5);
  EXPECT_EQ(run({{OP_PUSH, 0}, {OP_NOT}, {OP_HALT}}), 1);
  EXPECT_EQ(run({{OP_PUSH, -9}, {OP_NOT}, {OP_HALT}}), 0);
  EXPECT_EQ(run({{OP_PUSH, 4}, {OP_COPY}, {OP_PLUS}, {OP_HALT}}), 8);
  // After the swap the 4 is on top; the pop removes it and leaves the 1.
  EXPECT_EQ(run({{OP_PUSH, 4}, {OP_PUSH, 1}, {OP_SWAP}, {OP_POP}, {OP_HALT}}), 1);
}

TEST_F(InterpreterTest, RunTimeErrorsCarryTheInstructionsLine) {
  struct Case {
    std::vector<Instr> code;
    const char* message;
  };
  // Only the failing instruction has a line other than 1, so the message proves whose line was
  // taken. The values lie just past a limit: p has two elements, so index 2 is the first beyond
  // it; a is already 3, the top of its range, so adding 1 fails; s ends at 1. The static variable
  // is reported by its second name, f.s.
  const Case cases[] = {
      {{{OP_PUSH, 7}, {OP_PUSH, 0}, {OP_MOD, 0, 3}, {OP_HALT}}, "Division by zero at line 3"},
      {{{OP_PUSH, 7}, {OP_PUSH, 0}, {OP_DIV, 0, 4}, {OP_HALT}}, "Division by zero at line 4"},
      {{{OP_PUSH, 7}, {OP_PUSH, -1}, {OP_BLSH, 0, 5}, {OP_HALT}},
       "Left shift count is negative at line 5"},
      {{{OP_PUSH, 7}, {OP_PUSH, -1}, {OP_BRSH, 0, 6}, {OP_HALT}},
       "Right shift count is negative at line 6"},
      {{{OP_PUSH, P}, {OP_PUSH, -1}, {OP_ARRAY, 0, 7}, {OP_HALT}},
       "Negative array index at line 7"},
      {{{OP_PUSH, P}, {OP_PUSH, 2}, {OP_ARRAY, 0, 8}, {OP_HALT}},
       "Array index out of range at line 8"},
      {{{OP_PUSH, A}, {OP_PUSH, 4}, {OP_ASSIGN, 0, 9}, {OP_HALT}},
       "Assignment to variable a at line 9 is out of range"},
      {{{OP_PUSH, A}, {OP_PUSH, 1}, {OP_INCREMENT, 0, 10}, {OP_HALT}},
       "Increment on variable a at line 10 is out of range"},
      {{{OP_PUSH, S}, {OP_PUSH, 2}, {OP_ASSIGN, 0, 11}, {OP_HALT}},
       "Assignment to variable f.s at line 11 is out of range"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure(c.code), c.message);
  }
  EXPECT_EQ(state->getIntegers()[0], 3);  // the rejected assignment kept a's value
}

TEST_F(InterpreterTest, VariablesAreReadAndWrittenThroughTheTable) {
  EXPECT_EQ(run({{OP_PUSH, B}, {OP_LOADVAR}, {OP_HALT}}), -4);
  // The push and the load were folded into one OP_LID, so the run above tested that instruction;
  // the array read below keeps a separate OP_LOADVAR, as its variable is known only at run time.
  EXPECT_EQ(program->getCode()[0], OP_LID);
  EXPECT_EQ(run({{OP_PUSH, Q}, {OP_PUSH, 1}, {OP_ARRAY}, {OP_LOADVAR}, {OP_HALT}}), 7);
  // An assignment and an increment both leave the variable's index on the stack, so they can be
  // chained: b becomes 2, then 2 + 3 = 5, and the last load reads it.
  EXPECT_EQ(run({{OP_PUSH, B},
                 {OP_PUSH, 2},
                 {OP_ASSIGN},
                 {OP_PUSH, 3},
                 {OP_INCREMENT},
                 {OP_LOADVAR},
                 {OP_HALT}}),
            5);
  EXPECT_EQ(state->getIntegers()[1], 5);
  // Through a recording state, reads and writes go to its private copies.
  model::RegionRecorder recorder(state, 6, 0);
  // Uses assemble() directly because run() is bound to the fixture's own state.
  assemble({{OP_PUSH, B}, {OP_PUSH, -1}, {OP_ASSIGN}, {OP_LOADVAR}, {OP_HALT}});
  EXPECT_EQ(program->run(recorder, 0), -1);
  EXPECT_EQ(state->getIntegers()[1], 5);
}

TEST_F(InterpreterTest, AssignNCopiesElementwiseAndStopsAtTheFirstRejection) {
  EXPECT_EQ(failure({{OP_PUSH, P}, {OP_PUSH, Q}, {OP_ASSIGNN, 0, 2}, {OP_HALT}}),
            "Assignment to variable p at line 2 is out of range");
  EXPECT_EQ(state->getIntegers()[2], 1);  // p[0] := q[0] happened before q[1] = 7 was refused
  EXPECT_EQ(state->getIntegers()[3], 0);
  // Brings q[1] into the range of p[1], which ends at 5, so the same copy now succeeds.
  state->getIntegers()[5] = 4;
  run({{OP_PUSH, P}, {OP_PUSH, Q}, {OP_ASSIGNN}, {OP_HALT}});
  EXPECT_EQ(state->getIntegers()[3], 4);
}

TEST_F(InterpreterTest, ClockTestAsksWhetherTheZoneMeetsTheConstraint) {
  struct Case {
    int32_t c;
    bool strict;
    int32_t expected;
  };
  // The test asks whether some point of the zone satisfies x < c or x <= c, not whether all do.
  // With x in [2, 5], x < 2 has no solution and x <= 2 has one; x < 5 answers 1 although x = 5 is
  // in the zone too.
  const Case cases[] = {
      {2, true, 0},        {2, false, 1},      {5, true, 1},
      {1, false, 0},       {INT_MAX, true, 1},  // no bound at all
      {INT_MIN, false, 0},                      // nothing satisfies it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.c) + (c.strict ? " <" : " <="));
    EXPECT_EQ(run({{OP_PUSH, X}, {OP_PUSH, REF}, {OP_PUSH, c.c}, {OP_CEXPR, c.strict}, {OP_HALT}}),
              c.expected);
  }
  // Without a GlobalState the test cannot be decided and answers 1.
  model::RegionRecorder recorder(state, 6, 0);
  // The constraint x <= 1 contradicts the zone and gives 0 on the real state, so the 1 expected
  // here can only come from the undecided case.
  assemble({{OP_PUSH, X}, {OP_PUSH, REF}, {OP_PUSH, 1}, {OP_CEXPR, 0}, {OP_HALT}});
  EXPECT_EQ(program->run(recorder, 0), 1);
}

TEST_F(InterpreterTest, JumpsAndFunctionCalls) {
  // push 0; jmpz L; push 1; halt; L: push 2; halt
  EXPECT_EQ(
      run({{OP_PUSH, 0}, {OP_JMPZ, 7}, {OP_PUSH, 1}, {OP_HALT}, LABEL, {OP_PUSH, 2}, {OP_HALT}}),
      2);
  // main: push 100; push F; call; plus; halt.  F (at 7): data 1; lid a; push 1; plus; return.
  EXPECT_EQ(run({{OP_PUSH, 100},
                 {OP_PUSH, 7},
                 {OP_CALL},
                 {OP_PLUS},
                 {OP_HALT},
                 LABEL,
                 {OP_DATA, 1},
                 {OP_LID, A},
                 {OP_PUSH, 1},
                 {OP_PLUS},
                 {OP_RETURN}}),
            104);
  // The jump takes words 0 and 1 and the skipped push words 2 and 3, so the label is at 4.
  EXPECT_EQ(run({{OP_JMP, 4}, {OP_PUSH, 1}, LABEL, {OP_PUSH, 9}, {OP_HALT}}), 9);
}

TEST_F(InterpreterTest, StackOverflowIsAnErrorNotACrash) {
  // L: push 1; jmp L
  EXPECT_EQ(failure({{OP_PUSH, 1, 12}, {OP_JMP, 0}}), "Stack overflow at line 12");
  // A data block is checked as a whole before it is used; a negative size is refused with the same
  // message as one that is too large.
  EXPECT_EQ(failure({{OP_DATA, 5000, 13}, {OP_HALT}}), "Stack overflow at line 13");
  EXPECT_EQ(failure({{OP_DATA, -1, 14}, {OP_HALT}}), "Stack overflow at line 14");
  // A recursion that never returns: F (at 0): push 0; call.
  EXPECT_EQ(failure({{OP_PUSH, 0, 15}, {OP_CALL, 0, 15}}), "Stack overflow at line 15");
}

// Steps are counted at backward jumps (the words of the loop) and at returns (the words of the
// function's body), so a loop that never ends and one that calls a long function both run out.
TEST_F(InterpreterTest, LoopsAndCallsRunOutOfSteps) {
  context->stepLimit = 500;
  // while (b < 10) b++; then b: 14 turns of 15 words each.
  const std::vector<Instr> countToTen = {{OP_LID, B},  {OP_PUSH, 10}, {OP_LT},        {OP_JMPZ, 15},
                                         {OP_PUSH, B}, {OP_PUSH, 1},  {OP_INCREMENT}, {OP_POP},
                                         {OP_JMP, 0},  LABEL,         {OP_LID, B, 9}, {OP_HALT}};
  // F at 10 adds 1 to b (whose domain ends at 10) behind 60 words of padding; main calls it
  // for ever. Counting only the calls' loop, b would overflow after 15 calls; counting the
  // body, the steps run out first.
  std::vector<Instr> callLongFunction = {{OP_PUSH, 10},  {OP_CALL}, {OP_POP},     {OP_JMP, 0},
                                         LABEL,          {OP_NOP},  {OP_PUSH, B}, {OP_PUSH, 1},
                                         {OP_INCREMENT}, {OP_POP}};
  for (int k = 0; k < 60; ++k) callLongFunction.push_back({OP_NOP, 0, 7});
  callLongFunction.push_back({OP_RETURN, 0, 7});
  struct Case {
    const char* name;
    std::vector<Instr> code;
    const char* message;
  };
  const Case cases[] = {
      {"jmp to itself",
       {{OP_JMP, 0, 3}},
       "Evaluation did not terminate within 500 steps at line 3"},
      {"jmpz back",
       {{OP_PUSH, 0, 4}, {OP_JMPZ, 0, 4}},
       "Evaluation did not terminate within 500 steps at line 4"},
      {"counting to ten", countToTen, "no error"},
      {"long function", callLongFunction,
       "Evaluation did not terminate within 500 steps at line 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure(c.code), c.message);
    // The counting loop leaves b at 10; without this reset a later case would start from there.
    state->getIntegers()[1] = -4;
  }
  // The same loop with fewer steps than its 14 turns take.
  context->stepLimit = 14 * 15 - 1;
  EXPECT_EQ(failure(countToTen), "Evaluation did not terminate within 209 steps at line 1");
  context->stepLimit = 14 * 15;
  EXPECT_EQ(run(countToTen), 10);
}

TEST_F(InterpreterTest, InterruptStopsALoopAtOnce) {
  // A process-wide flag. It is looked at on backward jumps, so the endless loop throws while the
  // straight listing below finishes with the flag still set.
  base::interruptRequested = 1;
  EXPECT_THROW(run({{OP_JMP, 0}}), base::Interrupted);
  // Straight code runs to its end: it cannot take long.
  EXPECT_EQ(run({{OP_PUSH, 2}, {OP_HALT}}), 2);
  // Must be cleared again, or loops in later tests of the same process would throw as well.
  base::interruptRequested = 0;
}

TEST_F(InterpreterTest, CompilerFaultsAreBugsNotMemoryErrors) {
  struct Case {
    std::vector<Instr> code;
    const char* message;
  };
  // The push of -1 and its load are folded by emit(), so the first two cases both reach OP_LID
  // with an index outside the table.
  const Case cases[] = {
      {{{OP_LID, 999}, {OP_HALT}}, "Unknown variable 999"},
      {{{OP_PUSH, -1}, {OP_LOADVAR}, {OP_HALT}}, "Unknown variable -1"},
      {{{OP_PUSH, A}, {OP_PUSH, REF}, {OP_PUSH, 1}, {OP_CEXPR, 0, 3}, {OP_HALT}},
       "Clock index out of range at line 3"},  // a = 3 is no clock of this zone
      {{{OP_PUSH, 1}, {OP_RETURN, 0, 4}}, "Return outside a function at line 4"},
  };
  for (const Case& c : cases) {
    try {
      run(c.code);
      // Reached only when no exception came; FAIL() also leaves the test, so the remaining cases
      // are not run.
      FAIL() << c.message;
    } catch (const base::Bug& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(InterpreterTest, UnknownOpcodesAreBugs) {
  for (int32_t word : {35, -1, 1000}) {
    Program& p = assemble({{OP_PUSH, 1}, {OP_NOP}, {OP_HALT}});
    // The push fills words 0 and 1, so word 2 is the nop. Patching it puts in a raw number that is
    // no Opcode, negative ones included.
    p.patch(2, word);
    try {
      p.run(*state, 0);
      FAIL() << word;
    } catch (const base::Bug& e) {
      EXPECT_STREQ(e.what(), "Unsupported operation");
    }
  }
}

// What one evaluation did: its value or its error, and the integers, statics and zone after it.
struct Outcome {
  std::string result;
  std::vector<int32_t> after;

  bool operator==(const Outcome&) const = default;
};

// The forms evaluated without the interpreter loop give what a run of the same code gives,
// value, error and effects alike.
TEST_F(InterpreterTest, StraightLineFormsEvaluateAsTheirRuns) {
  const std::vector<std::vector<Instr>> forms = {
      {{OP_LID, A}, {OP_HALT}},
      {{OP_LID, S}, {OP_HALT}},
      {{OP_LID, X}, {OP_HALT}},
      {{OP_LID, P}, {OP_HALT}},  // an aggregate has no value: a bug either way
      {{OP_LID, A}, {OP_PUSH, 3}, {OP_LT}, {OP_HALT}},
      {{OP_LID, A}, {OP_PUSH, 3}, {OP_LE}, {OP_HALT}},
      {{OP_PUSH, -5}, {OP_LID, B}, {OP_LT}, {OP_HALT}},
      {{OP_PUSH, -4}, {OP_LID, B}, {OP_LE}, {OP_NOT}, {OP_HALT}},
      {{OP_LID, B}, {OP_PUSH, -4}, {OP_EQ}, {OP_HALT}},
      {{OP_LID, B}, {OP_PUSH, -4}, {OP_EQ}, {OP_NOT}, {OP_HALT}},
      {{OP_PUSH, X}, {OP_PUSH, REF}, {OP_PUSH, 2}, {OP_CEXPR, 1}, {OP_HALT}},
      {{OP_PUSH, X}, {OP_PUSH, REF}, {OP_PUSH, 2}, {OP_CEXPR, 0}, {OP_HALT}},
      {{OP_PUSH, REF}, {OP_PUSH, X}, {OP_PUSH, -5}, {OP_CEXPR, 1}, {OP_HALT}},
      {{OP_PUSH, Y}, {OP_PUSH, X}, {OP_PUSH, -6}, {OP_CEXPR, 0}, {OP_HALT}},
      {{OP_PUSH, A}, {OP_PUSH, 2}, {OP_ASSIGN}, {OP_HALT}},
      {{OP_PUSH, A}, {OP_PUSH, 4}, {OP_ASSIGN, 0, 9}, {OP_HALT}},
      {{OP_PUSH, X}, {OP_PUSH, 0}, {OP_ASSIGN}, {OP_HALT}},
      {{OP_PUSH, X}, {OP_PUSH, -1}, {OP_ASSIGN, 0, 5}, {OP_HALT}},
      {{OP_PUSH, B},
       {OP_PUSH, -1},
       {OP_ASSIGN},
       {OP_POP},
       {OP_PUSH, Y},
       {OP_PUSH, 3},
       {OP_ASSIGN},
       {OP_POP},
       {OP_PUSH, S},
       {OP_PUSH, 2, 6},
       {OP_ASSIGN, 0, 6},
       {OP_HALT}},  // b and y are set before s refuses 2
      {{OP_PUSH, P0},
       {OP_PUSH, 5},
       {OP_ASSIGN},
       {OP_POP},
       {OP_PUSH, S},
       {OP_PUSH, 1},
       {OP_ASSIGN},
       {OP_HALT}},
  };
  const std::vector<int32_t> integers(state->getIntegers(), state->getIntegers() + 6);
  const std::vector<int32_t> zone(state->getZone(), state->getZone() + 9);
  auto outcome = [&](const std::function<int32_t()>& evaluate) {
    std::copy(integers.begin(), integers.end(), state->getIntegers());
    std::copy(zone.begin(), zone.end(), state->getZone());
    state->getStatics()[0] = 0;
    Outcome o;
    try {
      o.result = std::to_string(evaluate());
    } catch (const std::exception& e) {
      o.result = e.what();
    }
    o.after.assign(state->getIntegers(), state->getIntegers() + 6);
    o.after.insert(o.after.end(), state->getZone(), state->getZone() + 9);
    o.after.push_back(state->getStatics()[0]);
    return o;
  };
  for (size_t k = 0; k < forms.size(); ++k) {
    SCOPED_TRACE("form " + std::to_string(k));
    assemble(forms[k]);
    base::Ref<ProgramExpression> expression = new ProgramExpression(program, 0);
    EXPECT_TRUE(expression->isStraightLine());
    const Outcome fast = outcome([&] { return expression->evaluate(*state); });
    const Outcome interpreted = outcome([&] { return program->run(*state, 0); });
    EXPECT_EQ(fast.result, interpreted.result);
    EXPECT_EQ(fast.after, interpreted.after);
  }
  // A recording state has no zone to test: the clock test answers 1, as a run does.
  model::RegionRecorder recorder(state, 6, 0);
  assemble({{OP_PUSH, X}, {OP_PUSH, REF}, {OP_PUSH, 1}, {OP_CEXPR, 0}, {OP_HALT}});
  EXPECT_EQ(base::Ref<ProgramExpression>(new ProgramExpression(program, 0))->evaluate(recorder), 1);
}

TEST_F(InterpreterTest, OtherCodeIsLeftToTheInterpreter) {
  const std::vector<std::vector<Instr>> others = {
      {{OP_LID, A}},               // no halt
      {{OP_LID, 999}, {OP_HALT}},  // unknown variable: the run's bug
      {{OP_PUSH, A}, {OP_PUSH, REF}, {OP_PUSH, 1}, {OP_CEXPR, 0}, {OP_HALT}},  // a is no clock
      {{OP_PUSH, A}, {OP_PUSH, 1}, {OP_INCREMENT}, {OP_HALT}},
      {{OP_PUSH, A}, {OP_LID, B}, {OP_ASSIGN}, {OP_HALT}},  // a value read from the state
      {{OP_LID, A}, {OP_LID, B}, {OP_LT}, {OP_HALT}},
      {{OP_PUSH, 0}, {OP_JMPZ, 5}, {OP_LID, A}, {OP_HALT}},
      {{OP_PUSH, A}, {OP_PUSH, 2}, {OP_ASSIGN}, {OP_POP}, {OP_PUSH, 0}, {OP_HALT}},
  };
  for (size_t k = 0; k < others.size(); ++k) {
    SCOPED_TRACE("code " + std::to_string(k));
    assemble(others[k]);
    EXPECT_FALSE(base::Ref<ProgramExpression>(new ProgramExpression(program, 0))->isStraightLine());
  }
}

}  // namespace
}  // namespace compiler

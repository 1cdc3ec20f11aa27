/*
 * Checks the words a Program holds after emitting, labelling, reserving and patching, without
 * running them. An instruction emitted right after a push may be folded into it, and the returned
 * addresses show whether that happened: 0 means the push was rewritten in place, 2 means a new
 * word was appended.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bytecode/program.h"

namespace compiler {
namespace {

using Words = std::vector<int32_t>;

// The load turns the push's opcode into OP_LID and keeps the operand, so no word is added.
TEST(Program, PushThenLoadvarBecomesLid) {
  Program p(new model::VariableTable(new model::ModelContext));
  EXPECT_EQ(p.emit(1, OP_PUSH, 3), 0);
  EXPECT_EQ(p.emit(1, OP_LOADVAR), 0);
  EXPECT_EQ(p.getCode(), (Words{OP_LID, 3}));
}

TEST(Program, PushThenUminusNegatesTheOperand) {
  Program p(new model::VariableTable(new model::ModelContext));
  p.emit(1, OP_PUSH, 5);
  EXPECT_EQ(p.emit(1, OP_UMINUS), 0);
  EXPECT_EQ(p.getCode(), (Words{OP_PUSH, -5}));
  p.emit(1, OP_UMINUS);  // still right after the push: negated back
  EXPECT_EQ(p.getCode(), (Words{OP_PUSH, 5}));
}

// A jump to the label would arrive without having run the push, so the second instruction must
// stay separate. After OP_LID the operand is a variable's index, not the value on the stack, so
// negating or loading it at compile time would be wrong.
TEST(Program, NoRewriteAcrossALabelOrAfterOtherInstructions) {
  struct Case {
    Opcode before;
    Opcode op;
    bool labelBetween;
    Words expected;
  };
  const Case cases[] = {
      {OP_PUSH, OP_LOADVAR, true, {OP_PUSH, 3, OP_LOADVAR}},
      {OP_PUSH, OP_UMINUS, true, {OP_PUSH, 3, OP_UMINUS}},
      {OP_LID, OP_LOADVAR, false, {OP_LID, 3, OP_LOADVAR}},
      {OP_LID, OP_UMINUS, false, {OP_LID, 3, OP_UMINUS}},
  };
  for (const Case& c : cases) {
    Program p(new model::VariableTable(new model::ModelContext));
    p.emit(1, c.before, 3);
    if (c.labelBetween) {
      // The label returns the next free address, 2, and adds no word.
      EXPECT_EQ(p.label(), 2);
    }
    EXPECT_EQ(p.emit(1, c.op), 2);
    EXPECT_EQ(p.getCode(), c.expected);
  }
}

TEST(Program, OperandsFollowTheirOpcodeAndLinesMapEveryWord) {
  Program p(new model::VariableTable(new model::ModelContext));
  p.emit(4, OP_PUSH, 1);
  EXPECT_EQ(p.emit(5, OP_JMPZ, 0), 2);
  EXPECT_EQ(p.emit(6, OP_HALT), 4);
  // Word 1 is the operand of the push and has the line of its instruction.
  EXPECT_EQ(p.lineAt(1), 4);
  EXPECT_EQ(p.lineAt(2), 5);
  EXPECT_EQ(p.lineAt(4), 6);
}

TEST(Program, ReserveAndPatch) {
  Program p(new model::VariableTable(new model::ModelContext));
  p.emit(1, OP_PUSH, 1);
  // Returns the address of the first reserved word; the words are filled in later by patch(), one
  // at a time, opcode and operand alike.
  const int32_t slot = p.reserve(2, 2);
  EXPECT_EQ(slot, 2);
  p.patch(slot, OP_JMP);
  p.patch(slot + 1, 9);
  EXPECT_EQ(p.getCode(), (Words{OP_PUSH, 1, OP_JMP, 9}));
  // A reserved nop ends the push's rewrite window.
  Program q(new model::VariableTable(new model::ModelContext));
  q.emit(1, OP_PUSH, 2);
  q.reserve(1, 1);
  q.emit(1, OP_UMINUS);
  EXPECT_EQ(q.getCode(), (Words{OP_PUSH, 2, OP_NOP, OP_UMINUS}));
}

}  // namespace
}  // namespace compiler

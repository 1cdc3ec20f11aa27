#include <gtest/gtest.h>

#include <vector>

#include "bytecode/program.h"
#include "state/model_context.h"
#include "state/variable.h"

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

// Element k of an aggregate named by a constant is the element's own variable: the array
// instruction is folded away, and a load of it becomes a lid. An index out of range, or a label
// between the pushes, keeps the instruction for the run to report or to reach.
TEST(Program, ArrayWithAConstantIndexBecomesThePushOfTheElement) {
  base::Ref<model::ModelContext> context = new model::ModelContext;
  context->integers.add("a[0]", 0, 5, 0);
  context->integers.add("a[1]", 0, 5, 0);
  base::Ref<model::VariableTable> table = new model::VariableTable(context);
  model::Variable* a = table->addAggregate(nullptr, "a");
  const int32_t a0 = table->addRegular(a, "a[0]", 0)->id;
  const int32_t a1 = table->addRegular(a, "a[1]", 1)->id;
  struct Case {
    int32_t index;
    bool labelBetween;
    Words expected;
  };
  const Case cases[] = {
      {1, false, {OP_LID, a1}},
      {0, false, {OP_LID, a0}},
      {2, false, {OP_PUSH, a->id, OP_PUSH, 2, OP_ARRAY, OP_LOADVAR}},
      {-1, false, {OP_PUSH, a->id, OP_PUSH, -1, OP_ARRAY, OP_LOADVAR}},
      {1, true, {OP_PUSH, a->id, OP_PUSH, 1, OP_ARRAY, OP_LOADVAR}},
  };
  for (const Case& c : cases) {
    Program p(table);
    p.emit(1, OP_PUSH, a->id);
    if (c.labelBetween) p.label();
    p.emit(2, OP_PUSH, c.index);
    p.emit(2, OP_ARRAY);
    p.emit(2, OP_LOADVAR);
    EXPECT_EQ(p.getCode(), c.expected) << c.index;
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

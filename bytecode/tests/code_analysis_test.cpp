/*
 * Checks mustAssignedClocks and constantValue on small hand-written byte-code listings. The
 * fixture fills a variable table, and assemble turns a listing into a Program over it, resolving
 * operands through names and jumps through labels. The tests then compare the analysis result with
 * the expected clock indices or value. No state is built here, so expectations must follow from
 * the code and the table alone.
 */
#include "bytecode/code_analysis.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "state/variable_table.h"

namespace compiler {
namespace {

// Clocks x = 1 and y = 2, a clock array c of two clocks (3 and 4), an integer a, a constant
// K = 5, a static variable p (a reference parameter holding some variable's id), and a
// function f.
class CodeAnalysisTest : public ::testing::Test {
protected:
  // The names map holds variable ids, which the listings push, while the expected sets hold clock
  // indices, the last argument of addClock. The two numberings must not be mixed: the listing for
  // c[1] goes through ids, but its expected result is index 4.
  CodeAnalysisTest() {
    names["x"] = table->addClock(nullptr, "x", 1)->id;
    names["y"] = table->addClock(nullptr, "y", 2)->id;
    model::Variable* c = table->addAggregate(nullptr, "c");
    names["c"] = c->id;
    table->addClock(c, "c[0]", 3);
    table->addClock(c, "c[1]", 4);
    names["a"] = table->addRegular(nullptr, "a", context->integers.add("a", 0, 10, 0))->id;
    names["K"] = table->addConstant(nullptr, "K", 5)->id;
    names["p"] = table->addStatic(nullptr, "p", "f.p", 0, 100)->id;
    // The entry is not known until a listing is assembled, so the value stays -1 until assemble
    // meets a label f.
    function = table->addConstant(nullptr, "f", -1);
    names["f"] = function->id;
  }

  // Assembles a listing such as "lid a; jmpz L; push x; push 0; assign; pop; L: push 0; halt",
  // which starts at its first instruction. An operand is a number, a variable name or a label;
  // the label "f" marks the entry of function f.
  ExpressionRef assemble(const std::string& listing) {
    // The opcode 99 of "bad" lies outside the enumerators; hasOperand returns false for it, so
    // emit appends a single word.
    static const std::map<std::string, Opcode> opcodes = {
        {"push", OP_PUSH},     {"lid", OP_LID},   {"loadvar", OP_LOADVAR},
        {"plus", OP_PLUS},     {"mult", OP_MULT}, {"div", OP_DIV},
        {"assign", OP_ASSIGN}, {"pop", OP_POP},   {"increment", OP_INCREMENT},
        {"uminus", OP_UMINUS}, {"copy", OP_COPY}, {"array", OP_ARRAY},
        {"jmp", OP_JMP},       {"jmpz", OP_JMPZ}, {"call", OP_CALL},
        {"return", OP_RETURN}, {"halt", OP_HALT}, {"bad", static_cast<Opcode>(99)}};
    base::Ref<Program> program = new Program(table);
    std::map<std::string, int32_t> labels;
    std::vector<std::pair<int32_t, std::string>> jumps;  // (operand position, label)
    std::istringstream in(listing);
    std::string item;
    while (std::getline(in, item, ';')) {
      std::istringstream words(item);
      std::string op, operand;
      words >> op;
      if (!op.empty() && op.back() == ':') {
        // Taking the position through label also stops emit from folding the next instruction into
        // a push before it.
        labels[op.substr(0, op.size() - 1)] = program->label();
        // A label may end the listing, as in "jmp E; E:". The next read then fails and leaves op
        // untouched, so without this clear the text "E:" would be looked up as an opcode. The
        // label itself keeps the position just past the last word.
        op.clear();
        words >> op;
      }
      if (op.empty()) continue;
      words >> operand;
      int32_t value = 0;
      if (!operand.empty()) {
        // Variable names win over numbers, and an operand counts as a number when its last
        // character is a digit, which lets -3 through. Anything else is taken for a label and gets
        // 0 until it is patched. A label used by a jump must therefore not end in a digit, since
        // stoi would throw on L1.
        value = names.count(operand) != 0                                  ? names.at(operand)
                : std::isdigit(static_cast<unsigned char>(operand.back())) ? std::stoi(operand)
                                                                           : 0;
      }
      const int32_t at = program->emit(1, opcodes.at(op), value);
      // Jumps are never folded, so the operand word directly follows the returned position.
      if (op == "jmp" || op == "jmpz") jumps.emplace_back(at + 1, operand);
    }
    // Patching waits for the whole listing because a jump may go forward to a label not yet read;
    // an undefined label makes at() throw.
    for (const auto& [position, label] : jumps) program->patch(position, labels.at(label));
    // All listings of one test share the table, so this overwrites the entry set by an earlier
    // listing. Analyse a listing that calls f before assembling another one that defines it.
    if (labels.count("f") != 0) function->value = labels.at("f");
    return new ProgramExpression(program, 0);
  }

  base::Ref<model::ModelContext> context = new model::ModelContext;
  // Must stay declared after context, because members are initialized in declaration order and
  // this initializer uses it.
  base::Ref<model::VariableTable> table = new model::VariableTable(context);
  model::ConstantVariable* function;
  std::map<std::string, int32_t> names;
};

TEST_F(CodeAnalysisTest, OnlyAssignmentsOnEveryPathCount) {
  struct Case {
    const char* update;
    const char* code;
    std::set<int32_t> clocks;
  };
  // A clock is expected only when no path avoids its assignment. In "if (a) x = 0" the jump to L
  // skips it, giving the empty set, while both arms of the conditional assign x, giving {1}. A
  // while body may run zero times, and c[a] may be clock 3 or 4, so neither adds a clock. Assign
  // leaves the variable's id on the stack, which is why statements end in pop.
  const Case cases[] = {
      {"x = 0, y = 0", "push x; push 0; assign; pop; push y; push 0; assign; halt", {1, 2}},
      {"if (a) x = 0", "lid a; jmpz L; push x; push 0; assign; pop; L: push 0; halt", {}},
      {"a ? (x = 0) : (x = 1)",
       "lid a; jmpz E; push x; push 0; assign; jmp J; E: push x; push 1; assign; J: halt",
       {1}},
      {"if (1) x = 0: a constant condition is followed one way only",
       "push 1; jmpz L; push x; push 0; assign; pop; L: push 0; halt",
       {1}},
      {"c[a] = 0", "push c; lid a; array; push 0; assign; halt", {}},
      {"c[1] = 0", "push c; push 1; array; push 0; assign; halt", {4}},
      {"x += 1", "push x; push 1; increment; halt", {}},
      {"while (a) x = 0",
       "W: lid a; jmpz E; push x; push 0; assign; pop; jmp W; E: push 0; halt",
       {}},
      {"y = 0; while (a) x = 0",
       "push y; push 0; assign; pop; W: lid a; jmpz E; push x; push 0; assign; pop; jmp W; "
       "E: push 0; halt",
       {2}},
      {"f() with f() { x = 0; }",
       "lid f; call; halt; f: push x; push 0; assign; pop; push 0; return",
       {1}},
      {"f() with f() { if (a) x = 0; }",
       "lid f; call; halt; f: lid a; jmpz L; push x; push 0; assign; pop; L: push 0; return",
       {}},
      {"f(x) with f(clock &p) { p = 0; }",
       "push f; copy; push 0; array; push x; assign; pop; loadvar; call; halt; "
       "f: lid p; push 0; assign; pop; push 0; return",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    const ExpressionRef update = assemble(c.code);
    EXPECT_EQ(mustAssignedClocks(update.get()), c.clocks);
  }
}

TEST_F(CodeAnalysisTest, CommaExpressionAssignsWhatEitherPartAssigns) {
  const ExpressionRef both = new CommaExpression(assemble("push x; push 0; assign; halt"),
                                                 assemble("push y; push 0; assign; halt"));
  // Both parts run, so {1} and {2} join into {1, 2}.
  EXPECT_EQ(mustAssignedClocks(both.get()), (std::set<int32_t>{1, 2}));
  EXPECT_TRUE(mustAssignedClocks(nullptr).empty());
}

TEST_F(CodeAnalysisTest, UnfollowableCodeAssignsNothing) {
  // Each listing first assigns x, which would give {1} if the rest could be followed; the empty
  // result shows that the earlier assignment is dropped too. In the second one, assign leaves one
  // word, the first pop takes it, and the next two go below the bottom.
  const char* const cases[] = {
      "push x; push 0; assign; lid a; call; halt",    // a call of a computed target
      "push x; push 0; assign; pop; pop; pop; halt",  // a pop from an empty stack
      "push x; push 0; assign; jmp E; E:",            // a jump out of the code
      "push x; push 0; assign; bad; halt",            // an unknown opcode
  };
  for (const char* code : cases) {
    SCOPED_TRACE(code);
    // The temporary reference lives until the full expression ends, so the raw pointer is valid
    // during the call.
    EXPECT_TRUE(mustAssignedClocks(assemble(code).get()).empty());
  }
}

TEST_F(CodeAnalysisTest, ConstantValueOfStateIndependentCode) {
  struct Case {
    const char* expression;
    const char* code;
    std::optional<int32_t> value;
  };
  // What counts is the result, not the path: "a ? 1 : 1" has the value 1 although its condition
  // depends on the state. For c[1], array gives the element's id and loadvar turns it into the
  // clock index 4. Division by zero is expected to give no value.
  const Case cases[] = {
      {"3", "push 3; halt", 3},
      {"the index of clock y", "lid y; halt", 2},
      {"the index of clock c[1]", "push c; push 1; array; loadvar; halt", 4},
      {"the index of clock c[a]", "push c; lid a; array; loadvar; halt", std::nullopt},
      {"K * 2", "lid K; push 2; mult; halt", 10},
      {"-K", "lid K; uminus; halt", -5},
      {"a", "lid a; halt", std::nullopt},
      {"a ? 1 : 1", "lid a; jmpz E; push 1; jmp J; E: push 1; J: halt", 1},
      {"a ? 1 : 2", "lid a; jmpz E; push 1; jmp J; E: push 2; J: halt", std::nullopt},
      {"1 / 0 fails on every state", "push 1; push 0; div; halt", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(constantValue(assemble(c.code).get()), c.value);
  }
  // These nodes are built directly, so the value must come from the tree and not from byte-code.
  const ExpressionRef minusThree = new Product(new Constant(-1), new Constant(3));
  EXPECT_EQ(constantValue(minusThree.get()), -3);
}

}  // namespace
}  // namespace compiler

// Emits byte code for the expressions and statements of the parsed model into the shared
// Program. Expressions are walked with an explicit stack, so trees as deep as the parser
// accepts compile without deep recursion; statements recurse as the type checker does.
// Names resolve through the builder's scopes (Binding), never by text. Expressions are in
// compiler.cpp, statements and functions in compiler_statements.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "bytecode/expression.h"
#include "bytecode/program.h"
#include "compiler/binding.h"
#include "parser/ast/statement.h"

namespace model {
class Variable;
}

namespace compiler {

class CommonBuilder;

// What the code of an expression must leave on the stack.
enum Mode : uint8_t {
  MODE_VALUE,  // a value (an id is read with `loadvar`)
  MODE_ID,     // a variable id (an l-value)
  MODE_ANY,    // whatever the expression naturally leaves
};

// Created by its CommonBuilder, which owns it.
class Compiler final : public Quill::StatementVisitor {
public:
  Compiler(CommonBuilder& builder, Program& program) : builder(builder), program(program) {}

  // Emits the code of e; true when it left a variable id rather than a value. Throws
  // CompileError for expressions the runtime cannot represent.
  bool compileExpression(const Quill::expression_t& e, const Scope& scope, Mode mode = MODE_ANY);
  void compileValue(const Quill::expression_t& e, const Scope& scope) {
    compileExpression(e, scope, MODE_VALUE);
  }
  // A ProgramExpression of its own code (ending with `halt`), or the cached constant when the
  // expression is constant and `mode` asks for a value.
  ExpressionRef compileProgramExpression(const Quill::expression_t& e, const Scope& scope,
                                         Mode mode);
  // Emits `push id, value, assign, pop` for each scalar of `target` (element by element for
  // arrays and records given as lists; `assignN` for one aggregate copied from another).
  void compileInitialisation(model::Variable* target, const Quill::expression_t& initialiser,
                             const Quill::type_t& type, const Scope& scope);
  // Emits one user function (ending with `return`) and returns the builder's index for it.
  // The parameters become statics under `node`, bound in `scope`.
  int32_t compileFunction(Quill::function_t& function, Scope& scope, model::Variable* node);

  int32_t visitEmptyStatement(Quill::EmptyStatement* stat) override;
  int32_t visitExprStatement(Quill::ExprStatement* stat) override;
  int32_t visitForStatement(Quill::ForStatement* stat) override;
  int32_t visitIterationStatement(Quill::IterationStatement* stat) override;
  int32_t visitWhileStatement(Quill::WhileStatement* stat) override;
  int32_t visitDoWhileStatement(Quill::DoWhileStatement* stat) override;
  int32_t visitBlockStatement(Quill::BlockStatement* stat) override;
  int32_t visitSwitchStatement(Quill::SwitchStatement* stat) override;
  int32_t visitCaseStatement(Quill::CaseStatement* stat) override;
  int32_t visitDefaultStatement(Quill::DefaultStatement* stat) override;
  int32_t visitIfStatement(Quill::IfStatement* stat) override;
  int32_t visitBreakStatement(Quill::BreakStatement* stat) override;
  int32_t visitContinueStatement(Quill::ContinueStatement* stat) override;
  int32_t visitReturnStatement(Quill::ReturnStatement* stat) override;

private:
  struct Frame;
  struct Step;
  // compileExpression; with `discarded`, the value is popped unread, so the root may leave
  // whatever is cheapest (a postfix increment compiles as the prefix one).
  bool compileTree(const Quill::expression_t& e, const Scope& scope, Mode mode, bool discarded);
  // Emits an expression evaluated for its effects only, and the `pop` of what it leaves.
  void compileDiscarded(const Quill::expression_t& e);
  Step advance(Frame& frame, bool lastLeftId);
  Step advanceCall(Frame& frame, bool lastLeftId);
  Step advanceClockRelation(Frame& frame, bool lastLeftId);
  int32_t emit(Opcode op, int32_t operand = 0);
  // Turns the value on top of the stack into 0 or 1, as a bool target stores it.
  void emitTruthValue();
  // Emits a forward jump and returns the position of its operand, to be patched.
  int32_t emitJump(Opcode op);
  void patchHere(int32_t operandPosition);
  void declareLocals(Quill::BlockStatement* block);

  CommonBuilder& builder;
  Program& program;
  Scope* scope = nullptr;  // of the statements being compiled
  int32_t line = 0;        // source line recorded with each instruction
};

}  // namespace compiler

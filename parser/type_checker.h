// The type checker: one walk over a built model that gives every expression its type and
// reports every ill-typed or misplaced expression with the path of its XML element and the
// position of the offending sub-expression. It also replaces initialisers by their checked
// form, records the values of constants in the system's constant valuation and fills each
// function's set of changed variables. Checking never stops at the first problem. The class is
// implemented by construct: the model and statement walk (type_checker.cpp), expressions
// (type_check_expressions.cpp), arguments (type_check_arguments.cpp) and declared types with
// their initialisers (type_check_initialisers.cpp).
#pragma once

#include <exception>
#include <memory>

#include "parser/ast/expression.h"
#include "parser/ast/interpreter.h"
#include "parser/ast/statement.h"
#include "parser/ast/system.h"
#include "parser/context_visitor.h"
#include "parser/persistent_variables.h"

namespace Quill {

// A malformed initialiser; raised by the initialiser check and reported by its callers.
class InitialiserException : public std::exception {
public:
  InitialiserException(const expression_t& e, const char* message);
  const char* what() const noexcept override { return message; }
  const expression_t& getExpression() const { return expression; }

private:
  expression_t expression;
  char message[256];
};

// Created for one system and one handler (neither owned). Construction collects the
// persistent variables and checks the system's update hooks; `system.accept(checker)` then
// checks the model, and checkProperty checks properties against the same model.
class TypeChecker : public ContextVisitor, public StatementVisitor {
public:
  TypeChecker(TimedAutomataSystem* system, ErrorHandler* handler);
  ~TypeChecker() override;

  void visitVariable(variable_t& variable) override;
  bool visitTemplateBefore(template_t& templ) override;
  void visitState(state_t& state) override;
  void visitEdge(edge_t& edge) override;
  void visitInstance(instance_t& instance) override;
  void visitFunction(function_t& function) override;

  // Checks one property: well typed, free of side effects and a clock constraint (for
  // leads-to, both sides).
  virtual void checkProperty(expression_t property);

  // Types the expression tree in place; false (after reporting) when it is ill typed.
  // Every operand is checked even after one fails.
  bool checkExpression(expression_t e);

  int32_t visitEmptyStatement(EmptyStatement* stat) override;
  int32_t visitExprStatement(ExprStatement* stat) override;
  int32_t visitForStatement(ForStatement* stat) override;
  int32_t visitIterationStatement(IterationStatement* stat) override;
  int32_t visitWhileStatement(WhileStatement* stat) override;
  int32_t visitDoWhileStatement(DoWhileStatement* stat) override;
  int32_t visitBlockStatement(BlockStatement* stat) override;
  int32_t visitSwitchStatement(SwitchStatement* stat) override;
  int32_t visitCaseStatement(CaseStatement* stat) override;
  int32_t visitDefaultStatement(DefaultStatement* stat) override;
  int32_t visitIfStatement(IfStatement* stat) override;
  int32_t visitBreakStatement(BreakStatement* stat) override;
  int32_t visitContinueStatement(ContinueStatement* stat) override;
  int32_t visitReturnStatement(ReturnStatement* stat) override;

private:
  bool isSideEffectFree(const expression_t& e) const;
  // Types one node whose operands are well typed.
  bool checkNode(expression_t e);
  bool checkBinary(expression_t& e);
  bool checkArrayAccess(expression_t& e);
  void checkFunctionCallArguments(const expression_t& call);
  void checkParameterCompatible(Interpreter& interpreter, const type_t& parameter,
                                const expression_t& argument);
  void checkConstantInteger(const expression_t& e);
  void checkType(const type_t& type, bool inRecord);
  expression_t checkInitialiser(const type_t& type, const expression_t& initialiser);
  void checkCondition(const expression_t& condition);
  void checkExpressionStatement(const expression_t& e);
  // Evaluates over the system's constants; the interpreter is kept, so constants shared by
  // many checks are evaluated once.
  Interpreter& constants();

  TimedAutomataSystem* system;
  PersistentVariables persistent;
  std::unique_ptr<Interpreter> constantInterpreter;
};

}  // namespace Quill

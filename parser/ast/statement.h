// Statement trees of function bodies and the visitors that walk them. Every statement owns
// its sub-statements; a block owns its statements and destroys them last first. Visitors
// return a signed 32-bit result whose meaning belongs to the visitor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "parser/ast/expression.h"
#include "parser/ast/symbols.h"
#include "parser/ast/system.h"

namespace Quill {

class StatementVisitor;

class Statement {
public:
  virtual ~Statement() = default;
  // The result of the visitor operation for this statement's class.
  virtual int32_t accept(StatementVisitor& visitor) = 0;
};

class EmptyStatement : public Statement {
public:
  int32_t accept(StatementVisitor& visitor) override;
};

class ExprStatement : public Statement {
public:
  explicit ExprStatement(const expression_t& e) : expr(e) {}
  int32_t accept(StatementVisitor& visitor) override;
  expression_t expr;
};

class ForStatement : public Statement {
public:
  ForStatement(const expression_t& initialiser, const expression_t& condition,
               const expression_t& stepExpression, std::unique_ptr<Statement> body)
      : init(initialiser), cond(condition), step(stepExpression), stat(std::move(body)) {}
  int32_t accept(StatementVisitor& visitor) override;
  expression_t init, cond, step;
  std::unique_ptr<Statement> stat;
};

// Runs its body once per value of the iteration variable's type. `frame` is the scope that
// holds the variable; `symbol` is empty when the variable could not be declared (the
// builder has reported why).
class IterationStatement : public Statement {
public:
  IterationStatement(const frame_t& scope, const symbol_t& variable)
      : frame(scope), symbol(variable) {}
  int32_t accept(StatementVisitor& visitor) override;
  frame_t frame;
  symbol_t symbol;
  std::unique_ptr<Statement> stat;
};

class WhileStatement : public Statement {
public:
  WhileStatement(const expression_t& condition, std::unique_ptr<Statement> body)
      : cond(condition), stat(std::move(body)) {}
  int32_t accept(StatementVisitor& visitor) override;
  expression_t cond;
  std::unique_ptr<Statement> stat;
};

class DoWhileStatement : public Statement {
public:
  DoWhileStatement(std::unique_ptr<Statement> body, const expression_t& condition)
      : stat(std::move(body)), cond(condition) {}
  int32_t accept(StatementVisitor& visitor) override;
  std::unique_ptr<Statement> stat;
  expression_t cond;
};

// A block and its scope. The variables declared in a function body are symbols of the
// frame of the block that declares them; their records (variable_t) are kept in the
// function's `variables`, which the symbols' data point to.
class BlockStatement : public Statement, public declarations_t {
public:
  explicit BlockStatement(const frame_t& scope) { frame = scope; }
  ~BlockStatement() override;
  int32_t accept(StatementVisitor& visitor) override;

  void push(std::unique_ptr<Statement> statement) { statements.push_back(std::move(statement)); }
  // Null when the block is empty.
  Statement* back() const { return statements.empty() ? nullptr : statements.back().get(); }
  // Removes and returns the last statement; null when the block is empty.
  std::unique_ptr<Statement> pop();

  std::vector<std::unique_ptr<Statement>> statements;
};

class SwitchStatement : public BlockStatement {
public:
  SwitchStatement(const frame_t& scope, const expression_t& condition)
      : BlockStatement(scope), cond(condition) {}
  int32_t accept(StatementVisitor& visitor) override;
  expression_t cond;
};

class CaseStatement : public BlockStatement {
public:
  CaseStatement(const frame_t& scope, const expression_t& value)
      : BlockStatement(scope), cond(value) {}
  int32_t accept(StatementVisitor& visitor) override;
  expression_t cond;
};

class DefaultStatement : public BlockStatement {
public:
  explicit DefaultStatement(const frame_t& scope) : BlockStatement(scope) {}
  int32_t accept(StatementVisitor& visitor) override;
};

class IfStatement : public Statement {
public:
  IfStatement(const expression_t& condition, std::unique_ptr<Statement> thenBranch,
              std::unique_ptr<Statement> elseBranch)
      : cond(condition), trueCase(std::move(thenBranch)), falseCase(std::move(elseBranch)) {}
  int32_t accept(StatementVisitor& visitor) override;
  expression_t cond;
  std::unique_ptr<Statement> trueCase;
  std::unique_ptr<Statement> falseCase;  // null without else
};

class BreakStatement : public Statement {
public:
  int32_t accept(StatementVisitor& visitor) override;
};

class ContinueStatement : public Statement {
public:
  int32_t accept(StatementVisitor& visitor) override;
};

class ReturnStatement : public Statement {
public:
  explicit ReturnStatement(const expression_t& v) : value(v) {}
  int32_t accept(StatementVisitor& visitor) override;
  expression_t value;  // empty for a return without value
};

class StatementVisitor {
public:
  virtual ~StatementVisitor() = default;
  virtual int32_t visitEmptyStatement(EmptyStatement* stat) = 0;
  virtual int32_t visitExprStatement(ExprStatement* stat) = 0;
  virtual int32_t visitForStatement(ForStatement* stat) = 0;
  virtual int32_t visitIterationStatement(IterationStatement* stat) = 0;
  virtual int32_t visitWhileStatement(WhileStatement* stat) = 0;
  virtual int32_t visitDoWhileStatement(DoWhileStatement* stat) = 0;
  virtual int32_t visitBlockStatement(BlockStatement* stat) = 0;
  virtual int32_t visitSwitchStatement(SwitchStatement* stat) = 0;
  virtual int32_t visitCaseStatement(CaseStatement* stat) = 0;
  virtual int32_t visitDefaultStatement(DefaultStatement* stat) = 0;
  virtual int32_t visitIfStatement(IfStatement* stat) = 0;
  virtual int32_t visitBreakStatement(BreakStatement* stat) = 0;
  virtual int32_t visitContinueStatement(ContinueStatement* stat) = 0;
  virtual int32_t visitReturnStatement(ReturnStatement* stat) = 0;
};

// A visitor that walks the whole tree: leaves (empty, expression, break, continue, return)
// go to visitStatement; loops return their body's result; blocks, switches and cases visit
// their statements in order and return the last result (0 for none); an if statement
// returns the else branch's result when there is one, else the then branch's.
class AbstractStatementVisitor : public StatementVisitor {
public:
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
  virtual int32_t visitStatement(Statement* stat);
};

}  // namespace Quill

/*
 * Connects statement nodes to visitors by double dispatch: accept on a node calls the visitor
 * method for its concrete class, and the default visitor methods call accept on nested statements,
 * which walks the whole tree. AbstractStatementVisitor passes an int32_t back up: simple
 * statements give what visitStatement returns, and a sequence gives the result of its last
 * statement. A subclass overrides just the methods it cares about, and has to continue into nested
 * statements itself wherever it replaces a default.
 */
#include "parser/ast/statement.h"

namespace Quill {

int32_t EmptyStatement::accept(StatementVisitor& v) { return v.visitEmptyStatement(this); }
int32_t ExprStatement::accept(StatementVisitor& v) { return v.visitExprStatement(this); }
int32_t ForStatement::accept(StatementVisitor& v) { return v.visitForStatement(this); }
int32_t IterationStatement::accept(StatementVisitor& v) { return v.visitIterationStatement(this); }
int32_t WhileStatement::accept(StatementVisitor& v) { return v.visitWhileStatement(this); }
int32_t DoWhileStatement::accept(StatementVisitor& v) { return v.visitDoWhileStatement(this); }
int32_t BlockStatement::accept(StatementVisitor& v) { return v.visitBlockStatement(this); }
int32_t SwitchStatement::accept(StatementVisitor& v) { return v.visitSwitchStatement(this); }
int32_t CaseStatement::accept(StatementVisitor& v) { return v.visitCaseStatement(this); }
int32_t DefaultStatement::accept(StatementVisitor& v) { return v.visitDefaultStatement(this); }
int32_t IfStatement::accept(StatementVisitor& v) { return v.visitIfStatement(this); }
int32_t BreakStatement::accept(StatementVisitor& v) { return v.visitBreakStatement(this); }
int32_t ContinueStatement::accept(StatementVisitor& v) { return v.visitContinueStatement(this); }
int32_t ReturnStatement::accept(StatementVisitor& v) { return v.visitReturnStatement(this); }

// Destroys the statements from last to first, each while the earlier ones still exist.
BlockStatement::~BlockStatement() {
  while (!statements.empty()) statements.pop_back();
}

// Hands ownership of the last statement to the caller, or null when the block is empty.
std::unique_ptr<Statement> BlockStatement::pop() {
  if (statements.empty()) return nullptr;
  std::unique_ptr<Statement> last = std::move(statements.back());
  statements.pop_back();
  return last;
}

// Shared hook for statements without nested ones: overriding it covers empty, expression, break,
// continue and return statements at once. Loops, blocks and conditionals do not pass through it.
int32_t AbstractStatementVisitor::visitStatement(Statement*) { return 0; }

int32_t AbstractStatementVisitor::visitEmptyStatement(EmptyStatement* s) {
  return visitStatement(s);
}
int32_t AbstractStatementVisitor::visitExprStatement(ExprStatement* s) { return visitStatement(s); }
int32_t AbstractStatementVisitor::visitBreakStatement(BreakStatement* s) {
  return visitStatement(s);
}
int32_t AbstractStatementVisitor::visitContinueStatement(ContinueStatement* s) {
  return visitStatement(s);
}
int32_t AbstractStatementVisitor::visitReturnStatement(ReturnStatement* s) {
  return visitStatement(s);
}

// Just the body is visited, not the loop's expressions; a missing body gives 0. The other loops
// work alike.
int32_t AbstractStatementVisitor::visitForStatement(ForStatement* s) {
  return s->stat ? s->stat->accept(*this) : 0;
}
int32_t AbstractStatementVisitor::visitIterationStatement(IterationStatement* s) {
  return s->stat ? s->stat->accept(*this) : 0;
}
int32_t AbstractStatementVisitor::visitWhileStatement(WhileStatement* s) {
  return s->stat ? s->stat->accept(*this) : 0;
}
int32_t AbstractStatementVisitor::visitDoWhileStatement(DoWhileStatement* s) {
  return s->stat ? s->stat->accept(*this) : 0;
}

int32_t AbstractStatementVisitor::visitBlockStatement(BlockStatement* s) {
  int32_t result = 0;
  // Each result replaces the one before, so results 1, 0 give 0 and an empty block gives 0. The
  // walk does not stop at a return or break.
  for (auto& statement : s->statements) result = statement->accept(*this);
  return result;
}
int32_t AbstractStatementVisitor::visitSwitchStatement(SwitchStatement* s) {
  // Goes through the virtual block method, so overriding visitBlockStatement also changes how
  // switch, case and default are handled.
  return visitBlockStatement(s);
}
int32_t AbstractStatementVisitor::visitCaseStatement(CaseStatement* s) {
  return visitBlockStatement(s);
}
int32_t AbstractStatementVisitor::visitDefaultStatement(DefaultStatement* s) {
  return visitBlockStatement(s);
}

int32_t AbstractStatementVisitor::visitIfStatement(IfStatement* s) {
  int32_t result = s->trueCase ? s->trueCase->accept(*this) : 0;
  // When there is an else branch its result wins, even if the true branch returned something else;
  // both are visited.
  if (s->falseCase) result = s->falseCase->accept(*this);
  return result;
}

}  // namespace Quill

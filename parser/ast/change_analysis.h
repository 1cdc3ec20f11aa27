// Which variables an expression reads or may assign, and which variables a function body
// may assign. Calls count through the callee's `changes` set and through the arguments
// bound to non-constant reference parameters, so a function's set must be filled (by
// CollectChangesVisitor) before callers are analysed.
#pragma once

#include <set>

#include "parser/ast/expression.h"
#include "parser/ast/statement.h"
#include "parser/ast/symbols.h"

namespace Quill {

using symbol_set_t = std::set<symbol_t>;

// True when the expression or a sub-expression is an identifier of a symbol in the set.
bool dependsOn(const expression_t& e, const symbol_set_t& symbols);

// True when a sub-expression may assign a variable of the set: an assignment or increment
// whose target refers to the set, or a call that binds such a target to a non-constant
// reference parameter or whose callee's `changes` meets the set.
bool changesVariable(const expression_t& e, const symbol_set_t& symbols);

// Adds the symbols the expression may assign: the l-value symbol of every assignment and
// increment target (the array for an element, the field for a record member), the
// `changes` of every called function, and the arguments bound to non-constant reference
// parameters.
void collectPossibleWrites(const expression_t& e, symbol_set_t& writes);

// Visiting a function body adds every symbol it may assign to the given set. Every
// operation returns 0.
class CollectChangesVisitor : public StatementVisitor {
public:
  explicit CollectChangesVisitor(symbol_set_t& changes) : changes(changes) {}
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
  symbol_set_t& changes;
};

}  // namespace Quill

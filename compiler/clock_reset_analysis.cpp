/*
 * Searches a parsed model for an expression that may set a clock to anything but zero.
 * assignsNonZeroToClock passes the global updates, the edge assignments and the function bodies to
 * one ResetFinder, whose visitor methods hand the expressions inside statements to check. The
 * `found` flag is never cleared, and once it is set check returns at once.
 */
#include "compiler/clock_reset_analysis.h"

#include <vector>

#include "parser/ast/interpreter.h"
#include "parser/ast/statement.h"

namespace compiler {

namespace {

using Quill::expression_t;

class ResetFinder final : public Quill::AbstractStatementVisitor {
public:
  explicit ResetFinder(Quill::TimedAutomataSystem& system)
      : constants(system.getConstantValuation()) {}

  // Looks at every subexpression, since an assignment can sit inside a larger expression. The
  // explicit stack keeps deep trees from using up the call stack.
  void check(const expression_t& root) {
    if (root.empty() || found) return;
    std::vector<expression_t> pending{root};
    while (!pending.empty() && !found) {
      const expression_t e = pending.back();
      pending.pop_back();
      if (e.empty()) continue;
      for (uint32_t k = 0; k < e.getSize(); ++k) pending.push_back(e[k]);
      const int32_t kind = e.getKind();
      const bool assignment = kind >= Quill::ASSIGN && kind <= Quill::ASSRSHIFT;
      const bool increment = kind >= Quill::POSTINCREMENT && kind <= Quill::PREDECREMENT;
      // The kind is tested before e[0] is read, because a leaf has no operand to read.
      if (!(assignment || increment) || !e[0].getType().is(Quill::type_t::CLOCK)) continue;
      // Only a plain assignment is exempt; x += 0 still counts as non-zero.
      if (kind == Quill::ASSIGN && isZero(e[1])) continue;
      found = true;
    }
  }

  int32_t visitStatement(Quill::Statement* stat) override {
    if (auto* s = dynamic_cast<Quill::ExprStatement*>(stat)) check(s->expr);
    if (auto* s = dynamic_cast<Quill::ReturnStatement*>(stat)) check(s->value);
    return 0;
  }
  // The loop's own expressions are checked here; the base visitor then goes on to the body.
  int32_t visitForStatement(Quill::ForStatement* stat) override {
    check(stat->init);
    check(stat->cond);
    check(stat->step);
    return AbstractStatementVisitor::visitForStatement(stat);
  }
  int32_t visitWhileStatement(Quill::WhileStatement* stat) override {
    check(stat->cond);
    return AbstractStatementVisitor::visitWhileStatement(stat);
  }
  int32_t visitDoWhileStatement(Quill::DoWhileStatement* stat) override {
    check(stat->cond);
    return AbstractStatementVisitor::visitDoWhileStatement(stat);
  }
  int32_t visitIfStatement(Quill::IfStatement* stat) override {
    check(stat->cond);
    return AbstractStatementVisitor::visitIfStatement(stat);
  }
  int32_t visitBlockStatement(Quill::BlockStatement* stat) override {
    for (const Quill::variable_t& variable : stat->variables) check(variable.expr);
    return AbstractStatementVisitor::visitBlockStatement(stat);
  }

  void checkFunctions(std::deque<Quill::function_t>& functions) {
    for (Quill::function_t& function : functions) {
      for (const Quill::variable_t& variable : function.variables) check(variable.expr);
      if (function.body) function.body->accept(*this);
    }
  }

  bool found = false;

private:
  // Accepts only a literal or a name found in the constant valuation. An expression such as 1 - 1
  // is not evaluated and counts as non-zero.
  bool isZero(const expression_t& e) {
    if (e.getKind() == Quill::CONST_VALUE) return e.getValue() == 0;
    if (e.getKind() != Quill::IDENTIFIER) return false;
    if (constants.find(e.getIdentifierSymbol()) == constants.end()) return false;
    try {
      Quill::Interpreter interpreter(constants);
      return interpreter.evaluate(e) == 0;
    } catch (const Quill::InterpreterException&) {
      return false;
    }
  }

  // Held by reference, so the system must outlive the finder.
  const Quill::valuation_t& constants;
};

}  // namespace

bool assignsNonZeroToClock(Quill::TimedAutomataSystem& system) {
  ResetFinder finder(system);
  finder.check(system.getBeforeUpdate());
  finder.check(system.getAfterUpdate());
  finder.checkFunctions(system.getGlobals().functions);
  for (Quill::template_t& templ : system.getTemplates()) {
    finder.checkFunctions(templ.functions);
    for (const Quill::edge_t& edge : templ.edges) finder.check(edge.assign);
  }
  return finder.found;
}

}  // namespace compiler

/*
 * Walks expression trees to tell whether a tree mentions or may assign one of a set of symbols,
 * and which symbols it may assign at all. The three public functions share one walker, anyNode,
 * and differ in the test they run on a node. CollectChangesVisitor lifts the collecting to
 * statements: it descends through a function body and feeds the expressions it meets into the set
 * its creator supplied. Calls are not followed into the callee's body; their effect comes from its
 * stored `changes` and its reference parameters.
 */
#include "parser/ast/change_analysis.h"

#include <vector>

#include "parser/ast/system.h"

namespace Quill {

namespace {

// The called function of a FUNCALL node, or null when the callee is not a function.
const function_t* calledFunction(const expression_t& call) {
  if (call.getSize() == 0) return nullptr;
  const symbol_t callee = call[0].getIdentifierSymbol();
  if (callee.empty() || !callee.getType().is(type_t::FUNCTION)) return nullptr;
  // The cast relies on a symbol of FUNCTION type carrying a function_t as its data. When that data
  // is null the result is null, and the callers skip the call.
  return static_cast<const function_t*>(callee.getData());
}

bool isWritableReference(const type_t& type) {
  return type.hasPrefix(type_t::REFERENCE) && !type.hasPrefix(type_t::CONSTANT);
}

// True when the l-value `target` denotes (part of) a variable of the set.
bool refersTo(const expression_t& target, const symbol_set_t& symbols) {
  if (target.empty()) return false;
  const int32_t kind = target.getKind();
  if (kind == IDENTIFIER) return symbols.count(target.getIdentifierSymbol()) > 0;
  if (isAssignmentKind(kind) || kind == ARRAY_ACCESS || kind == PREINCREMENT ||
      kind == PREDECREMENT) {
    return refersTo(target[0], symbols);
  }
  if (kind == DOT) {
    // A member write can match in two ways. For `r.f = 1`, a set holding r matches through the
    // record, and a set holding f matches through the field, which is the symbol
    // collectPossibleWrites stores for the same target.
    if (refersTo(target[0], symbols)) return true;
    const symbol_t field = target.getSymbol();
    return !field.empty() && symbols.count(field) > 0;
  }
  if (kind == INLINEIF) return refersTo(target[1], symbols) || refersTo(target[2], symbols);
  if (kind == COMMA) return refersTo(target[1], symbols);
  return false;
}

}  // namespace

// Calls `visit` on every node of the tree, in no particular order, until it returns true.
// An explicit stack keeps deep trees off the call stack.
template <typename Visit> bool anyNode(const expression_t& root, Visit visit) {
  std::vector<expression_t> pending;
  if (!root.empty()) pending.push_back(root);
  while (!pending.empty()) {
    const expression_t e = std::move(pending.back());
    pending.pop_back();
    if (visit(e)) return true;
    for (uint32_t i = 0; i < e.getSize(); ++i) {
      // Only non-empty nodes enter the stack, so a visitor may read the kind and operands without
      // testing for empty.
      if (!e[i].empty()) pending.push_back(e[i]);
    }
  }
  return false;
}

bool dependsOn(const expression_t& root, const symbol_set_t& symbols) {
  return anyNode(root, [&symbols](const expression_t& e) {
    return e.getKind() == IDENTIFIER && symbols.count(e.getIdentifierSymbol()) > 0;
  });
}

bool changesVariable(const expression_t& root, const symbol_set_t& symbols) {
  return anyNode(root, [&symbols](const expression_t& e) {
    const int32_t kind = e.getKind();
    // A miss here does not end the search: false only means go on, and the operands are walked in
    // turn, so `b = (a = 1)` is still found for a set holding a.
    if ((isAssignmentKind(kind) || isIncrementKind(kind)) && refersTo(e[0], symbols)) return true;
    if (kind != FUNCALL) return false;
    const function_t* function = calledFunction(e);
    if (function == nullptr) return false;
    for (const symbol_t& changed : function->changes) {
      if (symbols.count(changed) > 0) return true;
    }
    const frame_t parameters = function->uid.getType().getFrame();
    // Operand 0 is the callee, so parameter i is bound to operand i + 1. A call with three
    // operands has two arguments, and the loop stops at the shorter of the two lists.
    for (int32_t i = 0; i < parameters.getSize() && i + 1 < static_cast<int32_t>(e.getSize());
         ++i) {
      if (isWritableReference(parameters[i].getType()) && refersTo(e[i + 1], symbols)) {
        return true;
      }
    }
    return false;
  });
}

// The visitor returns false on every path so that the walk covers the whole tree. Nothing is
// removed from `writes`, so the results of several calls add up.
void collectPossibleWrites(const expression_t& root, symbol_set_t& writes) {
  anyNode(root, [&writes](const expression_t& e) {
    const int32_t kind = e.getKind();
    if (isAssignmentKind(kind) || isIncrementKind(kind)) {
      const symbol_t target = e[0].getSymbol();
      if (!target.empty()) writes.insert(target);
    } else if (kind == FUNCALL) {
      const function_t* function = calledFunction(e);
      if (function == nullptr) return false;
      writes.insert(function->changes.begin(), function->changes.end());
      const frame_t parameters = function->uid.getType().getFrame();
      for (int32_t i = 0; i < parameters.getSize() && i + 1 < static_cast<int32_t>(e.getSize());
           ++i) {
        if (!isWritableReference(parameters[i].getType())) continue;
        const symbol_t argument = e[i + 1].getSymbol();
        if (!argument.empty()) writes.insert(argument);
      }
    }
    return false;
  });
}

int32_t CollectChangesVisitor::visitEmptyStatement(EmptyStatement*) { return 0; }
int32_t CollectChangesVisitor::visitBreakStatement(BreakStatement*) { return 0; }
int32_t CollectChangesVisitor::visitContinueStatement(ContinueStatement*) { return 0; }

int32_t CollectChangesVisitor::visitExprStatement(ExprStatement* s) {
  collectPossibleWrites(s->expr, changes);
  return 0;
}

int32_t CollectChangesVisitor::visitReturnStatement(ReturnStatement* s) {
  collectPossibleWrites(s->value, changes);
  return 0;
}

int32_t CollectChangesVisitor::visitForStatement(ForStatement* s) {
  collectPossibleWrites(s->init, changes);
  collectPossibleWrites(s->cond, changes);
  collectPossibleWrites(s->step, changes);
  if (s->stat) s->stat->accept(*this);
  return 0;
}

int32_t CollectChangesVisitor::visitIterationStatement(IterationStatement* s) {
  if (s->stat) s->stat->accept(*this);
  return 0;
}

int32_t CollectChangesVisitor::visitWhileStatement(WhileStatement* s) {
  collectPossibleWrites(s->cond, changes);
  if (s->stat) s->stat->accept(*this);
  return 0;
}

int32_t CollectChangesVisitor::visitDoWhileStatement(DoWhileStatement* s) {
  // The set keeps no record of when a symbol was added, so taking the condition before the body,
  // unlike execution, gives the same result.
  collectPossibleWrites(s->cond, changes);
  if (s->stat) s->stat->accept(*this);
  return 0;
}

int32_t CollectChangesVisitor::visitBlockStatement(BlockStatement* s) {
  // Unlike the optional bodies and branches elsewhere, the entries of a block are dereferenced
  // untested and must not be null.
  for (auto& statement : s->statements) statement->accept(*this);
  return 0;
}

int32_t CollectChangesVisitor::visitSwitchStatement(SwitchStatement* s) {
  collectPossibleWrites(s->cond, changes);
  return visitBlockStatement(s);
}

int32_t CollectChangesVisitor::visitCaseStatement(CaseStatement* s) {
  collectPossibleWrites(s->cond, changes);
  return visitBlockStatement(s);
}

int32_t CollectChangesVisitor::visitDefaultStatement(DefaultStatement* s) {
  return visitBlockStatement(s);
}

int32_t CollectChangesVisitor::visitIfStatement(IfStatement* s) {
  collectPossibleWrites(s->cond, changes);
  // Both branches count, since the set holds what may be assigned, not what a given run assigns.
  if (s->trueCase) s->trueCase->accept(*this);
  if (s->falseCase) s->falseCase->accept(*this);
  return 0;
}

}  // namespace Quill

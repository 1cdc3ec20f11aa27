/*
 * Translates a parsed constraint into expression objects that can be evaluated on a state. Integer
 * parts become byte code behind an adaptor, while a clock relation becomes items of the form first
 * - second < bound or <= bound. buildConstraint handles a whole tree of not, and, or; clockGuard
 * selects the clock conjuncts of a guard, merges the simple ones and passes the others to
 * buildConstraint. Both get their items from normaliseRelation through appendItems. Code for
 * computed clocks and bounds goes into the builder's shared program, where each piece is reached
 * by its entry label.
 */
#include "compiler/constraint_builder.h"

#include <vector>

#include "compiler/checked_bound.h"
#include "compiler/clock_relation.h"
#include "compiler/common_builder.h"
#include "compiler/compile_error.h"
#include "compiler/compiler.h"
#include "property/and_or_expr.h"
#include "property/clock_expr.h"
#include "property/deadlock_hook.h"
#include "property/tctl_expression_adaptor.h"

namespace compiler {

using Quill::expression_t;
using Quill::type_t;
using verifier::TCTLExpressionRef;

namespace {

// Tells whether a subtree can be compiled whole to byte code. An `and` of two integer conditions
// is itself integer typed, so it is not taken apart.
bool isIntegerTyped(const expression_t& e) {
  return e.getType().is(type_t::INT) || e.getType().is(type_t::BOOL);
}

bool isConstraintTyped(const expression_t& e) {
  const type_t type = e.getType();
  return type.is(type_t::INVARIANT) || type.is(type_t::GUARD) || type.is(type_t::CONSTRAINT);
}

// A clock index: a constant for a clock known at compile time, else code that reads it.
ExpressionRef clockIndex(const expression_t& clock, CommonBuilder& builder, const Scope& scope) {
  // A missing clock stands for the reference clock, index 0. That lets x < 3 be written as the
  // difference x - 0 < 3.
  if (clock.empty()) return builder.constant(0);
  model::Variable* variable = builder.resolveVariable(clock, scope);
  if (variable != nullptr && variable->kind == model::VARIABLE_CLOCK) {
    return builder.constant(static_cast<model::ClockVariable*>(variable)->clock);
  }
  return builder.getCompiler().compileProgramExpression(clock, scope, MODE_VALUE);
}

// The bound of an item: a checked constant, or code that sums the terms and is checked when
// it runs.
ExpressionRef boundExpression(const ClockItem& item, CommonBuilder& builder, const Scope& scope,
                              const expression_t& relation) {
  if (item.terms.empty()) {
    // The check comes before the cast to int32_t. The flipped flag tells it that the bound's sign
    // was turned, so x >= 2000000, whose item holds -2000000, is reported with the number as
    // written.
    builder.checkClockBound(item.constant, item.flipped, relation.getPosition());
    return builder.constant(static_cast<int32_t>(item.constant));
  }
  // A constant part that does not fit OP_PUSH is reported here, before the cast below could cut
  // it.
  if (item.constant > INT32_MAX || item.constant < INT32_MIN) {
    builder.checkClockBound(item.constant, item.flipped, relation.getPosition());
  }
  Program& program = *builder.getProgram();
  const int32_t line = relation.getPosition().first_line;
  // The code from this label to OP_HALT runs straight through. For x - y <= n + 1 it pushes 1,
  // then n, and adds; with n at 4 the bound is 5.
  const int32_t entry = program.label();
  program.emit(line, OP_PUSH, static_cast<int32_t>(item.constant));
  for (const BoundTerm& term : item.terms) {
    builder.getCompiler().compileValue(term.term, scope);
    // Negating the term first means that one OP_PLUS serves for both signs.
    if (term.negative) program.emit(line, OP_UMINUS);
    program.emit(line, OP_PLUS);
  }
  program.emit(line, OP_HALT);
  return new CheckedBound(new ProgramExpression(builder.getProgram(), entry), line, item.flipped);
}

void appendItems(const ClockRelation& relation, const expression_t& e, CommonBuilder& builder,
                 const Scope& scope, std::vector<verifier::ClockExpr::Item>& items) {
  for (const ClockItem& item : relation.items) {
    items.push_back(verifier::ClockExpr::Item{
        clockIndex(item.first, builder, scope), clockIndex(item.second, builder, scope),
        boundExpression(item, builder, scope, e), item.strict, boundRange(item, builder, scope)});
  }
}

TCTLExpressionRef relationExpression(const expression_t& e, CommonBuilder& builder,
                                     const Scope& scope) {
  const ClockRelation relation = normaliseRelation(e, builder, scope);
  std::vector<verifier::ClockExpr::Item> items;
  appendItems(relation, e, builder, scope, items);
  if (!relation.disjunction) return new verifier::ClockExpr(std::move(items));
  // The items of one ClockExpr must hold together, but either item of a disjunction is enough.
  // Each therefore gets its own ClockExpr under an OrExpr, which relies on there being two items.
  return new verifier::OrExpr(new verifier::ClockExpr({items[0]}),
                              new verifier::ClockExpr({items[1]}));
}

}  // namespace

TCTLExpressionRef buildConstraint(const expression_t& root, CommonBuilder& builder,
                                  const Scope& scope) {
  // Post-order over not, and, or; every other node is a leaf built at once.
  struct Pending {
    expression_t e;
    // False while the operands are still to be queued; true on the second visit, when their
    // results lie on top of results.
    bool expanded;
  };
  std::vector<Pending> pending{{root, false}};
  std::vector<TCTLExpressionRef> results;
  while (!pending.empty()) {
    // Taken as a copy, because the pop and the pushes below would leave a reference into the
    // vector dangling.
    Pending p = pending.back();
    pending.pop_back();
    const expression_t& e = p.e;
    const int32_t kind = e.getKind();
    // Comes before the test for not, and, or, so that a purely integer condition stays one program
    // instead of being split into a tree of objects.
    if (isIntegerTyped(e)) {
      results.push_back(new verifier::TCTLExpressionAdaptor(
          builder.getCompiler().compileProgramExpression(e, scope, MODE_VALUE)));
      continue;
    }
    if (kind == Quill::DEADLOCK) {
      const verifier::DeadlockFactory factory = builder.getDeadlockFactory();
      if (factory == nullptr) {
        throw CompileError(e.getPosition(), "The deadlock predicate is not available");
      }
      results.push_back(factory(builder.getSystem().get()));
      continue;
    }
    if (kind == Quill::NOT || kind == Quill::AND || kind == Quill::OR) {
      if (!p.expanded) {
        pending.push_back({e, true});
        // Operands are pushed in reverse, so the left one is popped and built first and the right
        // one's result ends up on top.
        for (uint32_t k = e.getSize(); k-- > 0;) pending.push_back({e[k], false});
        continue;
      }
      if (kind == Quill::NOT) {
        TCTLExpressionRef operand = results.back();
        results.back() = operand->negate();
        continue;
      }
      TCTLExpressionRef right = results.back();
      results.pop_back();
      TCTLExpressionRef left = results.back();
      results.back() =
          kind == Quill::AND
              ? TCTLExpressionRef(new verifier::AndExpr(std::move(left), std::move(right)))
              : TCTLExpressionRef(new verifier::OrExpr(std::move(left), std::move(right)));
      continue;
    }
    // Relies on the relation kinds lying next to each other in the enumeration, from LT to GT.
    if (kind >= Quill::LT && kind <= Quill::GT) {
      results.push_back(relationExpression(e, builder, scope));
      continue;
    }
    throw CompileError(e.getPosition(), "Operation %d not supported.", kind);
  }
  // Leaves add one result, `not` replaces one, and `and` and `or` turn two into one, so the root's
  // result is the one left.
  return results.back();
}

TCTLExpressionRef clockGuard(const expression_t& guard, CommonBuilder& builder,
                             const Scope& scope) {
  std::vector<expression_t> conjuncts;
  std::vector<expression_t> pending{guard};
  while (!pending.empty()) {
    const expression_t e = pending.back();
    pending.pop_back();
    // An empty guard ends here, leaving no conjuncts, and the function returns the true
    // expression.
    if (e.empty()) continue;
    if (e.getKind() == Quill::AND && !isIntegerTyped(e)) {
      // The right side goes in first so that conjuncts are collected in the order they are
      // written.
      pending.push_back(e[1]);
      pending.push_back(e[0]);
      continue;
    }
    // Integer conjuncts are left out of the result: x > 3 && y < 4 && n == 4 yields items for x
    // and y only.
    if (isConstraintTyped(e)) conjuncts.push_back(e);
  }
  std::vector<verifier::ClockExpr::Item> items;
  TCTLExpressionRef others;
  for (const expression_t& e : conjuncts) {
    if (isClockRelation(e)) {
      const ClockRelation relation = normaliseRelation(e, builder, scope);
      // Merged items must all hold at once, so a disjunction cannot join them and is built as a
      // separate expression below.
      if (!relation.disjunction) {
        appendItems(relation, e, builder, scope, items);
        continue;
      }
    }
    TCTLExpressionRef part = buildConstraint(e, builder, scope);
    others = others ? TCTLExpressionRef(new verifier::AndExpr(others, part)) : part;
  }
  TCTLExpressionRef result;
  if (!items.empty()) result = new verifier::ClockExpr(std::move(items));
  if (others) result = result ? TCTLExpressionRef(new verifier::AndExpr(result, others)) : others;
  return result ? result : builder.trueExpression();
}

}  // namespace compiler

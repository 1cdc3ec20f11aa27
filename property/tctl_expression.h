// Compiled clock guards, invariants and properties: trees of TCTL expressions over integer
// predicates and clock constraints whose bounds may depend on the state. Expressions are shared
// and immutable; negate and decompose build new objects and never change their operands.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <list>
#include <vector>

#include "base/object.h"
#include "state/global_state.h"

namespace verifier {

class AndExpr;
class OrExpr;
class TCTLExpressionAdaptor;
class ClockExpr;
class NotDeadlockExpr;
class CDDDeadlockExpr;

// Walks TCTL trees; every visit does nothing unless overridden.
class TCTLVisitor {
public:
  virtual ~TCTLVisitor() = default;
  virtual void visitAnd(AndExpr&) {}
  virtual void visitOr(OrExpr&) {}
  virtual void visitAdaptor(TCTLExpressionAdaptor&) {}
  virtual void visitClock(ClockExpr&) {}
  virtual void visitNotDeadlock(NotDeadlockExpr&) {}
  virtual void visitDeadlock(CDDDeadlockExpr&) {}
};

class TCTLExpression;
using TCTLExpressionRef = base::Ref<TCTLExpression>;
// One alternative of a decomposition: conditions that must all hold.
using Alternative = std::vector<TCTLExpressionRef>;
// States restricted in place: entries may be replaced by several states or removed (and then
// released).
using StateList = std::list<model::GlobalState*>;

class TCTLExpression : public base::Object {
public:
  // Visits the children, then calls the visitor's operation for this class.
  virtual void accept(TCTLVisitor& visitor) = 0;
  // A per-class constant: true for the adaptor and the deadlock expression.
  virtual bool kindFlag() const = 0;
  virtual void print(std::ostream& out) const = 0;
  virtual TCTLExpressionRef negate() const = 0;
  // True when the state satisfies the expression; clock conditions restrict the state's zone
  // as a side effect. May throw CannotEvaluateExpression.
  virtual bool evaluate(model::PublicState& state) const = 0;
  // Keeps in the list only what satisfies the expression, releasing what is dropped.
  virtual void restrict(StateList& states) const = 0;
  // Appends the expression's alternatives.
  virtual void decompose(std::vector<Alternative>& alternatives) const = 0;
  // Involves no clock.
  virtual bool isDiscrete() const = 0;
  // For every discrete state its clock valuations form one zone.
  virtual bool isConstraint() const = 0;
};

// Supplies the default restrict (evaluate each state, release and drop those that fail) and
// decompose (one alternative holding only this expression).
class AbstractTCTLExpression : public TCTLExpression {
public:
  void restrict(StateList& states) const override;
  void decompose(std::vector<Alternative>& alternatives) const override;
};

}  // namespace verifier

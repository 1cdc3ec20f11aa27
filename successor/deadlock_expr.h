// The deadlock predicate as a TCTL expression: CDDDeadlockExpr holds on the part of a state's
// zone that is deadlocked, NotDeadlockExpr on the rest. The two negate into each other over the
// same DeadlockHelper. Neither is a constraint: a deadlocked part is in general a union of
// zones, so restricting a state may split it into several.
#pragma once

#include "base/object.h"
#include "property/tctl_expression.h"
#include "successor/deadlock_helper.h"

namespace verifier {

// What the two deadlock expressions share: they differ only in which part of a zone they keep.
class DeadlockPredicate : public AbstractTCTLExpression {
public:
  // Whether the state has a point the expression keeps. Throws CannotEvaluateExpression on a
  // state that is not a GlobalState. The state is not changed.
  bool evaluate(model::PublicState& state) const override;
  // Replaces every state by one state per zone of the part the expression keeps, in the order
  // the diagram gives them up, and releases it.
  void restrict(StateList& states) const override;
  bool isDiscrete() const override { return false; }
  bool isConstraint() const override { return false; }

  const base::Ref<DeadlockHelper> helper;

protected:
  DeadlockPredicate(base::Ref<DeadlockHelper> helper, bool keepsDeadlocked)
      : helper(std::move(helper)), keepsDeadlocked(keepsDeadlocked) {}

private:
  const bool keepsDeadlocked;
};

class NotDeadlockExpr final : public DeadlockPredicate {
public:
  explicit NotDeadlockExpr(base::Ref<DeadlockHelper> helper)
      : DeadlockPredicate(std::move(helper), false) {}

  void accept(TCTLVisitor& visitor) override { visitor.visitNotDeadlock(*this); }
  bool kindFlag() const override { return false; }
  // "not deadlock"
  void print(std::ostream& out) const override;
  // The deadlock predicate over the same helper.
  TCTLExpressionRef negate() const override;
  // A new counted reference to this expression.
  TCTLExpressionRef self() const { return const_cast<NotDeadlockExpr*>(this); }
};

class CDDDeadlockExpr final : public DeadlockPredicate {
public:
  explicit CDDDeadlockExpr(base::Ref<DeadlockHelper> helper)
      : DeadlockPredicate(std::move(helper), true) {}

  void accept(TCTLVisitor& visitor) override { visitor.visitDeadlock(*this); }
  bool kindFlag() const override { return true; }
  // "deadlock"
  void print(std::ostream& out) const override;
  // "not deadlock" over the same helper.
  TCTLExpressionRef negate() const override;
  TCTLExpressionRef self() const { return const_cast<CDDDeadlockExpr*>(this); }
};

// The deadlock predicate of a system: the factory through which the compiler obtains the
// expression for `deadlock`.
TCTLExpressionRef deadlockPredicate(model::System* system);

}  // namespace verifier

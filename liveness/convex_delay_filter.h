// The delay filter of a liveness search whose property has one zone per discrete state: a
// successor keeps only its part that satisfies the property, time passes where it may, and the
// property and the invariants cut the delayed zone back. What leaves the filter satisfies the
// property at every point, so the search never walks through a point where it fails.
#pragma once

#include "model/transition.h"
#include "pipeline/roles.h"
#include "property/tctl_expression.h"

namespace verifier {

class ConvexDelayFilter final
    : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  // "old-marlin:EXPRESSION" (TCTLExpression, counted; its isConstraint must hold); other keys
  // are ignored.
  void setProperty(const char* key, void* value) override;

  // Takes ownership of the transition's state. Releases it and answers false when no point of
  // it satisfies the property, when the property cannot be evaluated ("Cannot evaluate
  // property: " under diagnostics) or when the invariants empty the zone; otherwise restricts,
  // delays and restricts the zone in place and returns the receiver's answer.
  bool put(model::Transition* transition) override;

private:
  TCTLExpressionRef expression;
  bool discrete = false;  // the property mentions no clock: delaying cannot change its value
};

}  // namespace verifier

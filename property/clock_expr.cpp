/*
 * Negates clock constraints and applies them to a state's zone. Both evaluation paths end in a
 * single constrain call: one passes the array prepared by fixConstants, the other fills a fresh
 * array from the state. An empty prepared array selects the second path.
 */
#include "property/clock_expr.h"

#include <cassert>

#include "dbm/dbm.h"
#include "property/and_or_expr.h"

namespace verifier {

namespace {

// Items up to this count are collected on the stack.
constexpr size_t INLINE_ITEMS = 8;

// For example, x - y <= 5 becomes y - x < -5.
TCTLExpressionRef negateItem(const ClockExpr::Item& item) {
  compiler::ExpressionRef minusBound =
      new compiler::Product(new compiler::Constant(-1), item.bound);
  // -INT32_MIN does not exist: saturate, as the product's own range does.
  auto negated = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; };
  // Negation reverses order, so the ends trade places: [2, 7] becomes [-7, -2], and the full range
  // becomes [-INT32_MAX, INT32_MAX].
  const compiler::Interval range{negated(item.boundRange.upper), negated(item.boundRange.lower)};
  return new ClockExpr(item.second, item.first, minusBound, !item.strict, range);
}

}  // namespace

TCTLExpressionRef ClockExpr::negate() const {
  assert(!items.empty() && "a clock expression has at least one item");
  TCTLExpressionRef result = negateItem(items.front());
  // The disjunction nests to the left: three items give ((n0 or n1) or n2).
  for (size_t k = 1; k < items.size(); ++k) result = new OrExpr(result, negateItem(items[k]));
  return result;
}

void ClockExpr::fixConstants() {
  std::vector<ClockConstraint> constraints;
  for (const Item& item : items) {
    const auto* first = dynamic_cast<const compiler::Constant*>(item.first.get());
    const auto* second = dynamic_cast<const compiler::Constant*>(item.second.get());
    const auto* bound = dynamic_cast<const compiler::Constant*>(item.bound.get());
    // One non-constant part leaves fixed empty for the whole expression; a partial list would make
    // evaluate ignore the remaining items.
    if (first == nullptr || second == nullptr || bound == nullptr) return;
    constraints.push_back({first->value, second->value, dbmBound(bound->value, item.strict)});
  }
  fixed = std::move(constraints);
}

bool ClockExpr::evaluate(model::PublicState& state) const {
  if (!fixed.empty()) return state.constrain(fixed.data(), static_cast<uint32_t>(fixed.size()));
  ClockConstraint inlineConstraints[INLINE_ITEMS];
  std::vector<ClockConstraint> heapConstraints;
  ClockConstraint* constraints = inlineConstraints;
  // Eight items still fit on the stack; a ninth moves all of them to the vector, sized before its
  // address is taken.
  if (items.size() > INLINE_ITEMS) {
    heapConstraints.resize(items.size());
    constraints = heapConstraints.data();
  }
  for (size_t k = 0; k < items.size(); ++k) {
    const Item& item = items[k];
    constraints[k].i = item.first->evaluate(state);
    constraints[k].j = item.second->evaluate(state);
    constraints[k].b = dbmBound(item.bound->evaluate(state), item.strict);
  }
  // An empty conjunction holds and leaves the zone untouched.
  if (items.empty()) return true;
  return state.constrain(constraints, static_cast<uint32_t>(items.size()));
}

}  // namespace verifier

/*
 * Rewrites a comparison over clocks into upper bounds on clock differences, and computes the
 * interval each such bound can take. normaliseRelation takes both operands apart with an explicit
 * stack, keeps at most one added and one subtracted clock, and moves the integer parts into the
 * bound; the operator then decides whether one or two items come out. boundRange sums valueRange
 * over the terms that did not fold. Both ask the CommonBuilder to fold constants and resolve
 * variables, so the scope must already bind the symbols of the expression.
 */
#include "compiler/clock_relation.h"

#include <algorithm>

#include "compiler/common_builder.h"
#include "compiler/compile_error.h"
#include "parser/ast/range_checker.h"
#include "state/variable.h"
#include "state/variable_registry.h"

namespace compiler {

namespace {

using Quill::expression_t;
using Quill::type_t;

bool isClockTyped(const expression_t& e) {
  const type_t type = e.getType();
  return type.is(type_t::CLOCK) || type.is(type_t::DIFF);
}

bool isIntegerTyped(const expression_t& e) {
  const type_t type = e.getType();
  return type.is(type_t::INT) || type.is(type_t::BOOL);
}

// Expresses a lower bound as an upper bound by swapping the clocks and changing every sign. For x
// >= 5 the base holds first = x and constant 5; the result holds second = x and constant -5, which
// reads 0 - x <= -5.
ClockItem negated(const ClockItem& item, bool strict) {
  ClockItem result;
  result.first = item.second;
  result.second = item.first;
  result.constant = -item.constant;
  result.flipped = !item.flipped;
  result.terms = item.terms;
  for (BoundTerm& term : result.terms) term.negative = !term.negative;
  result.strict = strict;
  return result;
}

int64_t clampToInt32(int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

const Quill::range_t FULL_INT32{INT32_MIN, INT32_MAX};

// Nesting beyond this is given its type's range instead of being taken apart.
constexpr int32_t MAX_RANGE_DEPTH = 64;

// Takes the bounds stored when the variable was declared. Kinds without stored bounds fall back to
// the range of the expression's type.
Quill::range_t variableRange(const model::Variable& v, const Quill::expression_t& e,
                             CommonBuilder& builder, const Scope& scope) {
  switch (v.kind) {
  case model::VARIABLE_REGULAR: {
    const auto& info =
        builder.getContext().integers.get(static_cast<const model::RegularVariable&>(v).index);
    return Quill::range_t(info.lower, info.upper);
  }
  case model::VARIABLE_META: {
    const auto& info =
        builder.getContext().metas.get(static_cast<const model::MetaVariable&>(v).index);
    return Quill::range_t(info.lower, info.upper);
  }
  case model::VARIABLE_STATIC: {
    const auto& s = static_cast<const model::StaticVariable&>(v);
    return Quill::range_t(s.lower, s.upper);
  }
  default: return builder.rangeOf(e.getType(), scope);
  }
}

Quill::range_t valueRangeAt(const expression_t& e, CommonBuilder& builder, const Scope& scope,
                            int32_t depth) {
  int32_t value = 0;
  // Folding and variable lookup come before the depth limit, so even an expression at the limit
  // keeps its exact value or declared domain when it has one.
  if (builder.fold(e, scope, value)) return Quill::range_t(value, value);
  if (const model::Variable* v = builder.resolveVariable(e, scope)) {
    return variableRange(*v, e, builder, scope);
  }
  if (depth >= MAX_RANGE_DEPTH) return builder.rangeOf(e.getType(), scope);
  const int32_t kind = e.getKind();
  // Every recursion level has this handler, so an undefined range inside an operand widens only
  // that operand to FULL_INT32 and the enclosing operator carries on with it.
  try {
    switch (kind) {
    case Quill::PLUS:
    case Quill::MINUS:
    case Quill::MULT:
    case Quill::DIV:
    case Quill::MOD:
    case Quill::BIT_AND:
    case Quill::BIT_OR:
    case Quill::BIT_XOR:
    case Quill::BIT_LSHIFT:
    case Quill::BIT_RSHIFT:
    case Quill::MIN:
    case Quill::MAX:
      return Quill::binaryRange(kind, valueRangeAt(e[0], builder, scope, depth + 1),
                                valueRangeAt(e[1], builder, scope, depth + 1));
    case Quill::UNARY_MINUS: {
      // Negation swaps the ends: [-2, 7] becomes [-7, 2].
      const Quill::range_t r = valueRangeAt(e[0], builder, scope, depth + 1);
      return Quill::range_t(static_cast<int32_t>(clampToInt32(-int64_t{r.upper})),
                            static_cast<int32_t>(clampToInt32(-int64_t{r.lower})));
    }
    // The condition is not looked at, so the result spans both branches: [0, 3] and [10, 12] give
    // [0, 12].
    case Quill::INLINEIF: {
      const Quill::range_t a = valueRangeAt(e[1], builder, scope, depth + 1);
      const Quill::range_t b = valueRangeAt(e[2], builder, scope, depth + 1);
      return Quill::range_t(std::min(a.lower, b.lower), std::max(a.upper, b.upper));
    }
    default: break;
    }
  } catch (const Quill::UndefinedRangeException&) {
    // An interval beyond 32 bits, or a division by a divisor that can only be zero (which
    // fails at run time): any 32-bit value.
    return FULL_INT32;
  }
  // Array elements at run-time indices, function results, and the rest: the declared
  // range of the expression's type (the full domain of a plain int).
  return builder.rangeOf(e.getType(), scope);
}

}  // namespace

Quill::range_t valueRange(const expression_t& e, CommonBuilder& builder, const Scope& scope) {
  return valueRangeAt(e, builder, scope, 0);
}

bool isClockRelation(const expression_t& e) {
  if (e.empty()) return false;
  switch (e.getKind()) {
  case Quill::LT:
  case Quill::LE:
  case Quill::EQ:
  case Quill::NEQ:
  case Quill::GE:
  case Quill::GT: break;
  default: return false;
  }
  // An integer comparison such as n < 5 has the same node kinds; only the type tells it from a
  // clock constraint.
  const type_t type = e.getType();
  return type.is(type_t::INVARIANT) || type.is(type_t::GUARD) || type.is(type_t::CONSTRAINT);
}

ClockRelation normaliseRelation(const expression_t& e, CommonBuilder& builder, const Scope& scope) {
  const int32_t kind = e.getKind();
  if (kind < Quill::LT || kind > Quill::GT) {
    throw CompileError(e.getPosition(), "Cannot normalise constraint of this kind");
  }
  // Collect L - R: clocks with their signs, integer terms moved to the bound's side.
  ClockItem base;
  // `negative` says that the node is subtracted in L - R.
  struct Pending {
    expression_t node;
    bool negative;
    bool right;  // from the right operand
  };
  std::vector<Pending> pending{{e[0], false, false}, {e[1], true, true}};
  bool clockLeft = false;
  bool clockRight = false;
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    const expression_t& node = p.node;
    // Integer nodes are tested first and taken whole, so x < n + 1 yields the single term n + 1
    // instead of two.
    if (isIntegerTyped(node)) {
      int32_t value = 0;
      if (builder.fold(node, scope, value)) {
        // Moving a part to the bound's side changes its sign: x + 3 < 10 collects -3 and +10,
        // giving the bound 7.
        base.constant += p.negative ? value : -static_cast<int64_t>(value);
      } else {
        base.terms.push_back({!p.negative, node});
      }
      continue;
    }
    if (!isClockTyped(node)) {
      throw CompileError(node.getPosition(), "Cannot normalise %s", e.toString().c_str());
    }
    switch (node.getKind()) {
    case Quill::PLUS:
      pending.push_back({node[0], p.negative, p.right});
      pending.push_back({node[1], p.negative, p.right});
      continue;
    case Quill::MINUS:
      pending.push_back({node[0], p.negative, p.right});
      pending.push_back({node[1], !p.negative, p.right});
      continue;
    case Quill::UNARY_MINUS: pending.push_back({node[0], !p.negative, p.right}); continue;
    default: break;
    }
    if (!node.getType().is(type_t::CLOCK)) {
      throw CompileError(node.getPosition(), "Cannot normalise %s", e.toString().c_str());
    }
    // There is one slot per sign. x + y < 5 needs `first` twice and is refused, while x < y fills
    // `first` with x and `second` with y.
    expression_t& slot = p.negative ? base.second : base.first;
    if (!slot.empty()) {
      throw CompileError(node.getPosition(), "Cannot normalise %s", e.toString().c_str());
    }
    slot = node;
    (p.right ? clockRight : clockLeft) = true;
  }
  // The integer parts were moved to the right; a relation with its clocks on the right only
  // wrote its bound on the left.
  base.flipped = clockRight && !clockLeft;
  // The terms were collected last first; keep the source order for readable code.
  std::reverse(base.terms.begin(), base.terms.end());

  ClockRelation relation;
  switch (kind) {
  case Quill::LT:
    base.strict = true;
    relation.items.push_back(base);
    break;
  case Quill::LE:
    base.strict = false;
    relation.items.push_back(base);
    break;
  case Quill::GT: relation.items.push_back(negated(base, true)); break;
  case Quill::GE: relation.items.push_back(negated(base, false)); break;
  case Quill::EQ:
    // x == 5 becomes 0 - x <= -5 and x <= 5, both of which must hold.
    relation.items.push_back(negated(base, false));
    base.strict = false;
    relation.items.push_back(base);
    break;
  default:  // NEQ
    // x != 5 becomes x < 5 or 0 - x < -5; `disjunction` tells callers that one of them is enough.
    base.strict = true;
    relation.items.push_back(base);
    relation.items.push_back(negated(base, true));
    relation.disjunction = true;
    break;
  }
  return relation;
}

Interval boundRange(const ClockItem& item, CommonBuilder& builder, const Scope& scope) {
  int64_t lower = item.constant;
  int64_t upper = item.constant;
  for (const BoundTerm& term : item.terms) {
    const Quill::range_t r = valueRange(term.term, builder, scope);
    // A subtracted term moves each end by its opposite end: constant 10 minus a term in [1, 3]
    // gives [7, 9].
    if (term.negative) {
      lower -= r.upper;
      upper -= r.lower;
    } else {
      lower += r.lower;
      upper += r.upper;
    }
  }
  return Interval{static_cast<int32_t>(clampToInt32(lower)),
                  static_cast<int32_t>(clampToInt32(upper))};
}

}  // namespace compiler

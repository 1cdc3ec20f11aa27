/*
 * Decides from an expression's type and tree shape alone, keeping no state between calls. The
 * small predicates are nested, so a wider constraint class accepts whatever a narrower one does,
 * and clockOperatorType builds on that by testing the narrowest class first. The two reference
 * checks instead recurse down the expression tree to an identifier, whose CONSTANT prefix then
 * decides.
 */
#include "parser/type_rules.h"

#include "parser/ast/change_analysis.h"

namespace Quill {

namespace {

// The two branches of an inline-if l-value must not be integers of different declared
// ranges, or an assignment through it could not be range checked.
bool haveSameRange(const expression_t& a, const expression_t& b) {
  const symbol_t first = a.getSymbol();
  const symbol_t second = b.getSymbol();
  // A branch that leads to no symbol has no declared range to compare, so it counts as a mismatch.
  if (first.empty() || second.empty()) return false;
  const type_t firstType = elementType(first.getType());
  // Only integers carry a range to compare here, so a clock or record passes at once.
  if (!firstType.is(type_t::INT)) return true;
  const type_t secondType = elementType(second.getType());
  const auto r1 = firstType.getRange();
  const auto r2 = secondType.getRange();
  // Both bounds must agree: int[0,5] and int[0,7] differ in the upper one and are refused.
  return r1.first.equal(r2.first) && r1.second.equal(r2.second);
}

}  // namespace

bool isInteger(const expression_t& e) {
  const type_t type = e.getType();
  return type.is(type_t::INT) || type.is(type_t::BOOL);
}
bool isClock(const expression_t& e) { return e.getType().is(type_t::CLOCK); }
bool isRecord(const expression_t& e) { return e.getType().is(type_t::RECORD); }
bool isVoid(const expression_t& e) { return e.getType().is(type_t::VOID); }
bool isDiff(const expression_t& e) { return e.getType().is(type_t::DIFF); }
bool isInvariant(const expression_t& e) {
  return e.empty() || e.getType().is(type_t::INVARIANT) || isInteger(e);
}
bool isGuard(const expression_t& e) { return e.getType().is(type_t::GUARD) || isInvariant(e); }
bool isConstraint(const expression_t& e) {
  return e.getType().is(type_t::CONSTRAINT) || isGuard(e);
}

// Results feed back in as operands: x - y is a DIFF, adding 3 keeps it a DIFF, and comparing that
// with < 7 gives an INVARIANT. Two integers must be typed by the caller, since PLUS would yield an
// empty type for them and AND an INVARIANT.
type_t clockOperatorType(int32_t op, const expression_t& l, const expression_t& r) {
  const bool li = isInteger(l), ri = isInteger(r);
  const bool lc = isClock(l), rc = isClock(r);
  const bool ld = isDiff(l), rd = isDiff(r);
  switch (op) {
  case PLUS:
    if ((li && rc) || (lc && ri)) return type_t::CLOCK;
    if ((ld && ri) || (li && rd)) return type_t::DIFF;
    break;
  case MINUS:
    // Subtraction is not symmetric: x - 5 is still a CLOCK, but 5 - x gets no type.
    if (lc && ri) return type_t::CLOCK;
    if ((ld && ri) || (li && rd) || (lc && rc)) return type_t::DIFF;
    break;
  case AND:
    // The order matters, because each later test also accepts what the earlier ones do. For x <= 5
    // && x > 3 the right side is only a GUARD, so the first test fails and the second gives GUARD.
    if (isInvariant(l) && isInvariant(r)) return type_t::INVARIANT;
    if (isGuard(l) && isGuard(r)) return type_t::GUARD;
    if (isConstraint(l) && isConstraint(r)) return type_t::CONSTRAINT;
    break;
  case OR:
    // A disjunction keeps the class of its right side only when the left is an integer; two clock
    // constraints joined by OR become a CONSTRAINT.
    if (li && isInvariant(r)) return type_t::INVARIANT;
    if (li && isGuard(r)) return type_t::GUARD;
    if (isConstraint(l) && isConstraint(r)) return type_t::CONSTRAINT;
    break;
  case LT:
  case LE:
    if ((lc && rc) || (lc && ri) || (ld && ri) || (li && rd)) return type_t::INVARIANT;
    // With the integer on the left the bound is a lower one: 5 < x is a GUARD, whereas x < 5 is an
    // INVARIANT.
    if (li && rc) return type_t::GUARD;
    break;
  case GE:
  case GT:
    if ((lc && rc) || (li && rc) || (ld && ri) || (li && rd)) return type_t::INVARIANT;
    // A lower bound on a clock. Only an integer bound: a constraint as the bound (as in
    // "x >= (y < 3)") has no meaning as a clock constraint.
    if (lc && ri) return type_t::GUARD;
    break;
  case EQ:
  case NEQ:
    if ((lc && rc) || (lc && ri) || (li && rc) || (ld && ri) || (li && rd)) {
      // Equality holds both bounds, x <= 5 && x >= 5, which AND also types as GUARD. Inequality is
      // the disjunction x < 5 || x > 5, hence CONSTRAINT.
      return op == EQ ? type_t::GUARD : type_t::CONSTRAINT;
    }
    break;
  default: break;
  }
  return type_t();
}

bool isAssignmentCompatible(const type_t& left, const type_t& right) {
  if (left.is(type_t::CLOCK) || left.is(type_t::INT) || left.is(type_t::BOOL)) {
    // A clock takes integer values only, so assigning one clock to another is refused.
    return right.is(type_t::INT) || right.is(type_t::BOOL);
  }
  if (left.is(type_t::RECORD)) {
    return right.is(type_t::RECORD) && left.getFrame() == right.getFrame();
  }
  return false;
}

bool isSameType(const type_t& a, const type_t& b) {
  // Ranges are ignored here; isLValue compares them separately when an inline if is assigned
  // through.
  if (a.is(type_t::INT) || a.is(type_t::BOOL)) return b.is(type_t::INT) || b.is(type_t::BOOL);
  if (a.is(type_t::CLOCK)) return b.is(type_t::CLOCK);
  if (a.is(type_t::CHANNEL)) {
    return b.is(type_t::CHANNEL) && a.hasPrefix(type_t::URGENT) == b.hasPrefix(type_t::URGENT) &&
           a.hasPrefix(type_t::BROADCAST) == b.hasPrefix(type_t::BROADCAST);
  }
  // Recurses through the dimensions, so nested arrays must match in size at each level and in
  // their innermost element type.
  if (a.is(type_t::ARRAY)) {
    return b.is(type_t::ARRAY) && a.getArraySize().equal(b.getArraySize()) &&
           isSameType(a.getSub(), b.getSub());
  }
  if (a.is(type_t::RECORD)) return b.is(type_t::RECORD) && a.getFrame() == b.getFrame();
  return false;
}

bool isLValue(const expression_t& e) {
  if (e.empty()) return false;
  const int32_t kind = e.getKind();
  if (kind == IDENTIFIER) {
    return !e.getIdentifierSymbol().getType().hasPrefix(type_t::CONSTANT);
  }
  // These denote their first operand, so (v = 1) is assignable when v is, and a[i] when a is; the
  // index is not examined.
  if (isAssignmentKind(kind) || kind == PREINCREMENT || kind == PREDECREMENT ||
      kind == ARRAY_ACCESS) {
    return isLValue(e[0]);
  }
  // The members of a process (its locations and variables, as properties name them) are read
  // only; a record's fields are written like the record.
  if (kind == DOT) return !e[0].getType().is(type_t::PROCESS) && isLValue(e[0]);
  if (kind == COMMA) return isLValue(e[1]);
  // The range check comes last, once both branches are known to be l-values.
  if (kind == INLINEIF) return isLValue(e[1]) && isLValue(e[2]) && haveSameRange(e[1], e[2]);
  return false;
}

bool isUniqueReference(const expression_t& e, const std::set<symbol_t>& persistent) {
  if (e.empty()) return false;
  const int32_t kind = e.getKind();
  if (kind == IDENTIFIER) {
    return !e.getIdentifierSymbol().getType().hasPrefix(type_t::CONSTANT);
  }
  if (isAssignmentKind(kind) || kind == PREINCREMENT || kind == PREDECREMENT || kind == DOT) {
    return isUniqueReference(e[0], persistent);
  }
  if (kind == ARRAY_ACCESS) {
    // With i in the persistent set, a[2] passes but a[i] fails. The recursion applies the same
    // test to inner indices, so a[i][2] fails too.
    return isUniqueReference(e[0], persistent) && !dependsOn(e[1], persistent);
  }
  if (kind == COMMA) return isUniqueReference(e[1], persistent);
  // An inline if ends here, since its condition selects which variable is meant.
  return false;
}

}  // namespace Quill

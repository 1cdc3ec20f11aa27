/*
 * Bounds an expression by walking its tree and combining the intervals of its operands. For names,
 * getRange first tries the inherited evaluator, which gives a one-value interval, and falls back
 * to lvalueRange, symbolRange and typeRange, which follow parameter mappings down to a declared
 * type. Arithmetic goes to binaryRange, which needs no checker state. getRange and symbolRange
 * call each other and share rangeDepth, so a ring of mapped parameters ends in
 * UndefinedRangeException instead of endless recursion.
 */
#include "parser/ast/range_checker.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "parser/ast/system.h"

namespace Quill {

namespace {

// The one place where 64-bit bounds are narrowed. Callers compute in 64 bits first, so an overflow
// shows up here as a value outside the 32-bit limits.
range_t fit(int64_t lower, int64_t upper) {
  if (lower < INT32_MIN || upper > INT32_MAX) throw UndefinedRangeException();
  return range_t(static_cast<int32_t>(lower), static_cast<int32_t>(upper));
}

range_t hull(std::initializer_list<int64_t> values) {
  return fit(std::min(values), std::max(values));
}

// Number of bits w such that v lies in [-2^w, 2^w - 1].
int32_t bitLength(int64_t v) {
  // Negative values are mirrored first, so -8 becomes 7 and needs 3 bits, matching the interval
  // -8..7.
  uint64_t magnitude = static_cast<uint64_t>(v < 0 ? -(v + 1) : v);
  int32_t bits = 0;
  while (magnitude != 0) {
    ++bits;
    magnitude >>= 1;
  }
  return bits;
}

bool isCompoundAssignment(int32_t kind) { return isAssignmentKind(kind) && kind != ASSIGN; }

// Call it only after isCompoundAssignment has accepted the kind: the default branch turns every
// code not listed, ASSIGN included, into BIT_RSHIFT.
int32_t operatorOfAssignment(int32_t kind) {
  switch (kind) {
  case ASSPLUS: return PLUS;
  case ASSMINUS: return MINUS;
  case ASSDIV: return DIV;
  case ASSMOD: return MOD;
  case ASSMULT: return MULT;
  case ASSAND: return BIT_AND;
  case ASSOR: return BIT_OR;
  case ASSXOR: return BIT_XOR;
  case ASSLSHIFT: return BIT_LSHIFT;
  default: return BIT_RSHIFT;
  }
}

// Guards against absurdly deep recursion through parameter references.
constexpr int32_t MAX_RANGE_DEPTH = 1500;

}  // namespace

range_t binaryRange(int32_t op, const range_t& left, const range_t& right) {
  // The formulas below take the bounds as real values, so an empty operand would produce a
  // meaningless interval.
  if (left.isEmpty() || right.isEmpty()) throw UndefinedRangeException();
  const int64_t l1 = left.lower, l2 = left.upper, r1 = right.lower, r2 = right.upper;
  switch (op) {
  case PLUS: return fit(l1 + r1, l2 + r2);
  case MINUS: return fit(l1 - r2, l2 - r1);
  // The extremes of a product lie at the corners: -2..3 times -5..4 gives 10, -8, -15 and 12,
  // hence -15..12. Each product is at most 2^62 in magnitude and fits 64 bits.
  case MULT: return hull({l1 * r1, l1 * r2, l2 * r1, l2 * r2});
  case DIV: {
    // The divisor takes every value of [r1, r2] except 0, which fails at run time; the
    // extremes come from the divisor bounds nearest to and farthest from zero.
    std::vector<int64_t> divisors;
    if (r1 < 0) divisors.insert(divisors.end(), {r1, std::min<int64_t>(r2, -1)});
    if (r2 > 0) divisors.insert(divisors.end(), {std::max<int64_t>(r1, 1), r2});
    if (divisors.empty()) throw UndefinedRangeException();
    // For -10..7 divided by -2..3 the divisors tried are -2, -1, 1 and 3, and the quotients span
    // -10..10.
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int64_t d : divisors) {
      for (int64_t n : {l1, l2}) {
        lo = std::min(lo, n / d);
        hi = std::max(hi, n / d);
      }
    }
    return fit(lo, hi);
  }
  case MOD: {
    if (l1 == l2 && r1 == r2) {
      if (r1 == 0) throw UndefinedRangeException();
      return fit(l1 % r1, l1 % r1);
    }
    const int64_t m = std::max(r1 < 0 ? -r1 : r1, r2 < 0 ? -r2 : r2);
    return fit(std::min<int64_t>(0, std::max(l1, -m)), std::max<int64_t>(0, std::min(l2, m)));
  }
  case BIT_AND:
  case BIT_OR:
  case BIT_XOR: {
    // Values in [-2^w, 2^w - 1] keep every bit above w equal to the sign, and bitwise
    // operators preserve that, so the result lies in the same interval.
    const int32_t w = std::max({bitLength(l1), bitLength(l2), bitLength(r1), bitLength(r2)});
    const int64_t mask = (int64_t{1} << w) - 1;
    const bool leftNatural = l1 >= 0, rightNatural = r1 >= 0;
    const bool leftNegative = l2 < 0, rightNegative = r2 < 0;
    bool natural = false;
    // The sign bit of the result decides: AND clears it if either operand is non-negative, OR
    // needs both non-negative, and XOR clears it when both signs agree.
    if (op == BIT_AND) natural = leftNatural || rightNatural;
    if (op == BIT_OR) natural = leftNatural && rightNatural;
    if (op == BIT_XOR) {
      natural = (leftNatural && rightNatural) || (leftNegative && rightNegative);
    }
    if (op == BIT_AND && natural) {
      // x & y never exceeds a non-negative operand.
      int64_t upper = mask;
      // For 0..12 AND 0..5 the mask is 15, and the operand bounds lower the result to 0..5.
      if (leftNatural) upper = std::min(upper, l2);
      if (rightNatural) upper = std::min(upper, r2);
      return fit(0, upper);
    }
    // With w = 3 the result is 0..7 or -8..7. Operands are 32-bit, so w is at most 31 and fit
    // cannot fail here.
    return natural ? fit(0, mask) : fit(-mask - 1, mask);
  }
  case BIT_LSHIFT:
  case BIT_RSHIFT: {
    if (r1 < 0 || r2 > 31) throw UndefinedRangeException();
    if (op == BIT_LSHIFT) {
      // Multiplying by a power of two keeps negative values well defined. -3..5 shifted by 0..2
      // gives -3, -12, 5 and 20, hence -12..20.
      return hull({l1 * (int64_t{1} << r1), l1 * (int64_t{1} << r2), l2 * (int64_t{1} << r1),
                   l2 * (int64_t{1} << r2)});
    }
    return hull({l1 >> r1, l1 >> r2, l2 >> r1, l2 >> r2});
  }
  case MIN: return fit(std::min(l1, r1), std::min(l2, r2));
  case MAX: return fit(std::max(l1, r1), std::max(l2, r2));
  default: throw UndefinedRangeException();
  }
}

RangeChecker::RangeChecker(TimedAutomataSystem& system)
    : Interpreter(system.getConstantValuation()) {}

RangeChecker::RangeChecker(const valuation_t& initial) : Interpreter(initial) {}

range_t RangeChecker::getRange(const expression_t& e) {
  if (e.empty()) throw UndefinedRangeException();
  if (rangeDepth >= MAX_RANGE_DEPTH) throw UndefinedRangeException();
  struct Level {
    int32_t& depth;
    explicit Level(int32_t& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(rangeDepth);

  const int32_t kind = e.getKind();
  auto single = [this, &e]() -> bool {
    try {
      evaluate(e);
      return true;
    } catch (const InterpreterException&) {
      return false;
    }
  };
  switch (kind) {
  case CONST_VALUE: return range_t(e.getValue());
  case IDENTIFIER:
  case DOT: try { return range_t(evaluate(e));
    } catch (const InterpreterException&) {
      return lvalueRange(e);
    }
  case ARRAY_ACCESS: {
    const symbol_t array = e.getSymbol();
    // The cells of a variable array can change, so just the declared element range bounds them.
    if (array.empty() || !array.getType().hasPrefix(type_t::CONSTANT)) return lvalueRange(e);
    try {
      return range_t(evaluate(e));
    } catch (const InterpreterException&) {}
    try {
      std::vector<int32_t> cells;
      // The index is not a known constant, so any cell may be read: the whole array is evaluated,
      // and cells 3, 9, 1 give 1..9.
      evaluate(expression_t::createIdentifier(e.getPosition(), array), cells);
      if (cells.empty()) throw UndefinedRangeException();
      const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
      return range_t(*lo, *hi);
    } catch (const InterpreterException&) {
      throw UndefinedRangeException();
    }
  }
  case AND:
  case OR:
  case LT:
  case LE:
  case EQ:
  case NEQ:
  case GE:
  case GT:
  case NOT: try { return range_t(evaluate(e));
    } catch (const InterpreterException&) {
      // Operand ranges are not consulted: a comparison that is not constant stays 0..1 even if the
      // declared ranges would decide it.
      return range_t(0, 1);
    }
  case UNARY_MINUS: {
    const range_t r = getRange(e[0]);
    // Negation swaps the bounds: 2..5 becomes -5..-2. A lower bound of INT32_MIN has no 32-bit
    // negation, and fit throws.
    return fit(-int64_t{r.upper}, -int64_t{r.lower});
  }
  case POSTINCREMENT:
  // The value of a postfix operator is the one before the change, so the operand's range holds as
  // it is.
  case POSTDECREMENT: return getRange(e[0]);
  case PREINCREMENT: {
    // The variable cannot leave its own range, so the upper bound stays.
    const range_t r = getRange(e[0]);
    return fit(int64_t{r.lower} + 1, r.upper);
  }
  case PREDECREMENT: {
    const range_t r = getRange(e[0]);
    return fit(r.lower, int64_t{r.upper} - 1);
  }
  case ASSIGN: return getRange(e[0]).intersect(lvalueRange(e[0]));
  case INLINEIF:
    // A fully constant conditional gives one value. Otherwise both branches must have a range, and
    // 1 or 9 under an unknown condition gives 1..9.
    if (single()) return range_t(evaluate(e));
    return getRange(e[1]).join(getRange(e[2]));
  // The left operand does not affect the value, so it may even be unbounded.
  case COMMA: return getRange(e[1]);
  case FUNCALL: return typeRange(e.getType());
  default:
    if (isCompoundAssignment(kind)) {
      // The stored result stays within the variable's range: x in 0..10 increased by 1..5 gives
      // 1..15, cut to 1..10.
      return binaryRange(operatorOfAssignment(kind), getRange(e[0]), getRange(e[1]))
          .intersect(lvalueRange(e[0]));
    }
    if ((kind >= PLUS && kind <= BIT_RSHIFT) || kind == MIN || kind == MAX) {
      return binaryRange(kind, getRange(e[0]), getRange(e[1]));
    }
    throw UndefinedRangeException();
  }
}

range_t RangeChecker::lvalueRange(const expression_t& e) {
  const symbol_t symbol = e.getSymbol();
  if (symbol.empty()) throw UndefinedRangeException();
  return symbolRange(symbol);
}

range_t RangeChecker::symbolRange(const symbol_t& symbol) {
  if (rangeDepth >= MAX_RANGE_DEPTH) throw UndefinedRangeException();
  struct Level {
    int32_t& depth;
    explicit Level(int32_t& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(rangeDepth);

  const type_t type = symbol.getType();
  auto found = valuation.find(symbol);
  if (found == valuation.end()) return typeRange(type);
  const expression_t mapped = found->second;
  if (type.hasPrefix(type_t::REFERENCE)) {
    // A reference has the range of what it is bound to, so the chain is followed to the last
    // symbol. A constant reference may also be bound to a plain expression, whose own range then
    // applies.
    const symbol_t target = mapped.getSymbol();
    if (!target.empty()) return symbolRange(target);
    if (type.hasPrefix(type_t::CONSTANT)) return getRange(mapped);
    throw UndefinedRangeException();
  }
  if (type.hasPrefix(type_t::CONSTANT)) return getRange(mapped);
  // A mapped symbol that is neither constant nor a reference is bounded by its declared type; the
  // mapped expression is not consulted.
  return typeRange(type);
}

range_t RangeChecker::typeRange(const type_t& declared) {
  const type_t type = elementType(declared);
  if (type.is(type_t::LOCATION) || type.is(type_t::BOOL)) return range_t(0, 1);
  if (type.is(type_t::INT)) {
    const auto bounds = type.getRange();
    if (bounds.first.empty() || bounds.second.empty()) throw UndefinedRangeException();
    try {
      return evaluate(bounds);
    } catch (const InterpreterException&) {
      // Translated so that callers of getRange have one exception type to handle for bounds that
      // are not constant.
      throw UndefinedRangeException();
    }
  }
  throw UndefinedRangeException();
}

}  // namespace Quill

// Normal form of a relation over clocks: L op R becomes items x_i - x_j < b or <= b, with i
// and j the clocks of the two sides (the reference clock for a side without one) and b the
// integer parts of both sides collected on the right. The bound is a constant plus integer
// terms, each added or subtracted. Shared by the clock-constraint expressions and by the
// `cexpr` tests that integer code uses.
#pragma once

#include <cstdint>
#include <vector>

#include "bytecode/expression.h"
#include "compiler/binding.h"
#include "parser/ast/expression.h"
#include "parser/ast/position.h"

namespace compiler {

class CommonBuilder;

struct BoundTerm {
  bool negative;
  Quill::expression_t term;  // an integer expression
};

struct ClockItem {
  Quill::expression_t first;   // clock expression, empty for the reference clock
  Quill::expression_t second;  // likewise
  int64_t constant = 0;        // the constant part of the bound
  // The bound has the opposite sign of the one the relation writes, for messages. The written
  // bound is seen from the side without a clock when there is one ("x >= 5" and "5 <= x" both
  // write 5, normalised to 0 - x <= -5), else as moved to the right.
  bool flipped = false;
  std::vector<BoundTerm> terms;
  bool strict = false;
};

// How the items of one relation combine: all must hold (<, <=, >, >=, ==) or one (!=).
struct ClockRelation {
  std::vector<ClockItem> items;
  bool disjunction = false;
};

// True for LT, LE, EQ, NEQ, GE and GT nodes whose type is a clock constraint.
bool isClockRelation(const Quill::expression_t& e);

// Throws CompileError "Cannot normalise %s" when a side has two clocks of one sign or a clock
// under an operator other than +, - and unary minus, and "Cannot normalise constraint of this
// kind" for other operators. Constant terms are folded into `constant`.
ClockRelation normaliseRelation(const Quill::expression_t& e, CommonBuilder& builder,
                                const Scope& scope);

// An interval holding every value the integer expression `e` can take in the scope: constants
// fold, variables give their declared domains, arithmetic, min, max, bitwise operators and
// conditionals combine the intervals of their operands, anything else gives the declared range
// of its type. The extrapolation constants of a clock compared with an integer expression come
// from here, so an interval too narrow would make searches unsound and one needlessly wide
// (say, the whole 32-bit domain for `x >= n + 1`) keeps zones apart up to huge constants, and
// searches then run practically forever.
Quill::range_t valueRange(const Quill::expression_t& e, CommonBuilder& builder, const Scope& scope);

// Every value the bound of the item can take: the sum of the terms' value ranges and the
// constant.
Interval boundRange(const ClockItem& item, CommonBuilder& builder, const Scope& scope);

}  // namespace compiler

// Intervals that contain every value an expression can take, given the declared ranges of
// the variables it reads and the values of the constants it uses. Bounds are computed in 64
// bits; an interval that does not fit 32 bits, or an expression whose values cannot be
// bounded (clocks, divisions by a divisor range of only zero), raises
// UndefinedRangeException.
#pragma once

#include <exception>

#include "parser/ast/interpreter.h"

namespace Quill {

class TimedAutomataSystem;

class UndefinedRangeException : public std::exception {
public:
  const char* what() const noexcept override { return "UndefinedRangeException"; }
};

class RangeChecker : public Interpreter {
public:
  // Over the system's constant valuation.
  explicit RangeChecker(TimedAutomataSystem& system);
  explicit RangeChecker(const valuation_t& valuation);

  range_t getRange(const expression_t& e);

private:
  range_t lvalueRange(const expression_t& e);
  range_t symbolRange(const symbol_t& symbol);
  range_t typeRange(const type_t& type);
  int32_t rangeDepth = 0;
};

// The interval of `op` (a binary operator code 0 to 9, MIN or MAX) over operands in
// `left` and `right`; UndefinedRangeException for other codes.
range_t binaryRange(int32_t op, const range_t& left, const range_t& right);

}  // namespace Quill

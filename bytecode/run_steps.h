// The steps of a run that the interpreter and the straight-line forms share, so that both give
// the same values and the same errors. Internal to the byte-code library.
#pragma once

#include <cstdint>

#include "base/errors.h"
#include "dbm/dbm.h"
#include "state/public_state.h"
#include "state/runtime_error.h"
#include "state/variable.h"

namespace compiler {

// The value of a variable: plain integers straight from the state's vector, the other kinds
// through the variable.
inline int32_t readValue(const model::Variable* v, const int32_t* integers,
                         model::PublicState& state) {
  if (v->kind == model::VARIABLE_REGULAR) {
    return integers[static_cast<const model::RegularVariable*>(v)->index];
  }
  return v->getValue(state);
}

[[noreturn]] inline void assignmentOutOfRange(const model::Variable& x, int32_t line) {
  throw model::CannotEvaluateExpression("Assignment to variable %s at line %d is out of range",
                                        x.getName().c_str(), line);
}

[[noreturn]] inline void clockIndexOutOfRange(int32_t line) {
  throw base::Bug("Clock index out of range at line %d", line);
}

// True when some valuation of zone d satisfies x_i - x_j < c (strict) or <= c.
inline bool zoneMeets(const int32_t* d, uint32_t dim, uint32_t i, uint32_t j, int32_t c,
                      bool strict) {
  const int32_t b = dbmBound(c, strict);
  if (d[i * dim + j] <= b) return true;             // the zone already implies it
  return int64_t{d[j * dim + i]} > 1 - int64_t{b};  // the constraint and the zone intersect
}

}  // namespace compiler

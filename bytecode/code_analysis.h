// Facts about compiled expressions found without a state: the clocks that every run of an
// update assigns, and the value of an expression that is the same on every state (a clock
// index such as that of x[2], a constant bound). The byte code is interpreted over abstract
// values, each either a known constant or unknown; both sides of a branch are followed and met
// where they join, and calls are followed into the function's code. Whatever the analysis
// cannot see through makes the answer smaller (fewer clocks, no value), never wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "bytecode/expression.h"

namespace compiler {

// The clocks that every completed run of `expression` assigns. An assignment counts only when
// its target is the same clock on every run and it lies on every path through the code: one in
// a single branch of a conditional or a loop body, one to an array element whose index is
// computed from the state, one through a reference parameter and an increment do not count.
// A comma expression gives the union of its parts; null and the other kinds the empty set.
// Costs one pass over the code per loop iteration that changes a fact; meant for set-up only.
std::set<int32_t> mustAssignedClocks(const Expression* expression);

// The value `expression` has on every state, or nullopt when that cannot be shown: constants,
// the product of two such values, and programs that compute from constants, constant
// variables and clock variables alone (a clock variable reads as its index).
std::optional<int32_t> constantValue(const Expression* expression);

}  // namespace compiler

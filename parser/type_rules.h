// The typing rules of the model language that need no context: which kind of clock
// constraint an expression is, which operand types combine to what, which types may be
// assigned or compared, and which expressions denote variables. Integers are the weakest
// clock constraints: every integer expression is an invariant, every invariant a guard and
// every guard a constraint.
#pragma once

#include <set>

#include "parser/ast/expression.h"
#include "parser/ast/symbols.h"

namespace Quill {

bool isInteger(const expression_t& e);  // INT or BOOL
bool isClock(const expression_t& e);
bool isRecord(const expression_t& e);
bool isVoid(const expression_t& e);
bool isDiff(const expression_t& e);
bool isInvariant(const expression_t& e);  // also true for an empty expression
bool isGuard(const expression_t& e);
bool isConstraint(const expression_t& e);

// The type of a binary operator over operands that are not both integers (clocks, clock
// differences, constraints); an empty type when the combination is not allowed.
type_t clockOperatorType(int32_t op, const expression_t& left, const expression_t& right);

// Whether a value of type `right` may be assigned to an l-value of type `left`.
bool isAssignmentCompatible(const type_t& left, const type_t& right);

// Whether the two branches of an inline if have the same type.
bool isSameType(const type_t& a, const type_t& b);

// Whether the expression denotes a variable that may be assigned.
bool isLValue(const expression_t& e);

// Whether the expression denotes one fixed variable: an l-value without inline ifs whose
// array indices do not depend on the given (persistent) variables.
bool isUniqueReference(const expression_t& e, const std::set<symbol_t>& persistent);

}  // namespace Quill

// Clock-constraint expressions (invariants, clock guards, properties) from parsed
// expressions: integer parts become adaptors over byte code, clock relations become clock
// expressions, and not, and, or combine them. Trees are walked with an explicit stack.
#pragma once

#include "compiler/binding.h"
#include "parser/ast/expression.h"
#include "property/tctl_expression.h"

namespace compiler {

class CommonBuilder;

// Throws CompileError: "Operation %d not supported." for other kinds, an out-of-range
// constant clock bound, or `deadlock` while no deadlock factory is installed.
verifier::TCTLExpressionRef buildConstraint(const Quill::expression_t& e, CommonBuilder& builder,
                                            const Scope& scope);

// The clock part of an edge guard: the conjuncts (splitting at "and") whose type is a clock
// constraint, the simple relations among them merged into one clock expression so that the
// zone is closed once. The always-true expression when there is none.
verifier::TCTLExpressionRef clockGuard(const Quill::expression_t& guard, CommonBuilder& builder,
                                       const Scope& scope);

}  // namespace compiler

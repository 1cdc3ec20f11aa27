// Whether a model may give a clock a value other than 0: an assignment to a clock whose value
// is not the constant 0, or a compound assignment or increment of a clock, in any edge update,
// global update or function body. Zones with difference constraints are only exact when no
// clock is ever set to anything but 0, so the checker asks before it trusts them.
#pragma once

#include "parser/ast/system.h"

namespace compiler {

// Conservative: a value that is not obviously 0 (a literal, or a global constant with the
// value 0) counts as non-zero.
bool assignsNonZeroToClock(Quill::TimedAutomataSystem& system);

}  // namespace compiler

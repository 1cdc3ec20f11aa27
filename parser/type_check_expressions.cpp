// Typing of expressions: the checker's post-order walk and the rule for each kind of node.
// A node is typed only when its operands are; an ill-typed node is reported and leaves its
// parent untyped without a second report.
#include "parser/type_checker.h"

#include <vector>

#include "parser/ast/change_analysis.h"
#include "parser/type_rules.h"

namespace Quill {

bool TypeChecker::checkExpression(expression_t e) {
  // An absent expression counts as well typed, so callers can pass optional parts without testing
  // them first.
  if (e.empty()) return true;
  // Post-order walk with an explicit stack: trees may be as deep as the builder allows,
  // deeper than the call stack could follow in every build.
  struct Pending {
    expression_t node;
    // Index of the operand to visit next; once it reaches the operand count, the node itself is
    // due.
    uint32_t next;
    // Cleared when an operand fails, which keeps this node's own rule from running.
    bool operandsOk;
  };
  std::vector<Pending> stack;
  stack.push_back({e, 0, true});
  bool result = true;
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next < top.node.getSize()) {
      // The operand is copied and `next` advanced before the push, because push_back may move the
      // stack's storage and leave `top` dangling.
      expression_t operand = top.node[top.next++];
      if (!operand.empty()) stack.push_back({operand, 0, true});
      continue;
    }
    // The rule must run before the pop, as `top` refers to the entry being removed. In (a + b) * c
    // with a bad sum, c is still visited, but the product is skipped and the sum is the only
    // report.
    const bool ok = top.operandsOk && checkNode(top.node);
    stack.pop_back();
    if (stack.empty()) {
      result = ok;
    } else if (!ok) {
      stack.back().operandsOk = false;
    }
  }
  return result;
}

bool TypeChecker::checkNode(expression_t e) {
  const int32_t kind = e.getKind();
  // This relies on the order of the kind constants: a new kind placed between PLUS and MAX or
  // between LT and GT is handled as a binary operator.
  if ((kind >= PLUS && kind <= MAX) || (kind >= LT && kind <= GT)) return checkBinary(e);
  if (isAssignmentKind(kind)) {
    // The type test and the left-value test are independent, so one assignment can give two
    // reports.
    bool ok = true;
    if (kind == ASSIGN) {
      if (!isAssignmentCompatible(e[0].getType(), e[1].getType())) {
        handleError(e, "Incompatible types");
        ok = false;
      }
    } else if (!isInteger(e[0]) || !isInteger(e[1])) {
      handleError(e, "Non-integer types must use regular assignment operator.");
      ok = false;
    }
    if (!isLValue(e[0])) {
      handleError(e[0], "Left hand side value expected");
      ok = false;
    }
    // An assignment has the type of its left side. It is set on failure too, but then the walk
    // does not run the parent's rule.
    e.setType(e[0].getType());
    return ok;
  }
  if (isIncrementKind(kind)) {
    bool ok = true;
    if (!e[0].getType().is(type_t::INT)) {
      handleError(e, "Argument must be an integer value");
      ok = false;
    }
    if (!isLValue(e[0])) {
      handleError(e[0], "Left hand side value expected");
      ok = false;
    }
    e.setType(type_t::INT);
    return ok;
  }
  switch (kind) {
  case RATE: handleError(e, "Rate expressions are not supported"); return false;
  case NOT:
    // Integers are tried first, so negating one stays INT and remains usable where an integer is
    // required. Other constraints give CONSTRAINT.
    if (isInteger(e[0])) {
      e.setType(type_t::INT);
    } else if (isConstraint(e[0])) {
      e.setType(type_t::CONSTRAINT);
    } else {
      handleError(e, "Invalid operation for type");
      return false;
    }
    return true;
  case UNARY_MINUS:
    if (!isInteger(e[0])) {
      handleError(e, "Invalid operation for type");
      return false;
    }
    e.setType(type_t::INT);
    return true;
  case ARRAY_ACCESS: return checkArrayAccess(e);
  case INLINEIF: {
    bool ok = true;
    if (!isInteger(e[0])) {
      handleError(e, "First argument of inline if must be an integer");
      ok = false;
    }
    if (!isSameType(e[1].getType(), e[2].getType())) {
      handleError(e, "Incompatible arguments to inline if");
      ok = false;
    }
    // Either branch would do here, since a difference between their types has already been
    // reported.
    e.setType(e[1].getType());
    return ok;
  }
  case COMMA:
    // Stops at the first unsuitable operand, so a comma expression is reported once.
    for (uint32_t i = 0; i < 2; ++i) {
      if (!(isInteger(e[i]) || isClock(e[i]) || isRecord(e[i]) || isVoid(e[i]))) {
        handleError(e, "Arguments must be of integer, clock or record type");
        return false;
      }
    }
    e.setType(e[1].getType());
    return true;
  case FUNCALL:
    // The size is tested first because e[0] does not exist in a call without operands; the report
    // then falls on the call itself.
    if (e.getSize() == 0 || !e[0].getType().is(type_t::FUNCTION)) {
      handleError(e.getSize() == 0 ? e : e[0], "A function name was expected here");
      return false;
    }
    checkFunctionCallArguments(e);
    // Argument problems are reported on the spot, yet the call still counts as typed, so the
    // enclosing expression is checked too.
    return true;
  default: return true;  // identifiers, constants, lists, members, synchronisations, deadlock
  }
}

bool TypeChecker::checkBinary(expression_t& e) {
  const int32_t op = e.getKind();
  // The cases go from plain to special: two integers give INT, also for comparisons; equal record
  // frames allow == and !=; what remains is left to the clock rules, where an empty type means
  // that no rule fits.
  if (isInteger(e[0]) && isInteger(e[1])) {
    e.setType(type_t::INT);
    return true;
  }
  if ((op == EQ || op == NEQ) && isRecord(e[0]) && isRecord(e[1]) &&
      e[0].getType().getFrame() == e[1].getType().getFrame()) {
    e.setType(type_t::INT);
    return true;
  }
  const type_t type = clockOperatorType(op, e[0], e[1]);
  if (type.empty()) {
    handleError(e, "Invalid operands to binary operator");
    return false;
  }
  e.setType(type);
  return true;
}

bool TypeChecker::checkArrayAccess(expression_t& e) {
  bool ok = true;
  const bool integerIndex = isInteger(e[1]);
  if (!integerIndex) {
    handleError(e[1], "Integer expected here");
    ok = false;
  }
  const type_t arrayType = e[0].getType();
  if (!arrayType.is(type_t::ARRAY)) {
    handleError(e[0], "Array expected here");
    // Without an array there is no element type to assign, so this returns at once, while a bad
    // index alone still lets the access get its type.
    return false;
  }
  e.setType(arrayType.getSub());
  if (integerIndex) {
    try {
      const int32_t index = constants().evaluate(e[1]);
      const int32_t size = constants().evaluate(arrayType.getArraySize());
      // With size 3 the indices 0, 1 and 2 pass, while -1 and 3 are reported. A size below 1 is
      // not used as a limit here; checkType reports such sizes.
      if (index < 0 || (size >= 1 && index >= size)) {
        handleError(e[1], "Array index out of range");
        ok = false;
      }
    } catch (const InterpreterException&) {
      // not constant: checked at run time
    }
  }
  return ok;
}

void TypeChecker::checkConstantInteger(const expression_t& e) {
  // The three tests run from general to specific and stop at the first failure, so an expression
  // gets one kind of report.
  if (!checkExpression(e)) return;
  if (!isInteger(e)) {
    handleError(e, "Integer expression expected");
  } else if (dependsOn(e, persistent.get())) {
    handleError(e, "Constant expression expected");
  }
}

}  // namespace Quill

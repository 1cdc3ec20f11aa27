/*
 * Builds expression trees from callbacks that arrive operands first. Leaves are pushed on
 * fragments; operator callbacks pop their operands, the rightmost first, and push the combined
 * node, with a result type taken from an operand where there is a rule for it and UNKNOWN
 * otherwise. Combined nodes go through pushCombined, which limits their depth. Errors are either
 * thrown after a result has been pushed or sent to the handler, so later callbacks still find the
 * operands they count on.
 */
#include "parser/expression_builder.h"

#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"
#include "parser/ast/system.h"

namespace Quill {

ExpressionBuilder::ExpressionBuilder(TimedAutomataSystem& model)
    : system(model), frame(model.getGlobals().frame) {}

void ExpressionBuilder::setErrorHandler(ErrorHandler* handler) {
  AbstractBuilder::setErrorHandler(handler);
  depthReported = false;
}

bool ExpressionBuilder::isType(const char* name) {
  symbol_t symbol;
  // The newest symbol decides: a variable that shadows a type name makes this false, and the lexer
  // then returns the word as an identifier.
  return frame.resolve(name, symbol) && symbol.getType().is(type_t::NTYPE);
}

expression_t ExpressionBuilder::pop() {
  if (fragments.empty()) return expression_t();
  expression_t e = std::move(fragments.back());
  fragments.pop_back();
  return e;
}

expression_t ExpressionBuilder::top() const {
  return fragments.empty() ? expression_t() : fragments.back();
}

void ExpressionBuilder::pop(uint32_t n) {
  for (; n > 0 && !fragments.empty(); --n) fragments.pop_back();
}

expression_t ExpressionBuilder::makeConstant(int32_t value) const {
  return expression_t::createConstant(position, value);
}

void ExpressionBuilder::pushCombined(const expression_t& node) {
  // The limit is inclusive: a node of 10000 levels is pushed, one of 10001 is not.
  if (node.getDepth() <= MAX_EXPRESSION_DEPTH) {
    push(node);
    return;
  }
  // Keeping one operand leaves the stack as the callbacks expect it. Taking the deepest keeps the
  // tree close to the limit, so each further level is caught here again instead of growing it.
  expression_t deepest;
  for (uint32_t i = 0; i < node.getSize(); ++i) {
    if (deepest.empty() || node[i].getDepth() > deepest.getDepth()) deepest = node[i];
  }
  push(deepest);
  if (!depthReported) {
    // Set before the throw, so further levels in the same text are cut back silently. Otherwise
    // one long chain would give an error for each level above the limit.
    depthReported = true;
    throw TypeException("Expression nested too deeply (more than %u levels)", MAX_EXPRESSION_DEPTH);
  }
}

void ExpressionBuilder::exprFalse() { push(makeConstant(0)); }
void ExpressionBuilder::exprTrue() { push(makeConstant(1)); }
void ExpressionBuilder::exprNat(int32_t value) { push(makeConstant(value)); }

void ExpressionBuilder::exprId(const char* name) {
  symbol_t symbol;
  if (!frame.resolve(name, symbol)) {
    exprFalse();
    throw TypeException("Unknown identifier: %s", name);
  }
  // Pushed before the type is examined, so the rejection below also leaves an operand behind.
  // Location, function and type names are among those rejected; a function name has to come
  // through exprCallBegin.
  push(expression_t::createIdentifier(position, symbol));
  const type_t type = symbol.getType();
  if (!(type.is(type_t::INT) || type.is(type_t::BOOL) || type.is(type_t::ARRAY) ||
        type.is(type_t::CLOCK) || type.is(type_t::CHANNEL) || type.is(type_t::RECORD) ||
        type.is(type_t::PROCESS) || type.is(type_t::VOID))) {
    throw TypeException("Identifier of this type cannot be referenced in an expression");
  }
}

void ExpressionBuilder::exprCallBegin(const char* name) {
  symbol_t symbol;
  const bool found = frame.resolve(name, symbol);
  // An unknown callee becomes an identifier with an empty symbol instead of a constant, which is
  // how exprCallEnd recognises it.
  push(expression_t::createIdentifier(position, found ? symbol : symbol_t()));
  if (!found) throw TypeException("Unknown identifier: %s", name);
}

void ExpressionBuilder::exprCallEnd(uint32_t arguments) {
  // A call needs its arguments and the callee: f(a, b) needs 3 elements. This check also keeps the
  // unsigned subtraction below from wrapping around.
  if (fragments.size() <= arguments) {
    // Only after errors: the callee is missing. Keep one element as the result.
    pop(arguments);
    push(makeConstant(0));
    return;
  }
  // With 5 elements and 2 arguments this is 5 - 2 - 1 = 2: the callee is at index 2, its arguments
  // at 3 and 4.
  const size_t calleeAt = fragments.size() - arguments - 1;
  const expression_t callee = fragments[calleeAt];
  // No call is built without a usable callee. The arguments go and the callee stays as the single
  // result; an unknown name was already reported by exprCallBegin.
  if (callee.getKind() != IDENTIFIER || callee.getIdentifierSymbol().empty()) {
    pop(arguments);
    return;
  }
  // Copied before the resize removes them. The callee becomes operand 0 and the arguments follow
  // in source order.
  std::vector<expression_t> operands(fragments.begin() + static_cast<ptrdiff_t>(calleeAt),
                                     fragments.end());
  fragments.resize(calleeAt);
  const type_t type = callee.getType();
  // Calling something that is not a function raises no error here; the call is built with type
  // VOID.
  const type_t result = type.is(type_t::FUNCTION) ? type.getSub() : type_t::VOID;
  pushCombined(expression_t::createNary(position, FUNCALL, operands, result));
}

// Nothing to do: the argument is already on the stack, and exprCallEnd receives the count.
void ExpressionBuilder::exprArg(uint32_t) {}

void ExpressionBuilder::exprArray() {
  const expression_t index = pop();
  const expression_t array = pop();
  // Each access takes off one dimension, the outermost first: for int[2][3] one index gives int[3]
  // and a second gives int.
  const type_t type = array.getType();
  pushCombined(
      expression_t::createBinary(position, ARRAY_ACCESS, array, index,
                                 type.is(type_t::ARRAY) ? type.getSub() : type_t::UNKNOWN));
}

void ExpressionBuilder::exprPostIncrement() {
  const expression_t operand = pop();
  pushCombined(expression_t::createUnary(position, POSTINCREMENT, operand, operand.getType()));
}

void ExpressionBuilder::exprPreIncrement() {
  const expression_t operand = pop();
  pushCombined(expression_t::createUnary(position, PREINCREMENT, operand, operand.getType()));
}

void ExpressionBuilder::exprPostDecrement() {
  const expression_t operand = pop();
  pushCombined(expression_t::createUnary(position, POSTDECREMENT, operand, operand.getType()));
}

void ExpressionBuilder::exprPreDecrement() {
  const expression_t operand = pop();
  pushCombined(expression_t::createUnary(position, PREDECREMENT, operand, operand.getType()));
}

void ExpressionBuilder::exprAssignment(int32_t op) {
  const expression_t right = pop();
  const expression_t left = pop();
  pushCombined(expression_t::createBinary(position, op, left, right, left.getType()));
}

void ExpressionBuilder::exprUnary(int32_t op) {
  // Unary plus leaves its operand in place, so +x gives the same tree as x.
  if (op == PLUS) return;
  const expression_t operand = pop();
  pushCombined(expression_t::createUnary(position, op == MINUS ? UNARY_MINUS : op, operand,
                                         type_t::UNKNOWN));
}

void ExpressionBuilder::exprBinary(int32_t op) {
  const expression_t right = pop();
  const expression_t left = pop();
  pushCombined(expression_t::createBinary(position, op, left, right, type_t::UNKNOWN));
}

void ExpressionBuilder::exprInlineIf() {
  // For c ? a : b the stack ends in c, a, b, so b comes off first. The result takes the type of a;
  // b is not consulted.
  const expression_t otherwise = pop();
  const expression_t then = pop();
  const expression_t condition = pop();
  pushCombined(
      expression_t::createTernary(position, INLINEIF, condition, then, otherwise, then.getType()));
}

void ExpressionBuilder::exprComma() {
  const expression_t right = pop();
  const expression_t left = pop();
  // The value of a comma expression is its right operand, hence the type.
  pushCombined(expression_t::createBinary(position, COMMA, left, right, right.getType()));
}

void ExpressionBuilder::exprDot(const char* name) {
  const expression_t operand = pop();
  const type_t type = operand.getType();
  if (type.is(type_t::RECORD) || type.is(type_t::PROCESS)) {
    const frame_t fields = type.getFrame();
    const int32_t index = fields.getIndexOf(name);
    if (index == -1) {
      if (errorHandler) {
        errorHandler->handleError("%s has no member named %s", operand.toString().c_str(), name);
      }
      // Index -1 marks the member as unresolved, and the node still takes the operand's place on
      // the stack.
      pushCombined(expression_t::createDot(position, operand, -1, type_t::UNKNOWN));
    } else if (fields[index].getType().is(type_t::LOCATION)) {
      // A location used as a member of a process is typed INT, whereas exprId rejects a bare
      // location name.
      pushCombined(expression_t::createDot(position, operand, index, type_t::INT));
    } else {
      pushCombined(expression_t::createDot(position, operand, index, fields[index].getType()));
    }
    return;
  }
  if (errorHandler) errorHandler->handleError("This is not a structure");
  pushCombined(expression_t::createDot(position, operand, -1, type_t::UNKNOWN));
}

void ExpressionBuilder::exprDeadlock() { push(expression_t::createDeadlock(position)); }

}  // namespace Quill

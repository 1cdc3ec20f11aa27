#include "parser/type_checker.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "parser/ast/change_analysis.h"
#include "parser/type_rules.h"

namespace Quill {

namespace {

// Urgent channels rank lowest and plain ones highest: an argument may not rank below its
// parameter.
int32_t channelRank(const type_t& type) {
  if (type.hasPrefix(type_t::URGENT)) return 0;
  if (type.hasPrefix(type_t::BROADCAST)) return 1;
  return 2;
}

// The range test for integer arguments whose ranges differ from their parameter's: the
// intervals must meet, and when `lowerBound` is set the parameter must also reach down to
// the argument's lower bound.
bool rangeAccepts(const range_t& parameter, const range_t& argument, bool lowerBound) {
  if (parameter.intersect(argument).isEmpty()) return false;
  return !lowerBound || parameter.lower <= argument.lower;
}

// The designated field name of element i of an initialiser list, or "".
std::string elementName(const expression_t& list, uint32_t i) {
  const frame_t names = list.getType().getFrame();
  if (!list.getType().is(type_t::RECORD) || static_cast<int32_t>(i) >= names.getSize()) return {};
  return names[static_cast<int32_t>(i)].getName();
}

}  // namespace

InitialiserException::InitialiserException(const expression_t& e, const char* text)
    : expression(e) {
  std::strncpy(message, text, sizeof(message) - 1);
  message[sizeof(message) - 1] = '\0';
}

TypeChecker::TypeChecker(TimedAutomataSystem* model, ErrorHandler* handler)
    : ContextVisitor(handler), system(model) {
  system->accept(persistent);
  checkExpression(system->getBeforeUpdate());
  checkExpression(system->getAfterUpdate());
}

TypeChecker::~TypeChecker() = default;

Interpreter& TypeChecker::constants() {
  if (!constantInterpreter) {
    constantInterpreter = std::make_unique<Interpreter>(system->getConstantValuation());
  }
  return *constantInterpreter;
}

bool TypeChecker::isSideEffectFree(const expression_t& e) const {
  return !changesVariable(e, persistent.get());
}

// ---------------------------------------------------------------------------------------
// Expressions

bool TypeChecker::checkExpression(expression_t e) {
  if (e.empty()) return true;
  // Post-order walk with an explicit stack: trees may be as deep as the builder allows,
  // deeper than the call stack could follow in every build.
  struct Pending {
    expression_t node;
    uint32_t next;
    bool operandsOk;
  };
  std::vector<Pending> stack;
  stack.push_back({e, 0, true});
  bool result = true;
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next < top.node.getSize()) {
      expression_t operand = top.node[top.next++];
      if (!operand.empty()) stack.push_back({operand, 0, true});
      continue;
    }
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
  if ((kind >= PLUS && kind <= MAX) || (kind >= LT && kind <= GT)) return checkBinary(e);
  if (isAssignmentKind(kind)) {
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
    e.setType(e[1].getType());
    return ok;
  }
  case COMMA:
    for (uint32_t i = 0; i < 2; ++i) {
      if (!(isInteger(e[i]) || isClock(e[i]) || isRecord(e[i]) || isVoid(e[i]))) {
        handleError(e, "Arguments must be of integer, clock or record type");
        return false;
      }
    }
    e.setType(e[1].getType());
    return true;
  case FUNCALL:
    if (e.getSize() == 0 || !e[0].getType().is(type_t::FUNCTION)) {
      handleError(e.getSize() == 0 ? e : e[0], "A function name was expected here");
      return false;
    }
    checkFunctionCallArguments(e);
    return true;
  default: return true;  // identifiers, constants, lists, members, synchronisations, deadlock
  }
}

bool TypeChecker::checkBinary(expression_t& e) {
  const int32_t op = e.getKind();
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
    return false;
  }
  e.setType(arrayType.getSub());
  if (integerIndex) {
    try {
      const int32_t index = constants().evaluate(e[1]);
      const int32_t size = constants().evaluate(arrayType.getArraySize());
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

void TypeChecker::checkFunctionCallArguments(const expression_t& call) {
  const frame_t parameters = call[0].getType().getFrame();
  const uint32_t expected = static_cast<uint32_t>(parameters.getSize());
  const uint32_t given = call.getSize() - 1;
  if (given < expected) {
    handleError(call, "Too few arguments");
  } else if (given > expected) {
    for (uint32_t i = expected; i < given; ++i) handleError(call[i + 1], "Too many arguments");
  } else {
    for (uint32_t i = 0; i < given; ++i) {
      checkParameterCompatible(constants(), parameters[static_cast<int32_t>(i)].getType(),
                               call[i + 1]);
    }
  }
}

void TypeChecker::checkParameterCompatible(Interpreter& interpreter, const type_t& parameter,
                                           const expression_t& argument) {
  const bool reference = parameter.hasPrefix(type_t::REFERENCE);
  const bool constant = parameter.hasPrefix(type_t::CONSTANT);
  bool lvalue = isLValue(argument);
  type_t argumentType = argument.getType();
  if (!reference) {
    if (parameter.is(type_t::INT) && argumentType.is(type_t::BOOL)) {
      const position_t nowhere;
      argumentType = type_t::createInteger(expression_t::createConstant(nowhere, 0),
                                           expression_t::createConstant(nowhere, 1));
      lvalue = false;
    } else if (parameter.is(type_t::BOOL) && argumentType.is(type_t::INT)) {
      argumentType = type_t::BOOL;
      lvalue = false;
    }
  }
  if (reference && !constant && !lvalue) {
    handleError(argument, "Reference parameter requires left value argument");
    return;
  }
  type_t formal = parameter;
  while (formal.is(type_t::ARRAY)) {
    if (!argumentType.is(type_t::ARRAY)) {
      handleError(argument, "Incompatible argument to array parameter");
      return;
    }
    try {
      if (interpreter.evaluate(formal.getArraySize()) !=
          interpreter.evaluate(argumentType.getArraySize())) {
        handleError(argument, "Parameter array size does not match argument array size");
      }
    } catch (const InterpreterException&) {
      // sizes that depend on parameters are not compared
    }
    formal = formal.getSub();
    argumentType = argumentType.getSub();
  }
  if (formal.getKind() != argumentType.getKind()) {
    handleError(argument, "Incompatible argument");
    return;
  }
  if (formal.is(type_t::INT)) {
    if (!hasRange(formal)) return;
    if (lvalue) {
      try {
        const range_t formalRange = interpreter.evaluate(formal.getRange());
        const range_t actualRange = interpreter.evaluate(argumentType.getRange());
        if (reference && !constant) {
          if (formalRange != actualRange) {
            handleError(argument, "Range of argument does not match range of formal parameter");
          }
        } else if (!rangeAccepts(formalRange, actualRange, reference)) {
          handleError(argument,
                      "Range of argument is outside of the range of the formal parameter");
        }
      } catch (const InterpreterException&) {
        if (reference) {
          const auto f = formal.getRange();
          const auto a = argumentType.getRange();
          if (!f.first.equal(a.first) || !f.second.equal(a.second)) {
            handleError(argument, "Range of argument does not match range of formal parameter");
          }
        }
      }
    } else {
      try {
        std::vector<int32_t> values;
        interpreter.evaluate(argument, values);
        if (values.empty()) return;
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        const range_t formalRange = interpreter.evaluate(formal.getRange());
        if (!rangeAccepts(formalRange, range_t(*lo, *hi), true)) {
          handleError(argument,
                      "Range of argument is outside of the range of the formal parameter");
        }
      } catch (const InterpreterException&) {
        // not constant: checked at run time
      }
    }
  } else if (formal.is(type_t::RECORD)) {
    if (formal.getFrame() != argumentType.getFrame()) {
      handleError(argument, "Argument has incompatible type");
    }
  } else if (formal.is(type_t::CHANNEL)) {
    if (channelRank(argumentType) < channelRank(formal)) {
      handleError(argument, "Incompatible channel type");
    }
  }
}

void TypeChecker::checkConstantInteger(const expression_t& e) {
  if (!checkExpression(e)) return;
  if (!isInteger(e)) {
    handleError(e, "Integer expression expected");
  } else if (dependsOn(e, persistent.get())) {
    handleError(e, "Constant expression expected");
  }
}

// ---------------------------------------------------------------------------------------
// Types and initialisers

void TypeChecker::checkType(const type_t& type, bool inRecord) {
  if (type.is(type_t::INT) && hasRange(type)) {
    const auto bounds = type.getRange();
    checkConstantInteger(bounds.first);
    checkConstantInteger(bounds.second);
    try {
      const range_t range = constants().evaluate(bounds);
      if (range.upper < range.lower) {
        handleError(bounds.first, "Invalid integer range");
        handleError(bounds.second, "Invalid integer range");
      }
    } catch (const InterpreterException&) {
      if (inRecord) {
        handleError(bounds.first, "Parameterised types not allowed in records.");
        handleError(bounds.second, "Parameterised types not allowed in records.");
      }
    }
  } else if (type.is(type_t::ARRAY)) {
    const expression_t size = type.getArraySize();
    checkConstantInteger(size);
    checkType(type.getSub(), inRecord);
    try {
      if (constants().evaluate(size) < 1) handleError(size, "Invalid array size");
    } catch (const InterpreterException&) {
      if (inRecord) handleError(size, "Parameterised types not allowed in records.");
    }
  } else if (type.is(type_t::RECORD)) {
    const frame_t fields = type.getFrame();
    for (int32_t i = 0; i < fields.getSize(); ++i) checkType(fields[i].getType(), true);
  }
}

expression_t TypeChecker::checkInitialiser(const type_t& type, const expression_t& init) {
  if (type.is(type_t::ARRAY)) {
    if (init.getKind() != LIST) throw InitialiserException(init, "Invalid array initialiser");
    int32_t size = 0;
    try {
      size = constants().evaluate(type.getArraySize());
    } catch (const InterpreterException&) {
      throw InitialiserException(init, "Arrays with parameterized size cannot have an initialiser");
    }
    if (static_cast<int64_t>(init.getSize()) > size) {
      throw InitialiserException(init, "Excess elements in array initialiser");
    }
    std::vector<expression_t> checked;
    for (uint32_t i = 0; i < init.getSize(); ++i) {
      if (!elementName(init, i).empty()) {
        throw InitialiserException(init[i], "Unknown field specified in initialiser");
      }
      checked.push_back(checkInitialiser(type.getSub(), init[i]));
    }
    if (static_cast<int64_t>(init.getSize()) < size) {
      throw InitialiserException(init, "Missing fields in initialiser");
    }
    return expression_t::createNary(init.getPosition(), LIST, checked, type);
  }
  if (type.is(type_t::BOOL)) {
    if (!isInteger(init)) throw InitialiserException(init, "Invalid initialiser");
    return init;
  }
  if (type.is(type_t::INT)) {
    if (!isInteger(init)) throw InitialiserException(init, "Invalid initialiser");
    if (!hasRange(type)) return init;
    bool outside = false;
    try {
      const int32_t value = constants().evaluate(init);
      outside = !constants().evaluate(type.getRange()).contains(value);
    } catch (const InterpreterException&) {
      // not constant: accepted
    }
    if (outside) throw InitialiserException(init, "Initialiser is out of range");
    return init;
  }
  if (type.is(type_t::RECORD)) {
    const frame_t fields = type.getFrame();
    if (init.getType().is(type_t::RECORD) && init.getType().getFrame() == fields) return init;
    if (init.getKind() != LIST) throw InitialiserException(init, "Invalid initialiser for struct");
    std::vector<expression_t> slots(static_cast<size_t>(fields.getSize()));
    int32_t cursor = 0;
    for (uint32_t i = 0; i < init.getSize(); ++i) {
      const std::string name = elementName(init, i);
      if (!name.empty()) {
        cursor = fields.getIndexOf(name);
        if (cursor == -1) {
          handleError(init[i], "Unknown field");
          break;
        }
      }
      if (cursor >= fields.getSize()) {
        handleError(init[i], "Excess elements in intialiser");
        break;
      }
      if (!slots[static_cast<size_t>(cursor)].empty()) {
        handleError(init[i], "Multiple initialisers for field");
      } else {
        slots[static_cast<size_t>(cursor)] = checkInitialiser(fields[cursor].getType(), init[i]);
      }
      ++cursor;
    }
    for (const expression_t& slot : slots) {
      if (slot.empty()) throw InitialiserException(init, "Incomplete initialiser");
    }
    return expression_t::createNary(init.getPosition(), LIST, slots, type);
  }
  return init;
}

// ---------------------------------------------------------------------------------------
// The model

void TypeChecker::visitVariable(variable_t& variable) {
  setContextDeclaration();
  const type_t type = variable.uid.getType();
  checkType(type, false);
  if (!variable.expr.empty()) {
    if (!checkExpression(variable.expr)) return;
    if (dependsOn(variable.expr, persistent.get())) {
      handleError(variable.expr, "Constant expression expected");
    } else if (!isSideEffectFree(variable.expr)) {
      handleError(variable.expr, "Initialiser must not have side effects");
    } else {
      try {
        variable.expr = checkInitialiser(type, variable.expr);
      } catch (const InitialiserException& e) {
        handleError(e.getExpression(), "%s", e.what());
      }
    }
  }
  if (type.hasPrefix(type_t::CONSTANT)) {
    system->getConstantValuation()[variable.uid] = variable.expr;
  }
}

bool TypeChecker::visitTemplateBefore(template_t& templ) {
  ContextVisitor::visitTemplateBefore(templ);
  setContextParameters();
  for (int32_t i = 0; i < templ.parameters.getSize(); ++i) {
    checkType(templ.parameters[i].getType(), false);
  }
  return true;
}

void TypeChecker::visitState(state_t& state) {
  if (state.invariant.empty()) return;
  setContextInvariant(state);
  if (!checkExpression(state.invariant)) return;
  if (!isInvariant(state.invariant)) handleError(state.invariant, "Invalid invariant expression");
  if (!isSideEffectFree(state.invariant)) {
    handleError(state.invariant, "Invariant must be side effect free");
  }
}

void TypeChecker::visitEdge(edge_t& edge) {
  setContextSelect(edge);
  for (int32_t i = 0; i < edge.select.getSize(); ++i) checkType(edge.select[i].getType(), false);

  setContextGuard(edge);
  if (checkExpression(edge.guard)) {
    if (!isGuard(edge.guard)) {
      handleError(edge.guard, "Invalid guard");
    } else if (!isSideEffectFree(edge.guard)) {
      handleError(edge.guard, "Guard must be side effect free");
    }
  }

  if (!edge.sync.empty()) {
    setContextSync(edge);
    if (checkExpression(edge.sync)) {
      const expression_t channel = edge.sync[0];
      const type_t channelType = channel.getType();
      if (!channelType.is(type_t::CHANNEL)) {
        handleError(channel, "Channel expected");
      } else if (!isSideEffectFree(edge.sync)) {
        handleError(edge.sync, "Synchronisation must be side effect free");
      } else if (!edge.guard.empty() && !isInteger(edge.guard)) {
        if (channelType.hasPrefix(type_t::URGENT)) {
          handleError(edge.sync, "Clock guards are not allowed on urgent edges.");
        } else if (channelType.hasPrefix(type_t::BROADCAST) && edge.sync.getValue() == 0) {
          handleError(edge.sync, "Clock guards are not allowed on broadcast receivers.");
        }
      }
    }
  }

  setContextAssignment(edge);
  if (checkExpression(edge.assign)) {
    const expression_t& update = edge.assign;
    if (!(isInteger(update) || isClock(update) || isRecord(update) || isVoid(update))) {
      handleError(update, "Invalid assignment expression");
    }
    const bool emptyUpdate = update.getKind() == CONST_VALUE && update.getValue() == 1;
    if (!emptyUpdate && isSideEffectFree(update)) {
      handleWarning(update, "Expression does not have any effect");
    }
  }
  setContextNone();
}

void TypeChecker::visitInstance(instance_t& instance) {
  Interpreter interpreter(system->getConstantValuation());
  interpreter.addValuation(instance.mapping);
  setContextInstantiation();
  for (auto& [parameter, argument] : instance.mapping) {
    if (!checkExpression(argument)) continue;
    if (!isSideEffectFree(argument)) {
      handleError(argument, "Argument must be side effect free");
      continue;
    }
    const type_t type = parameter.getType();
    const bool reference = type.hasPrefix(type_t::REFERENCE);
    const bool dependent = dependsOn(argument, persistent.get());
    const bool constantReference = reference && type.hasPrefix(type_t::CONSTANT);
    if (!(constantReference && !dependent)) {
      if ((reference && !isUniqueReference(argument, persistent.get())) ||
          (!reference && dependent)) {
        handleError(argument, "Incompatible argument");
        continue;
      }
    }
    checkParameterCompatible(interpreter, type, argument);
  }
  setContextNone();
}

void TypeChecker::visitFunction(function_t& function) {
  setContextDeclaration();
  if (function.body) {
    function.body->accept(*this);
    CollectChangesVisitor changes(function.changes);
    function.body->accept(changes);
  }
  setContextNone();
}

void TypeChecker::checkProperty(expression_t property) {
  setContextNone();
  if (!checkExpression(property)) return;
  if (!isSideEffectFree(property)) handleError(property, "Property must be side effect free");
  const bool constraint = property.getKind() == LEADSTO
                              ? isConstraint(property[0]) && isConstraint(property[1])
                              : isConstraint(property);
  if (!constraint) handleError(property, "Property must be a constraint");
}

// ---------------------------------------------------------------------------------------
// Statements

void TypeChecker::checkCondition(const expression_t& condition) {
  if (checkExpression(condition) && !isInteger(condition)) {
    handleError(condition, "Boolean expected here");
  }
}

void TypeChecker::checkExpressionStatement(const expression_t& e) {
  if (e.empty()) return;
  if (checkExpression(e) && !(isInteger(e) || isClock(e) || isRecord(e) || isVoid(e))) {
    handleError(e, "Invalid expression in function");
  }
}

int32_t TypeChecker::visitEmptyStatement(EmptyStatement*) { return 0; }
int32_t TypeChecker::visitBreakStatement(BreakStatement*) { return 0; }
int32_t TypeChecker::visitContinueStatement(ContinueStatement*) { return 0; }

int32_t TypeChecker::visitExprStatement(ExprStatement* s) {
  checkExpressionStatement(s->expr);
  return 0;
}

int32_t TypeChecker::visitForStatement(ForStatement* s) {
  checkExpressionStatement(s->init);
  checkCondition(s->cond);
  checkExpressionStatement(s->step);
  if (s->stat) s->stat->accept(*this);
  return 0;
}

int32_t TypeChecker::visitIterationStatement(IterationStatement* s) {
  if (!s->symbol.empty()) checkType(s->symbol.getType(), false);
  if (s->stat) s->stat->accept(*this);
  return 0;
}

int32_t TypeChecker::visitWhileStatement(WhileStatement* s) {
  checkCondition(s->cond);
  if (s->stat) s->stat->accept(*this);
  return 0;
}

int32_t TypeChecker::visitDoWhileStatement(DoWhileStatement* s) {
  if (s->stat) s->stat->accept(*this);
  checkCondition(s->cond);
  return 0;
}

int32_t TypeChecker::visitBlockStatement(BlockStatement* s) {
  const frame_t scope = s->frame;
  for (int32_t i = 0; i < scope.getSize(); ++i) {
    const symbol_t symbol = scope[i];
    const type_t type = symbol.getType();
    checkType(type, false);
    // Within a function body, only declared variables carry data.
    auto* variable = static_cast<variable_t*>(symbol.getData());
    if (variable == nullptr || type.is(type_t::NTYPE) || variable->expr.empty()) continue;
    checkExpression(variable->expr);
    try {
      variable->expr = checkInitialiser(type, variable->expr);
    } catch (const InitialiserException& e) {
      handleError(e.getExpression(), "%s", e.what());
    }
  }
  for (auto& statement : s->statements) statement->accept(*this);
  return 0;
}

int32_t TypeChecker::visitSwitchStatement(SwitchStatement* s) {
  checkExpression(s->cond);
  return visitBlockStatement(s);
}

int32_t TypeChecker::visitCaseStatement(CaseStatement* s) {
  checkExpression(s->cond);
  return visitBlockStatement(s);
}

int32_t TypeChecker::visitDefaultStatement(DefaultStatement* s) { return visitBlockStatement(s); }

int32_t TypeChecker::visitIfStatement(IfStatement* s) {
  checkCondition(s->cond);
  if (s->trueCase) s->trueCase->accept(*this);
  if (s->falseCase) s->falseCase->accept(*this);
  return 0;
}

int32_t TypeChecker::visitReturnStatement(ReturnStatement* s) {
  checkExpression(s->value);
  return 0;
}

}  // namespace Quill

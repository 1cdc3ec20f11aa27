// The walk of the type checker over the model and over function bodies: each declaration,
// location, edge, instance, function and statement has its expressions typed and is then
// checked for its place (guard, invariant, update, argument, condition). The checks of
// expressions, arguments and initialisers live in the type_check_*.cpp files beside this one.
#include "parser/type_checker.h"

#include "parser/ast/change_analysis.h"
#include "parser/type_rules.h"

namespace Quill {

TypeChecker::TypeChecker(TimedAutomataSystem* model, ErrorHandler* handler)
    : ContextVisitor(handler), system(model) {
  // The persistent set must be filled before anything else: the tests for constant expressions and
  // for side effects both consult it.
  system->accept(persistent);
  checkExpression(system->getBeforeUpdate());
  checkExpression(system->getAfterUpdate());
}

TypeChecker::~TypeChecker() = default;

Interpreter& TypeChecker::constants() {
  // Created on first use and then reused. visitInstance does not use it, because it adds parameter
  // bindings that must not leak into other checks.
  if (!constantInterpreter) {
    constantInterpreter = std::make_unique<Interpreter>(system->getConstantValuation());
  }
  return *constantInterpreter;
}

bool TypeChecker::isSideEffectFree(const expression_t& e) const {
  return !changesVariable(e, persistent.get());
}

// ---------------------------------------------------------------------------------------
// The model

void TypeChecker::visitVariable(variable_t& variable) {
  setContextDeclaration();
  const type_t type = variable.uid.getType();
  // Comes before the initialiser, so that array sizes and range bounds have been typed by the time
  // checkInitialiser evaluates them.
  checkType(type, false);
  if (!variable.expr.empty()) {
    // An ill-typed initialiser also keeps a constant out of the valuation below.
    if (!checkExpression(variable.expr)) return;
    // One report at most: dependence on variables is tested first, then side effects, and the
    // shape only when both tests pass.
    if (dependsOn(variable.expr, persistent.get())) {
      handleError(variable.expr, "Constant expression expected");
    } else if (!isSideEffectFree(variable.expr)) {
      handleError(variable.expr, "Initialiser must not have side effects");
    } else {
      try {
        // The rebuilt form replaces the original before the constant is recorded, so the valuation
        // holds one element per cell or field. If the check throws, the original stays.
        variable.expr = checkInitialiser(type, variable.expr);
      } catch (const InitialiserException& e) {
        handleError(e.getExpression(), "%s", e.what());
      }
    }
  }
  if (type.hasPrefix(type_t::CONSTANT)) {
    // This valuation is what constants() and visitInstance give to their interpreters.
    system->getConstantValuation()[variable.uid] = variable.expr;
  }
}

bool TypeChecker::visitTemplateBefore(template_t& templ) {
  ContextVisitor::visitTemplateBefore(templ);
  setContextParameters();
  for (int32_t i = 0; i < templ.parameters.getSize(); ++i) {
    // Passing false lets sizes and ranges depend on other parameters.
    checkType(templ.parameters[i].getType(), false);
  }
  return true;
}

void TypeChecker::visitState(state_t& state) {
  if (state.invariant.empty()) return;
  setContextInvariant(state);
  if (!checkExpression(state.invariant)) return;
  // The two tests are separate, so an invariant can be reported for both reasons; a guard gets at
  // most one of the two reports.
  if (!isInvariant(state.invariant)) handleError(state.invariant, "Invalid invariant expression");
  if (!isSideEffectFree(state.invariant)) {
    handleError(state.invariant, "Invariant must be side effect free");
  }
}

void TypeChecker::visitEdge(edge_t& edge) {
  setContextSelect(edge);
  for (int32_t i = 0; i < edge.select.getSize(); ++i) checkType(edge.select[i].getType(), false);

  // The guard has to be typed before the synchronisation, which asks below whether the guard is an
  // integer.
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
        // Urgent is tested first, so a channel that is both urgent and broadcast gives one
        // message. A value of 0 marks the receiving side.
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
    // The constant 1 is taken to mean that there is no update, so it draws no warning, whereas an
    // update such as i + 1 does.
    const bool emptyUpdate = update.getKind() == CONST_VALUE && update.getValue() == 1;
    if (!emptyUpdate && isSideEffectFree(update)) {
      handleWarning(update, "Expression does not have any effect");
    }
  }
  setContextNone();
}

void TypeChecker::visitInstance(instance_t& instance) {
  // With the mapping added, parameter types are evaluated for this instance: if N is bound to 5, a
  // parameter of type int[0,N] is compared as [0,5].
  Interpreter interpreter(system->getConstantValuation());
  interpreter.addValuation(instance.mapping);
  setContextInstantiation();
  // A rejected argument is skipped with continue, so the others are still checked.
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
    // A constant reference accepts an argument that depends on no variable, such as 5. Other
    // references need a unique reference, and an argument passed by value must not depend on
    // variables, so a plain variable i is refused there.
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
    // The body is typed before its changes are collected into function.changes. Without a body
    // that set is left as it was.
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
  // For a leads-to property each side must be a constraint; the operator itself is not tested.
  const bool constraint = property.getKind() == LEADSTO
                              ? isConstraint(property[0]) && isConstraint(property[1])
                              : isConstraint(property);
  if (!constraint) handleError(property, "Property must be a constraint");
}

// ---------------------------------------------------------------------------------------
// Statements

void TypeChecker::checkCondition(const expression_t& condition) {
  // An ill-typed condition has already been reported, so && keeps it from getting a second
  // message. Integers count as Boolean here.
  if (checkExpression(condition) && !isInteger(condition)) {
    handleError(condition, "Boolean expected here");
  }
}

void TypeChecker::checkExpressionStatement(const expression_t& e) {
  // A for loop may leave out its initial or step expression, which arrives here empty.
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
  // The symbol may be empty, in which case there is no type to check.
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
  // The body comes first here, so reports follow the order of the source text.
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
    // The order of these tests matters: the data is read as a variable only after null and type
    // names have been ruled out.
    if (variable == nullptr || type.is(type_t::NTYPE) || variable->expr.empty()) continue;
    checkExpression(variable->expr);
    try {
      // Unlike in visitVariable, the initialiser may depend on variables, since a local is set
      // each time the block runs. The rebuilt form is stored here too.
      variable->expr = checkInitialiser(type, variable->expr);
    } catch (const InitialiserException& e) {
      handleError(e.getExpression(), "%s", e.what());
    }
  }
  // Statements follow the declarations, so the types of the locals have been checked before the
  // code that uses them.
  for (auto& statement : s->statements) statement->accept(*this);
  return 0;
}

int32_t TypeChecker::visitSwitchStatement(SwitchStatement* s) {
  checkExpression(s->cond);
  // A switch carries its own scope and statements, as do case and default, so they share the
  // block's walk once their own expression has been typed.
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
  // A return without a value passes, because checkExpression accepts an empty expression.
  checkExpression(s->value);
  return 0;
}

}  // namespace Quill

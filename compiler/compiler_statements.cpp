// The statements and user functions of the Compiler; expressions are in compiler.cpp.
#include "compiler/common_builder.h"
#include "compiler/compile_error.h"
#include "compiler/compiler.h"
#include "state/variable.h"

namespace compiler {

using Quill::expression_t;
using Quill::type_t;

namespace {

// A body of at most this many words that runs straight to its return is copied into each call
// instead of called: for a function like a queue's front() the call and the return cost more
// than the body, and copies of small bodies keep the code short.
constexpr int32_t MOST_INLINED_WORDS = 32;

// declareLocals asks this before it casts a symbol's data to a variable. A symbol whose type fails
// the test gets no variable, no binding and no start-up code.
bool isVariableType(const type_t& type) {
  return type.is(type_t::INT) || type.is(type_t::BOOL) || type.is(type_t::ARRAY) ||
         type.is(type_t::RECORD) || type.is(type_t::CLOCK) || type.is(type_t::CHANNEL);
}

}  // namespace

int32_t Compiler::compileFunction(Quill::function_t& function, Scope& functionScope,
                                  model::Variable* node) {
  FunctionInfo info;
  const Quill::frame_t parameters = function.uid.getType().getFrame();
  const Quill::position_t nowhere;
  for (int32_t k = 0; k < parameters.getSize(); ++k) {
    const Quill::symbol_t parameter = parameters[k];
    const type_t type = parameter.getType();
    const std::string& name = parameter.getName();
    if (type.hasPrefix(type_t::REFERENCE) || type.is(type_t::ARRAY) || type.is(type_t::CLOCK) ||
        type.is(type_t::CHANNEL)) {
      // Holds the id of the argument's variable.
      model::StaticVariable* holder =
          builder.getVariables()->addStatic(node, name, name, INT32_MIN, INT32_MAX);
      functionScope.symbols[parameter] = Binding{Binding::REFERENCE, holder->id, {}};
      info.parameters.push_back(holder->id);
      info.passing.push_back(FunctionInfo::BY_REFERENCE);
      info.isBool.push_back(0);
      continue;
    }
    model::Variable* variable =
        builder.declareVariable(node, type, name, true, functionScope, nowhere);
    functionScope.symbols[parameter] = Binding{Binding::VARIABLE, variable->id, {}};
    info.parameters.push_back(variable->id);
    info.passing.push_back(!variable->children.empty() ? FunctionInfo::AGGREGATE_BY_VALUE
                                                       : FunctionInfo::BY_VALUE);
    info.isBool.push_back(type.is(type_t::BOOL) ? 1 : 0);
  }
  info.entry = program.label();
  Scope* saved = scope;
  scope = &functionScope;
  if (function.body) function.body->accept(*this);
  // Falling off the end returns 0: void functions always, others only on paths the type
  // checker let through without a return.
  emit(OP_PUSH, 0);
  emit(OP_RETURN);
  scope = saved;
  info.inlineEnd = program.straightReturn(info.entry, MOST_INLINED_WORDS);
  return builder.addFunction(std::move(info));
}

// Gives the block's locals storage and emits the code that sets them. Symbols are handled in frame
// order and bound one by one, so an initialiser can use the locals declared before it.
void Compiler::declareLocals(Quill::BlockStatement* block) {
  const Quill::frame_t& frame = block->frame;
  for (int32_t k = 0; k < frame.getSize(); ++k) {
    const Quill::symbol_t symbol = frame[k];
    // Keeps to symbols that belong to this block's own frame. One without data has no declaration
    // from which an initialiser could be read.
    if (!(symbol.getFrame() == frame) || symbol.getData() == nullptr) continue;
    const type_t type = symbol.getType();
    if (!isVariableType(type)) continue;
    const auto* declaration = static_cast<const Quill::variable_t*>(symbol.getData());
    const Quill::position_t position = declaration->expr.getPosition();
    model::Variable* variable =
        builder.declareVariable(nullptr, type, symbol.getName(), true, *scope, position);
    scope->symbols[symbol] = Binding{Binding::VARIABLE, variable->id, {}};
    if (!declaration->expr.empty()) {
      compileInitialisation(variable, declaration->expr, type, *scope);
      continue;
    }
    // Every run of the block starts the local afresh: 0, or the lower bound without 0.
    std::vector<model::Variable*> pending{variable};
    // Arrays and records are only inner nodes here; their static leaves receive the value. The
    // explicit stack reaches leaves at any depth, and the order does not matter because each gets
    // a constant.
    while (!pending.empty()) {
      model::Variable* v = pending.back();
      pending.pop_back();
      for (model::Variable* c : v->children) pending.push_back(c);
      if (v->kind != model::VARIABLE_STATIC) continue;
      const auto* s = static_cast<const model::StaticVariable*>(v);
      emit(OP_PUSH, s->id);
      // A local of int[5,9] starts at 5, since 0 lies outside its range; one of int[-2,2] starts
      // at 0.
      emit(OP_PUSH, s->lower <= 0 && 0 <= s->upper ? 0 : s->lower);
      emit(OP_ASSIGN);
      // OP_ASSIGN leaves a result on the stack. Without the pop each run of the block would leave
      // one more entry behind.
      emit(OP_POP);
    }
  }
}

int32_t Compiler::visitEmptyStatement(Quill::EmptyStatement*) { return 0; }

int32_t Compiler::visitExprStatement(Quill::ExprStatement* stat) {
  if (stat->expr.empty()) return 0;
  compileDiscarded(stat->expr);
  return 0;
}

int32_t Compiler::visitForStatement(Quill::ForStatement* stat) {
  if (!stat->init.empty()) {
    compileDiscarded(stat->init);
  }
  const int32_t start = program.label();
  int32_t exit = -1;
  if (!stat->cond.empty()) {
    compileValue(stat->cond, *scope);
    exit = emitJump(OP_JMPZ);
  }
  const int32_t loopLine = line;  // a loop that runs out of steps is reported at its head
  if (stat->stat) stat->stat->accept(*this);
  if (!stat->step.empty()) {
    compileDiscarded(stat->step);
  }
  line = loopLine;
  emit(OP_JMP, start);
  if (exit >= 0) patchHere(exit);
  return 0;
}

// The variable takes each value of its range in turn; the test comes before the increment,
// so the variable never leaves its range and an empty range skips the body.
int32_t Compiler::visitIterationStatement(Quill::IterationStatement* stat) {
  const Quill::symbol_t symbol = stat->symbol;
  const type_t type = symbol.getType();
  if (symbol.empty() || !type.is(type_t::INT)) {
    throw CompileError(Quill::position_t(), "Compiler::visitIterationStatement(): Iterations "
                                            "only supported for INTs at this moment!");
  }
  const Quill::range_t range = builder.rangeOf(type, *scope);
  // The range is known at compile time, so for an empty one neither the variable nor the body is
  // compiled.
  if (range.isEmpty()) return 0;
  model::StaticVariable* variable = builder.getVariables()->addStatic(
      nullptr, symbol.getName(), symbol.getName(), range.lower, range.upper);
  scope->symbols[symbol] = Binding{Binding::VARIABLE, variable->id, {}};
  emit(OP_PUSH, variable->id);
  emit(OP_PUSH, range.lower);
  emit(OP_ASSIGN);
  emit(OP_POP);
  // The body comes before the first test, which is right only because an empty range has already
  // returned. For int[0,2] it runs with 0, 1 and 2; then 2 < 2 is false and the jump leaves with
  // the variable still at 2. An upper bound of INT32_MAX therefore causes no overflow either.
  const int32_t start = program.label();
  if (stat->stat) stat->stat->accept(*this);
  emit(OP_LID, variable->id);
  emit(OP_PUSH, range.upper);
  emit(OP_LT);
  const int32_t exit = emitJump(OP_JMPZ);
  emit(OP_PUSH, variable->id);
  emit(OP_PUSH, 1);
  emit(OP_INCREMENT);
  emit(OP_POP);
  emit(OP_JMP, start);
  patchHere(exit);
  return 0;
}

int32_t Compiler::visitWhileStatement(Quill::WhileStatement* stat) {
  // The label stands before the condition, so the back jump evaluates it again on each round.
  const int32_t start = program.label();
  compileValue(stat->cond, *scope);
  const int32_t exit = emitJump(OP_JMPZ);
  const int32_t loopLine = line;  // a loop that runs out of steps is reported at its head
  if (stat->stat) stat->stat->accept(*this);
  line = loopLine;
  emit(OP_JMP, start);
  patchHere(exit);
  return 0;
}

int32_t Compiler::visitDoWhileStatement(Quill::DoWhileStatement* stat) {
  const int32_t start = program.label();
  if (stat->stat) stat->stat->accept(*this);
  compileValue(stat->cond, *scope);
  // The available jump is taken on zero, while the loop must repeat on a true condition. A
  // condition of 1 is negated to 0 and jumps back to start; 0 becomes 1 and falls through.
  emit(OP_NOT);
  emit(OP_JMPZ, start);
  return 0;
}

int32_t Compiler::visitBlockStatement(Quill::BlockStatement* stat) {
  // Must precede the statements, which look up the locals' bindings. The start values are emitted
  // at the head of the block and so are set again on each entry.
  declareLocals(stat);
  for (const auto& statement : stat->statements) statement->accept(*this);
  return 0;
}

int32_t Compiler::visitIfStatement(Quill::IfStatement* stat) {
  compileValue(stat->cond, *scope);
  const int32_t otherwise = emitJump(OP_JMPZ);
  if (stat->trueCase) stat->trueCase->accept(*this);
  if (stat->falseCase) {
    // Ends the true case by skipping the false one. It has to be emitted before otherwise is
    // patched, so that a failed condition lands behind this jump, on the first instruction of the
    // false case.
    const int32_t end = emitJump(OP_JMP);
    patchHere(otherwise);
    stat->falseCase->accept(*this);
    patchHere(end);
  } else {
    patchHere(otherwise);
  }
  return 0;
}

int32_t Compiler::visitReturnStatement(Quill::ReturnStatement* stat) {
  if (stat->value.empty()) {
    // A return without a value still pushes one, as the end of compileFunction does, so a caller
    // finds one result whichever way the function ends.
    emit(OP_PUSH, 0);
  } else {
    compileValue(stat->value, *scope);
  }
  emit(OP_RETURN);
  return 0;
}

// The declaration language has no keywords for these; a tree that holds them anyway is not
// compiled.
int32_t Compiler::visitSwitchStatement(Quill::SwitchStatement*) {
  throw CompileError(Quill::position_t(), "Not supported");
}
int32_t Compiler::visitCaseStatement(Quill::CaseStatement*) {
  throw CompileError(Quill::position_t(), "Not supported");
}
int32_t Compiler::visitDefaultStatement(Quill::DefaultStatement*) {
  throw CompileError(Quill::position_t(), "Not supported");
}
int32_t Compiler::visitBreakStatement(Quill::BreakStatement*) {
  throw CompileError(Quill::position_t(), "Not supported");
}
int32_t Compiler::visitContinueStatement(Quill::ContinueStatement*) {
  throw CompileError(Quill::position_t(), "Not supported");
}

}  // namespace compiler

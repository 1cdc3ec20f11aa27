#include "compiler/compiler.h"

#include "compiler/clock_relation.h"
#include "compiler/common_builder.h"
#include "compiler/compile_error.h"
#include "state/variable.h"

namespace compiler {

using Quill::expression_t;
using Quill::type_t;

namespace {

bool isBoolTarget(const expression_t& e) { return e.getType().is(type_t::BOOL); }

// The error for an expression that has no byte code.
[[noreturn]] void cannotBuild(const expression_t& e) {
  throw CompileError(e.getPosition(), "Cannot build expression: %s", e.toString().c_str());
}

// Aggregates travel as the id of their top variable and are copied whole with `assignN`, so they
// are never read with `loadvar` in an assignment.
bool isAggregateType(const type_t& type) {
  return type.is(type_t::RECORD) || type.is(type_t::ARRAY);
}

// A compound assignment shares the opcode of its plain operator. For !=, >= and > this is the
// opposite test, and the caller must add `not`: 5 >= 3 runs 5 < 3, which is 0, and `not` makes it
// 1. Subtraction has no entry, because callers negate and add.
Opcode binaryOpcode(int32_t kind) {
  switch (kind) {
  case Quill::PLUS:
  case Quill::ASSPLUS: return OP_PLUS;
  case Quill::MULT:
  case Quill::ASSMULT: return OP_MULT;
  case Quill::DIV:
  case Quill::ASSDIV: return OP_DIV;
  case Quill::MOD:
  case Quill::ASSMOD: return OP_MOD;
  case Quill::BIT_AND:
  case Quill::ASSAND: return OP_BAND;
  case Quill::BIT_OR:
  case Quill::ASSOR: return OP_BOR;
  case Quill::BIT_XOR:
  case Quill::ASSXOR: return OP_BXOR;
  case Quill::BIT_LSHIFT:
  case Quill::ASSLSHIFT: return OP_BLSH;
  case Quill::BIT_RSHIFT:
  case Quill::ASSRSHIFT: return OP_BRSH;
  case Quill::MIN: return OP_MIN;
  case Quill::MAX: return OP_MAX;
  case Quill::LT: return OP_LT;
  case Quill::LE: return OP_LE;
  case Quill::EQ:
  case Quill::NEQ: return OP_EQ;
  case Quill::GE: return OP_LT;  // a >= b is not (a < b)
  case Quill::GT: return OP_LE;  // a > b is not (a <= b)
  default: return OP_NOP;
  }
}

}  // namespace

// One expression whose code is being emitted. `step` counts the operands handed out so far;
// the remaining fields remember positions and results between steps.
struct Compiler::Frame {
  Frame(expression_t e, const Scope* scope, Mode mode)
      : e(std::move(e)), scope(scope), mode(mode) {}
  expression_t e;
  const Scope* scope;
  Mode mode;
  uint32_t step = 0;
  int32_t jump = -1;  // operand position of a pending forward jump
  int32_t end = -1;   // a second pending jump
  int32_t slot = -1;  // a reserved word that may become `loadvar`
  bool firstLeftId = false;
  ClockRelation relation;       // clock relations only
  bool valueDiscarded = false;  // the root of an expression whose value is popped unread
};

// What to do next: emit an operand (child) or finish, leaving an id or a value.
struct Compiler::Step {
  // When true, only leftId counts; when false, child, mode and scope describe the frame to push.
  bool done;
  bool leftId;
  expression_t child;
  Mode mode;
  const Scope* scope;

  static Step finish(bool leftId) { return Step{true, leftId, {}, MODE_ANY, nullptr}; }
  static Step operand(const expression_t& e, Mode mode, const Scope* scope) {
    return Step{false, false, e, mode, scope};
  }
  // The next operand of an update or an array access, counted as handed out: the target (step
  // 0) as an id, then the right operand (step 1) in `rightMode`.
  static Step targetThen(Frame& f, Mode rightMode) {
    // Callers come here only while step is below 2, since the step also serves as the operand
    // index.
    const uint32_t k = f.step++;
    return operand(f.e[k], k == 0 ? MODE_ID : rightMode, f.scope);
  }
};

int32_t Compiler::emit(Opcode op, int32_t operand) { return program.emit(line, op, operand); }

void Compiler::emitTruthValue() {
  // Two negations keep the truth and drop the magnitude: 7 becomes 0, then 1, while 0 becomes 1,
  // then 0.
  emit(OP_NOT);
  emit(OP_NOT);
}

// The operand word follows the opcode, hence the + 1; the 0 is a placeholder until patchHere fills
// it in.
int32_t Compiler::emitJump(Opcode op) { return emit(op, 0) + 1; }

void Compiler::patchHere(int32_t operandPosition) {
  // The jump lands on whatever is emitted next, so this call has to come exactly between the
  // skipped code and the target code.
  program.patch(operandPosition, program.label());
}

bool Compiler::compileExpression(const expression_t& root, const Scope& rootScope, Mode mode) {
  return compileTree(root, rootScope, mode, false);
}

void Compiler::compileDiscarded(const expression_t& e) {
  compileTree(e, *scope, MODE_ANY, true);
  emit(OP_POP);
}

bool Compiler::compileTree(const expression_t& root, const Scope& rootScope, Mode mode,
                           bool discarded) {
  std::vector<Frame> stack;
  stack.emplace_back(root, &rootScope, mode);
  stack.back().valueDiscarded = discarded;
  bool last = false;
  while (!stack.empty()) {
    Frame& top = stack.back();
    const Quill::position_t position = top.e.getPosition();
    if (position.isKnown()) line = position.first_line;
    Step next = advance(top, last);
    if (!next.done) {
      stack.emplace_back(next.child, next.scope, next.mode);
      continue;
    }
    const Mode wanted = top.mode;
    const expression_t finished = top.e;
    stack.pop_back();
    last = next.leftId;
    if (wanted == MODE_VALUE && last) {
      emit(OP_LOADVAR);
      last = false;
    } else if (wanted == MODE_ID && !last) {
      throw CompileError(finished.getPosition(), "Not a variable: %s", finished.toString().c_str());
    }
  }
  return last;
}

Compiler::Step Compiler::advance(Frame& f, bool last) {
  const expression_t& e = f.e;
  const int32_t kind = e.getKind();
  const Scope* scope = f.scope;
  switch (kind) {
  case Quill::CONST_VALUE: emit(OP_PUSH, e.getValue()); return Step::finish(false);

  case Quill::IDENTIFIER: {
    const Binding* binding = scope->find(e.getIdentifierSymbol());
    if (binding == nullptr) cannotBuild(e);
    switch (binding->kind) {
    case Binding::VARIABLE: emit(OP_PUSH, binding->value); return Step::finish(true);
    case Binding::CONSTANT: emit(OP_PUSH, binding->value); return Step::finish(false);
    case Binding::REFERENCE:
      emit(OP_PUSH, binding->value);
      emit(OP_LOADVAR);
      return Step::finish(true);
    case Binding::ARGUMENT:
      if (f.step++ == 0) return Step::operand(binding->argument, f.mode, scope->root());
      return Step::finish(last);
    case Binding::FUNCTION: break;
    }
    cannotBuild(e);
  }

  case Quill::PLUS:
  case Quill::MULT:
  case Quill::DIV:
  case Quill::MOD:
  case Quill::BIT_AND:
  case Quill::BIT_OR:
  case Quill::BIT_XOR:
  case Quill::BIT_LSHIFT:
  case Quill::BIT_RSHIFT:
  case Quill::MIN:
  case Quill::MAX:
  case Quill::MINUS:
  case Quill::LT:
  case Quill::LE:
  case Quill::EQ:
  case Quill::NEQ:
  case Quill::GE:
  case Quill::GT:
    if (isClockRelation(e)) return advanceClockRelation(f, last);
    if (f.step < 2) return Step::operand(e[f.step++], MODE_VALUE, scope);
    if (kind == Quill::MINUS) {
      emit(OP_UMINUS);
      emit(OP_PLUS);
    } else {
      emit(binaryOpcode(kind));
      if (kind == Quill::NEQ || kind == Quill::GE || kind == Quill::GT) emit(OP_NOT);
    }
    return Step::finish(false);

  case Quill::NOT:
  case Quill::UNARY_MINUS:
    if (f.step++ == 0) return Step::operand(e[0], MODE_VALUE, scope);
    emit(kind == Quill::NOT ? OP_NOT : OP_UMINUS);
    return Step::finish(false);

  case Quill::AND:
    switch (f.step++) {
    case 0: return Step::operand(e[0], MODE_VALUE, scope);
    case 1:
      emit(OP_COPY);
      f.jump = emitJump(OP_JMPZ);
      return Step::operand(e[1], MODE_VALUE, scope);
    default:
      emit(OP_AND);
      patchHere(f.jump);
      return Step::finish(false);
    }

  case Quill::OR:
    switch (f.step++) {
    case 0: return Step::operand(e[0], MODE_VALUE, scope);
    case 1:
      emit(OP_NOT);
      emit(OP_COPY);
      f.jump = emitJump(OP_JMPZ);
      return Step::operand(e[1], MODE_VALUE, scope);
    default:
      emit(OP_NOT);
      emit(OP_AND);
      patchHere(f.jump);
      emit(OP_NOT);
      return Step::finish(false);
    }

  case Quill::ASSIGN: {
    const type_t target = e[0].getType();
    if (f.step == 1 && !isAggregateType(target) && !target.is(type_t::INT) &&
        !target.is(type_t::BOOL) && !target.is(type_t::CLOCK)) {
      throw CompileError(e.getPosition(), "Not supported");
    }
    if (f.step < 2) return Step::targetThen(f, isAggregateType(target) ? MODE_ID : MODE_VALUE);
    if (isAggregateType(target)) {
      emit(OP_ASSIGNN);
    } else {
      if (target.is(type_t::BOOL)) emitTruthValue();
      emit(OP_ASSIGN);
    }
    return Step::finish(true);
  }

  case Quill::ASSPLUS:
  case Quill::ASSMINUS:
    if (f.step < 2) return Step::targetThen(f, MODE_VALUE);
    if (kind == Quill::ASSMINUS) emit(OP_UMINUS);
    emit(OP_INCREMENT);
    return Step::finish(true);

  case Quill::ASSDIV:
  case Quill::ASSMOD:
  case Quill::ASSMULT:
  case Quill::ASSAND:
  case Quill::ASSOR:
  case Quill::ASSXOR:
  case Quill::ASSLSHIFT:
  case Quill::ASSRSHIFT:
    if (f.step == 1) {  // the target's id stays below the current value, read from a copy
      emit(OP_COPY);
      emit(OP_LOADVAR);
    }
    if (f.step < 2) return Step::targetThen(f, MODE_VALUE);
    emit(binaryOpcode(kind));
    if (isBoolTarget(e[0])) emitTruthValue();
    emit(OP_ASSIGN);
    return Step::finish(true);

  case Quill::PREINCREMENT:
  case Quill::PREDECREMENT:
  case Quill::POSTINCREMENT:
  case Quill::POSTDECREMENT: {
    if (f.step++ == 0) return Step::operand(e[0], MODE_ID, scope);
    const int32_t delta = kind == Quill::PREINCREMENT || kind == Quill::POSTINCREMENT ? 1 : -1;
    // Whose value nobody reads, the postfix form need not keep the old value.
    const bool post =
        (kind == Quill::POSTINCREMENT || kind == Quill::POSTDECREMENT) && !f.valueDiscarded;
    emit(OP_COPY);
    emit(OP_LOADVAR);
    if (post) {
      emit(OP_SWAP);
      emit(OP_COPY);
      emit(OP_LOADVAR);
    }
    emit(OP_PUSH, delta);
    emit(OP_PLUS);
    emit(OP_ASSIGN);
    if (post) emit(OP_POP);
    return Step::finish(!post);
  }

  case Quill::ARRAY_ACCESS:
    if (f.step < 2) return Step::targetThen(f, MODE_VALUE);
    emit(OP_ARRAY);
    return Step::finish(true);

  case Quill::DOT: {
    if (e[0].getType().is(type_t::PROCESS)) {
      // A name of a process's template: resolved now, by symbol, in that process's scope.
      model::Variable* field = builder.resolveVariable(e, *scope);
      if (field != nullptr) {
        emit(OP_PUSH, field->id);
        return Step::finish(true);
      }
      int32_t value = 0;
      if (builder.fold(e, *scope, value)) {
        emit(OP_PUSH, value);
        return Step::finish(false);
      }
      cannotBuild(e);
    }
    if (f.step++ == 0) return Step::operand(e[0], MODE_ID, scope);
    emit(OP_PUSH, e.getValue());
    emit(OP_ARRAY);
    return Step::finish(true);
  }

  case Quill::INLINEIF:
    switch (f.step++) {
    case 0: return Step::operand(e[0], MODE_VALUE, scope);
    case 1: f.jump = emitJump(OP_JMPZ); return Step::operand(e[1], f.mode, scope);
    case 2:
      f.firstLeftId = last;
      // When the branches disagree, the one that left an id reads it; the else part is
      // emitted after this point, so the then part keeps a word for its `loadvar`.
      if (f.mode == MODE_ANY) f.slot = program.reserve(line, 1);
      f.end = emitJump(OP_JMP);
      patchHere(f.jump);
      return Step::operand(e[2], f.mode, scope);
    default: {
      bool leftId = last;
      if (f.firstLeftId != last) {
        if (f.firstLeftId) {
          program.patch(f.slot, OP_LOADVAR);
        } else {
          emit(OP_LOADVAR);
        }
        leftId = false;
      }
      patchHere(f.end);
      return Step::finish(leftId);
    }
    }

  case Quill::COMMA:
    switch (f.step++) {
    case 0: return Step::operand(e[0], MODE_ANY, scope);
    case 1: emit(OP_POP); return Step::operand(e[1], f.mode, scope);
    default: return Step::finish(last);
    }

  case Quill::SYNC:
    if (f.step++ == 0) return Step::operand(e[0], MODE_VALUE, scope);
    if (e.getValue() == 0) emit(OP_UMINUS);
    return Step::finish(false);

  case Quill::FUNCALL: return advanceCall(f, last);

  default: break;
  }
  cannotBuild(e);
}

// Every argument is evaluated before any parameter is bound, so a call among the arguments of
// another call to the same function cannot overwrite parameters that are already bound.
Compiler::Step Compiler::advanceCall(Frame& f, bool last) {
  const expression_t& e = f.e;
  const Binding* binding = f.scope->find(e[0].getSymbol());
  if (binding == nullptr || binding->kind != Binding::FUNCTION) cannotBuild(e);
  const FunctionInfo& function = builder.getFunction(binding->value);
  const uint32_t count = static_cast<uint32_t>(function.parameters.size());
  if (e.getSize() != count + 1) cannotBuild(e);
  // Step k + 1 follows argument k.
  if (f.step > 0) {
    const uint32_t k = f.step - 1;
    if (function.passing[k] == FunctionInfo::BY_REFERENCE && !last) {
      // A value bound to a reference parameter: park it in a static of its own.
      model::StaticVariable* parked = builder.temporary();
      emit(OP_PUSH, parked->id);
      emit(OP_SWAP);
      emit(OP_ASSIGN);
    } else if (function.passing[k] == FunctionInfo::BY_VALUE && function.isBool[k])
      emitTruthValue();
  }
  if (f.step < count) {
    const uint32_t k = f.step++;
    const Mode mode = function.passing[k] == FunctionInfo::BY_VALUE       ? MODE_VALUE
                      : function.passing[k] == FunctionInfo::BY_REFERENCE ? MODE_ANY
                                                                          : MODE_ID;
    return Step::operand(e[k + 1], mode, f.scope);
  }
  for (uint32_t k = count; k-- > 0;) {
    emit(OP_PUSH, function.parameters[k]);
    emit(OP_SWAP);
    emit(function.passing[k] == FunctionInfo::AGGREGATE_BY_VALUE ? OP_ASSIGNN : OP_ASSIGN);
    emit(OP_POP);
  }
  if (function.inlineEnd >= 0) {
    // The body runs straight to its return: its code, with its own lines (so that an error in
    // it names the same line), takes the place of the call and leaves the result.
    program.emitCopy(function.entry, function.inlineEnd);
  } else {
    emit(OP_PUSH, function.entry);
    emit(OP_CALL);
  }
  return Step::finish(false);
}

// Each item pushes the ids of its two clocks and its bound and tests it with `cexpr`; the
// items of one relation are joined by `and` (or `bor` for !=, whose items are 0 or 1).
Compiler::Step Compiler::advanceClockRelation(Frame& f, bool) {
  // Done once and kept in the frame, because the later steps index into the same items.
  if (f.step == 0) f.relation = normaliseRelation(f.e, builder, *f.scope);
  // Steps: per item, first clock, second clock, then each term.
  uint32_t step = f.step++;
  // Finds the item that the running step falls in. An item with n terms takes n + 3 steps; if the
  // first has one term it takes 4, so step 5 is step 1 of the second item, its second clock.
  for (size_t index = 0; index < f.relation.items.size(); ++index) {
    const ClockItem& item = f.relation.items[index];
    const uint32_t itemSteps = 2 + static_cast<uint32_t>(item.terms.size()) + 1;
    if (step >= itemSteps) {
      step -= itemSteps;
      continue;
    }
    if (step < 2) {
      const expression_t& clock = step == 0 ? item.first : item.second;
      // A relation over a single clock is completed with the reference clock. No operand is handed
      // out here, so the function calls itself to move on to the next step.
      if (clock.empty()) {
        emit(OP_PUSH, builder.getReferenceClock());
        return advanceClockRelation(f, false);
      }
      return Step::operand(clock, MODE_ID, f.scope);
    }
    if (step == 2) {
      // Without terms the constant is the whole bound and is checked now. With terms the sum is
      // known only at run time, so the constant is checked only when it would not survive the cast
      // to 32 bits.
      if (item.terms.empty() || item.constant > INT32_MAX || item.constant < INT32_MIN) {
        builder.checkClockBound(item.constant, item.flipped, f.e.getPosition());
      }
      emit(OP_PUSH, static_cast<int32_t>(item.constant));
    }
    const uint32_t term = step - 2;
    if (term > 0) {
      // The previous term's value is on the stack above the sum.
      if (item.terms[term - 1].negative) emit(OP_UMINUS);
      emit(OP_PLUS);
    }
    if (term < item.terms.size()) return Step::operand(item.terms[term].term, MODE_VALUE, f.scope);
    emit(OP_CEXPR, item.strict ? 1 : 0);
    // The first item has nothing to join with. Later ones combine with the result below them,
    // without jumps, so every item is evaluated.
    if (index > 0) emit(f.relation.disjunction ? OP_BOR : OP_AND);
    return advanceClockRelation(f, false);
  }
  return Step::finish(false);
}

ExpressionRef Compiler::compileProgramExpression(const expression_t& e, const Scope& scope,
                                                 Mode mode) {
  int32_t value = 0;
  // Constants need no code and share one object per value. MODE_ID is excluded because a folded
  // value would lose the variable that the caller asked for.
  if (mode != MODE_ID && builder.fold(e, scope, value)) return builder.constant(value);
  const int32_t entry = program.label();
  compileExpression(e, scope, mode);
  // Expressions lie one after another in the program; without `halt`, evaluation would run on into
  // the code emitted next.
  emit(OP_HALT);
  return new ProgramExpression(base::Ref<Program>(&program), entry);
}

void Compiler::compileInitialisation(model::Variable* target, const expression_t& initialiser,
                                     const type_t& type, const Scope& scope) {
  const Quill::position_t position = initialiser.getPosition();
  if (position.isKnown()) line = position.first_line;
  if (initialiser.getKind() == Quill::LIST) {
    type_t element = type;
    while (element.is(type_t::NTYPE)) element = element.getSub();
    const uint32_t count = initialiser.getSize();
    for (uint32_t k = 0; k < count; ++k) {
      // Elements are matched by position and the recursion handles nested lists: {{1, 2}, {3, 4}}
      // ends in four scalar assignments. Children beyond the end of the list get no code here.
      model::Variable* child = target->child(k);
      if (child == nullptr) {
        throw CompileError(position, "Too many initialisers for %s", target->name.c_str());
      }
      // The element's own type must go down with it, as the scalar case uses it to decide on 0/1
      // normalisation.
      const type_t sub = element.is(type_t::ARRAY) ? element.getSub()
                         : element.is(type_t::RECORD)
                             ? element.getFrame()[static_cast<int32_t>(k)].getType()
                             : element;
      compileInitialisation(child, initialiser[k], sub, scope);
    }
    return;
  }
  // The id goes first because `assign` and `assignN` expect the target below the source.
  emit(OP_PUSH, target->id);
  // A target with children whose initialiser is no list is copied from another aggregate, so the
  // initialiser must yield an id.
  if (!target->children.empty()) {
    compileExpression(initialiser, scope, MODE_ID);
    emit(OP_ASSIGNN);
  } else {
    compileValue(initialiser, scope);
    if (type.is(type_t::BOOL)) emitTruthValue();
    emit(OP_ASSIGN);
  }
  // The assignment leaves the target's id; dropping it keeps the stack level however many elements
  // are initialised.
  emit(OP_POP);
}

}  // namespace compiler

/*
 * Fills the model from parser callbacks that work on stacks. Type callbacks push onto the type
 * stack, declaration callbacks read its top and a matching end callback pops it, so that one
 * written type serves several names; expressions come from the stack of the base classes.
 * Parameters gather in a pending frame until the function or template that follows takes them. The
 * current template, function and edge decide where a declaration or label goes, and the begin
 * callbacks of all three record the frame depth that their end returns to.
 */
#include "parser/system_builder.h"

#include <algorithm>
#include <memory>

#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"

namespace Quill {

namespace {

// -32767..32767, given to non-constant integers declared without a range as variables,
// value parameters and record fields.
type_t withDefaultRange(const type_t& type) {
  const position_t nowhere;
  type_t ranged = type_t::createInteger(expression_t::createConstant(nowhere, -32767),
                                        expression_t::createConstant(nowhere, 32767));
  // The integer above is built from the bounds alone, so prefixes such as META have to be carried
  // over from the old type.
  if (type.getPrefix() != 0) ranged = ranged.setPrefix(true, type.getPrefix());
  return ranged;
}

}  // namespace

SystemBuilder::SystemBuilder(TimedAutomataSystem& model)
    : StatementBuilder(model), pendingParameters(frame_t::createFrame()) {}

SystemBuilder::~SystemBuilder() = default;

void SystemBuilder::setErrorHandler(ErrorHandler* handler) {
  StatementBuilder::setErrorHandler(handler);
  if (currentFunction) declFuncEnd();
}

void SystemBuilder::report(const char* message) {
  if (errorHandler) errorHandler->handleError("%s", message);
}

// ---------------------------------------------------------------------------------------
// Stacks and scopes

type_t SystemBuilder::popType() {
  // An empty stack yields VOID, a type that declareVariable goes on to refuse with a report.
  if (typeStack.empty()) return type_t::VOID;
  type_t type = typeStack.back().type;
  typeStack.pop_back();
  return type;
}

type_t SystemBuilder::topType() const {
  return typeStack.empty() ? type_t::VOID : typeStack.back().type;
}

// Const and meta fit integers, booleans, arrays and records; urgent and broadcast fit channels. A
// prefix on the wrong kind is reported and the type comes back unchanged, so an urgent int becomes
// a plain int.
type_t SystemBuilder::applyPrefix(int32_t prefix, const type_t& type) {
  if (prefix == PREFIX_NONE) return type;
  if (type.is(type_t::INT) || type.is(type_t::BOOL) || type.is(type_t::ARRAY) ||
      type.is(type_t::RECORD)) {
    if (prefix == PREFIX_CONST) return type.setPrefix(true, type_t::CONSTANT);
    if (prefix == PREFIX_META) return type.setPrefix(true, type_t::META);
  } else if (type.is(type_t::CHANNEL)) {
    if (prefix == PREFIX_URGENT) return type.setPrefix(true, type_t::URGENT);
    if (prefix == PREFIX_BROADCAST) return type.setPrefix(true, type_t::BROADCAST);
    if (prefix == PREFIX_URGENT_BROADCAST) {
      return type.setPrefix(true, type_t::URGENT | type_t::BROADCAST);
    }
  }
  report("Invalid prefix");
  return type;
}

// For int a[2][3] the first pass pops 3 and makes an array of three ints; the second pops 2 and
// makes an array of two of those.
type_t SystemBuilder::wrapInDimensions(type_t type, uint32_t dimensions) {
  // The last size written is on top; it becomes the innermost array.
  bool tooDeep = false;
  for (uint32_t i = 0; i < dimensions; ++i) {
    const expression_t size = pop();
    // Checked before wrapping, so a type that has reached the limit grows no further. The flag
    // makes for one report after the loop, however many sizes are skipped.
    if (type.getDepth() >= MAX_TYPE_DEPTH) {
      tooDeep = true;  // every size is still taken off the stack
      continue;
    }
    // Const and meta are copied from the element to each new array, so the outermost type carries
    // them too.
    const uint32_t inherited = type.getPrefix() & (type_t::CONSTANT | type_t::META);
    type = type_t::createArray(size, type);
    if (inherited != 0) type = type.setPrefix(true, inherited);
  }
  if (tooDeep && errorHandler) {
    errorHandler->handleError("Type nested too deeply (more than %u levels)", MAX_TYPE_DEPTH);
  }
  return type;
}

// An open template takes precedence over the globals. Function locals do not pass through here;
// declareVariable stores them in the function itself.
declarations_t* SystemBuilder::currentDeclarations() {
  if (currentTemplate) return currentTemplate;
  return &system.getGlobals();
}

// ---------------------------------------------------------------------------------------
// Types

void SystemBuilder::typeName(int32_t prefix, const char* name, int32_t rangeCount) {
  symbol_t symbol;
  if (!frame.resolve(name, symbol) || !symbol.getType().is(type_t::NTYPE)) {
    // The range expressions are popped and a VOID type is pushed before the throw, so both stacks
    // are as deep as after a valid type name. The max keeps a negative count from turning into a
    // huge unsigned one.
    pop(static_cast<uint32_t>(std::max(rangeCount, 0)));
    pushType(type_t::VOID);
    throw TypeException("Identifier is undeclared or not a type name");
  }
  type_t type = symbol.getType().getSub();
  if (rangeCount == 2 && type.is(type_t::INT)) {
    // The lower bound was pushed first, so the upper one is on top.
    const expression_t upper = pop();
    const expression_t lower = pop();
    type = type_t::createInteger(lower, upper);
  } else if (rangeCount != 0) {
    // A range on a type other than int, or one without exactly two bounds, is dropped and the
    // named type is used as it stands.
    report("Invalid number of arguments for this type.");
    pop(static_cast<uint32_t>(std::max(rangeCount, 0)));
  }
  pushType(applyPrefix(prefix, type));
}

void SystemBuilder::structField(const char* name, uint32_t dimensions) {
  type_t type = topType();
  const bool constant = type.hasPrefix(type_t::CONSTANT);
  // The default range is applied before the dimensions, so that it lands on the elements of an
  // array field.
  if (!constant && type.is(type_t::INT) && !hasRange(type)) type = withDefaultRange(type);
  type = wrapInDimensions(type, dimensions);
  // The field is recorded even when it is refused, so that typeStruct finds as many
  // fields as names were written.
  const auto below = typeStack.empty() ? typeStack.end() : typeStack.end() - 1;
  // Inserting below the top keeps the shared type there for the next name. For int a, b the stack
  // goes from [int] to [a, int] to [a, b, int], and structFieldEnd leaves [a, b].
  typeStack.insert(below, TypeEntry{type, name, true});
  if (constant) throw TypeException("Constant fields not allowed in struct");
  const type_t element = elementType(type);
  if (!(element.is(type_t::INT) || element.is(type_t::BOOL) || element.is(type_t::RECORD))) {
    throw TypeException("Invalid type in structure");
  }
}

void SystemBuilder::structFieldEnd() { popType(); }

void SystemBuilder::typeStruct(int32_t prefix, uint32_t count) {
  // The clamp keeps the start index below from wrapping around when the stack holds fewer entries
  // than fields were counted. Reading upwards from there gives the fields in written order.
  const size_t taken = std::min<size_t>(count, typeStack.size());
  frame_t fields = frame_t::createFrame();
  for (size_t i = typeStack.size() - taken; i < typeStack.size(); ++i) {
    fields.addSymbol(typeStack[i].field, typeStack[i].type);
  }
  typeStack.resize(typeStack.size() - taken);
  const type_t record = type_t::createRecord(fields);
  // Putting records into records adds depth without passing through wrapInDimensions, so the limit
  // is checked here as well. VOID is pushed in place of the record to keep the stack balanced.
  if (record.getDepth() > MAX_TYPE_DEPTH) {
    if (errorHandler) {
      errorHandler->handleError("Type nested too deeply (more than %u levels)", MAX_TYPE_DEPTH);
    }
    pushType(type_t::VOID);
    return;
  }
  pushType(applyPrefix(prefix, record));
}

// ---------------------------------------------------------------------------------------
// Declarations

void SystemBuilder::declTypeDef(const char* name, uint32_t dimensions) {
  // The type stays on the stack for further names. An int without a range keeps none here; declVar
  // or structField adds the default when the name is used.
  const type_t type = wrapInDimensions(topType(), dimensions);
  frame.addSymbol(name, type_t::createTypeName(type));
}

void SystemBuilder::declTypeDefEnd() { popType(); }
void SystemBuilder::declVarEnd() { popType(); }
void SystemBuilder::declParameterEnd() { popType(); }

bool SystemBuilder::declareVariable(const char* name, type_t type,
                                    const expression_t& initialiser) {
  // The rules go by the element type, so an array of clocks or channels is treated like a single
  // one.
  const type_t element = elementType(type);
  if (element.is(type_t::CLOCK)) {
    // This is only reported: the clock is still declared, so later uses of its name resolve.
    if (currentFunction) report("Clock declarations are not allowed inside functions");
    if (!initialiser.empty()) {
      report("Clocks cannot have initialisers");
      return false;
    }
  } else if (element.is(type_t::INT) || element.is(type_t::BOOL) || element.is(type_t::RECORD)) {
    if (type.hasPrefix(type_t::CONSTANT) && initialiser.empty()) {
      report("Constants must have an initialiser");
      return false;
    }
  } else if (element.is(type_t::CHANNEL)) {
    if (!initialiser.empty()) {
      report("Channels cannot have initialisers");
      return false;
    }
  } else {
    report("Cannot declare variable of this type");
    return false;
  }
  if (currentFunction) {
    // The symbol keeps a pointer to this entry, so the container must not move its elements when
    // it grows.
    variable_t& variable = currentFunction->variables.emplace_back();
    variable.expr = initialiser;
    variable.uid = frame.addSymbol(name, type, &variable);
  } else {
    system.addVariable(currentDeclarations(), type, name, initialiser);
  }
  return true;
}

void SystemBuilder::declVar(const char* name, uint32_t dimensions, bool hasInitialiser) {
  // The initialiser was written after the array sizes and lies above them, so it must be popped
  // before wrapInDimensions takes the sizes.
  const expression_t initialiser = hasInitialiser ? pop() : expression_t();
  type_t type = topType();
  if (type.is(type_t::INT)) {
    // int x gets the default range and const int N stays without one. For const int[0,5] N the
    // range is reported and dropped, and the declaration goes on.
    const bool constant = type.hasPrefix(type_t::CONSTANT);
    if (!constant && !hasRange(type)) {
      type = withDefaultRange(type);
    } else if (constant && hasRange(type)) {
      report("Constant must not have a range specification");
      type = type_t::INT.setPrefix(true, type_t::CONSTANT);
    }
  }
  declareVariable(name, wrapInDimensions(type, dimensions), initialiser);
}

void SystemBuilder::declInitialiserList(uint32_t count) {
  // The last expressions on the stack are the elements, in written order. For {x: 1, 2} the list
  // gets a record type with two fields, one named x and one with an empty name.
  const size_t taken = std::min<size_t>(count, fragments.size());
  std::vector<expression_t> elements(fragments.end() - static_cast<ptrdiff_t>(taken),
                                     fragments.end());
  fragments.resize(fragments.size() - taken);
  frame_t fields = frame_t::createFrame();
  for (expression_t& element : elements) {
    // declFieldInit wrapped the element's type in a record of one field that carries the
    // written field name; unwrap it.
    const type_t wrapped = element.getType();
    if (wrapped.is(type_t::RECORD) && wrapped.getFrame().getSize() == 1) {
      const symbol_t field = wrapped.getFrame()[0];
      fields.addSymbol(field.getName(), field.getType());
      element.setType(field.getType());
    } else {
      fields.addSymbol("", wrapped);
    }
  }
  pushCombined(expression_t::createNary(position, LIST, elements, type_t::createRecord(fields)));
}

void SystemBuilder::declFieldInit(const char* name) {
  if (fragments.empty()) return;
  expression_t element = fragments.back();
  frame_t field = frame_t::createFrame();
  field.addSymbol(name, element.getType());
  element.setType(type_t::createRecord(field));
}

void SystemBuilder::declProgress(bool hasGuard) {
  // The guard was pushed before the measure, so the measure comes off first.
  const expression_t measure = pop();
  const expression_t guard = hasGuard ? pop() : expression_t();
  currentDeclarations()->progress.push_back(progress_t{guard, measure});
}

void SystemBuilder::declParameter(const char* name, bool byReference, uint32_t dimensions) {
  type_t type = topType();
  bool reference = byReference;
  if (type.is(type_t::ARRAY) || dimensions > 0) {
    if (byReference) report("declaration of array of references");
    reference = true;  // arrays are always passed by reference
  }
  // Only value parameters get the default range; an integer reference or an array of integers
  // keeps its type as written.
  if (!reference && type.is(type_t::INT) && !type.hasPrefix(type_t::CONSTANT) && !hasRange(type)) {
    type = withDefaultRange(type);
  }
  type = wrapInDimensions(type, dimensions);
  // Set after the wrapping, because wrapInDimensions passes only const and meta on to the outer
  // array.
  if (reference) type = type.setPrefix(true, type_t::REFERENCE);
  // Added before the check that may throw, so a refused parameter still counts and its name is
  // known in the body.
  pendingParameters.addSymbol(name, type);
  const type_t element = elementType(type);
  if (!reference && (element.is(type_t::CHANNEL) || element.is(type_t::CLOCK))) {
    throw TypeException("Value parameters of this type are not allowed");
  }
}

void SystemBuilder::declFuncBegin(const char* name, uint32_t) {
  // A body still open is closed first, so that its frames do not enclose the new function.
  if (currentFunction) declFuncEnd();
  // The parameter types were popped by declParameterEnd, which leaves the return type on top.
  const type_t returnType = popType();
  function_t* function = nullptr;
  // The function pointer must be set even when the name is a duplicate, since the body is attached
  // through it below.
  if (!system.addFunction(currentDeclarations(),
                          type_t::createFunction(pendingParameters, returnType), name, function)) {
    report("Duplicate definition");
  }
  frame_t scope = frame_t::createFrame(frame);
  scope.add(pendingParameters);
  // A new frame is assigned instead of emptying the old one, because the function type was built
  // from the old one.
  pendingParameters = frame_t::createFrame();
  function->body = std::make_shared<BlockStatement>(scope);
  openBody(scope, function->body.get());
  currentFunction = function;
}

void SystemBuilder::declFuncEnd() {
  // Does nothing when the body was already closed, for example by setErrorHandler or by the start
  // of another function.
  if (!currentFunction) return;
  closeBody();
  currentFunction = nullptr;
}

void SystemBuilder::beforeUpdate() { system.setBeforeUpdate(pop()); }
void SystemBuilder::afterUpdate() { system.setAfterUpdate(pop()); }

// ---------------------------------------------------------------------------------------
// Templates

void SystemBuilder::procBegin(const char* name, uint32_t) {
  if (currentFunction) declFuncEnd();
  if (currentTemplate) {
    report("Process definitions are not allowed inside templates");
    interruptedTemplates.push_back(OpenTemplate{currentTemplate, templateFrameDepth});
    // Cleared so that labels of the inner template cannot reach an edge of the outer one.
    currentEdge = nullptr;
  }
  if (frame.getIndexOf(name) != -1) report("Identifier defined multiple times");
  // Taken before openFrame, so that procEnd closes the template's frame and whatever is still open
  // above it.
  templateFrameDepth = frameDepth();
  currentTemplate = system.addTemplate(name, pendingParameters);
  openFrame(currentTemplate->frame);
  pendingParameters = frame_t::createFrame();
}

void SystemBuilder::procEnd() {
  if (!currentTemplate) return;
  // Closing the body also resets currentFunction; otherwise later declarations would still go into
  // that function.
  if (currentFunction) declFuncEnd();
  closeFramesTo(templateFrameDepth);
  currentTemplate = nullptr;
  currentEdge = nullptr;
  if (!interruptedTemplates.empty()) {
    // The outer template gets back its own frame depth but not its edge, so labels have no effect
    // until the next procEdgeBegin.
    currentTemplate = interruptedTemplates.back().templ;
    templateFrameDepth = interruptedTemplates.back().frameDepth;
    interruptedTemplates.pop_back();
  }
}

void SystemBuilder::procState(const char* name, bool hasInvariant) {
  // Popped before the check, so that the throw leaves no stray expression on the stack.
  const expression_t invariant = hasInvariant ? pop() : expression_t();
  if (!currentTemplate) throw TypeException("Locations can only be declared in templates");
  system.addLocation(currentTemplate, name, invariant);
}

// Committed and urgent exclude each other: the one set first stays, and the other is reported and
// ignored. procStateUrgent mirrors this.
void SystemBuilder::procStateCommit(const char* name) {
  symbol_t symbol;
  if (!frame.resolve(name, symbol) || !symbol.getType().is(type_t::LOCATION)) {
    report("Location expected here");
  } else if (symbol.getType().hasPrefix(type_t::URGENT)) {
    report("States cannot be committed and urgent at the same time.");
  } else {
    symbol.setType(symbol.getType().setPrefix(true, type_t::COMMITTED));
  }
}

void SystemBuilder::procStateUrgent(const char* name) {
  symbol_t symbol;
  if (!frame.resolve(name, symbol) || !symbol.getType().is(type_t::LOCATION)) {
    report("Location expected here");
  } else if (symbol.getType().hasPrefix(type_t::COMMITTED)) {
    report("States cannot be committed and urgent at the same time.");
  } else {
    symbol.setType(symbol.getType().setPrefix(true, type_t::URGENT));
  }
}

void SystemBuilder::procStateInit(const char* name) {
  symbol_t symbol;
  if (!currentTemplate || !frame.resolve(name, symbol) || !symbol.getType().is(type_t::LOCATION)) {
    throw TypeException("Location expected here");
  }
  currentTemplate->init = symbol;
}

void SystemBuilder::procEdgeBegin(const char* source, const char* target) {
  // Cleared before the checks: if an end point is unknown and this throws, the labels that follow
  // find no edge instead of changing the previous one.
  currentEdge = nullptr;
  symbol_t from, to;
  if (!currentTemplate || !frame.resolve(source, from) || !from.getType().is(type_t::LOCATION)) {
    throw TypeException("No such location (source)");
  }
  if (!frame.resolve(target, to) || !to.getType().is(type_t::LOCATION)) {
    throw TypeException("No such location (destination)");
  }
  currentEdge = system.addEdge(currentTemplate, from, to);
  // An edge written without a guard or an update keeps the constant 1 for it.
  currentEdge->guard = makeConstant(1);
  currentEdge->assign = makeConstant(1);
  edgeFrameDepth = frameDepth();
  currentEdge->select = frame_t::createFrame(frame);
  // The select frame becomes current, so that the labels of the edge look names up there first.
  openFrame(currentEdge->select);
}

void SystemBuilder::procEdgeEnd(const char*, const char*) {
  // Without an edge no select frame was opened, so there is nothing to close.
  if (!currentEdge) return;
  closeFramesTo(edgeFrameDepth);
  currentEdge = nullptr;
}

void SystemBuilder::procSelect(const char* name) {
  const type_t type = popType();
  if (!currentEdge) return;
  if (!type.is(type_t::INT)) throw TypeException("Integer type expected here");
  // No default range is filled in here, unlike in declVar, so a plain int is refused.
  if (!hasRange(type)) throw TypeException("Range must be specified");
  currentEdge->select.addSymbol(name, type);
}

void SystemBuilder::procGuard() {
  const expression_t guard = pop();
  if (currentEdge) currentEdge->guard = guard;
}

void SystemBuilder::procSync(int32_t direction) {
  const expression_t channel = pop();
  if (currentEdge) currentEdge->sync = expression_t::createSync(position, direction, channel);
}

void SystemBuilder::procUpdate() {
  const expression_t update = pop();
  if (currentEdge) currentEdge->assign = update;
}

symbol_t SystemBuilder::declareIterator(const char* name) {
  // The type is used without a default range, so iterationBegin can refuse a plain int.
  const type_t type = popType();
  symbol_t variable;
  if (!declareVariable(name, type, expression_t()) || !frame.resolve(name, variable)) {
    // Reached for a const type, for instance, which declareVariable refuses because an iterator
    // has no initialiser. The symbol then has no variable behind it.
    variable = frame.addSymbol(name, type);
  }
  return variable;
}

void SystemBuilder::exprCallBegin(const char* name) {
  ExpressionBuilder::exprCallBegin(name);
  symbol_t symbol;
  // Symbols are compared, not names, so a local that shadows the function is not taken for a
  // recursive call.
  if (currentFunction && frame.resolve(name, symbol) && symbol == currentFunction->uid) {
    throw TypeException("recursion is not allowed");
  }
}

// ---------------------------------------------------------------------------------------
// Instantiations and the system line

void SystemBuilder::instantiationBegin(const char*, const char*) {}

void SystemBuilder::instantiationEnd(const char* name, const char* templateName,
                                     uint32_t arguments) {
  // Exceptions are caught here because the argument count is needed to clear the stack.
  try {
    symbol_t symbol;
    if (!frame.resolve(templateName, symbol)) throw TypeException("Unknown identifier");
    if (!symbol.getType().is(type_t::TEMPLATE)) {
      throw TypeException("Not a template: %s", templateName);
    }
    // The cast relies on the check above that the symbol is a template.
    auto* templ = static_cast<template_t*>(symbol.getData());
    const uint32_t parameters = static_cast<uint32_t>(templ->parameters.getSize());
    if (arguments < parameters) {
      report("Too few arguments");
    } else if (arguments > parameters) {
      report("Too many arguments");
      // The surplus arguments are the last ones written and lie on top. With five arguments for
      // three parameters two are popped, and the count is set to the three that remain, for the
      // loop and the catch block.
      pop(arguments - parameters);
      arguments = parameters;
    }
    instance_t* instance = system.addInstance(name, templ);
    // Runs backwards, as the last argument is on top. When there are too few, the first parameters
    // are mapped and the trailing ones get no entry.
    for (uint32_t i = arguments; i > 0; --i) {
      instance->mapping[templ->parameters[static_cast<int32_t>(i - 1)]] = pop();
    }
  } catch (const TypeException& e) {
    pop(arguments);
    report(e.what());
  }
}

void SystemBuilder::process(const char* name) {
  symbol_t symbol;
  if (!frame.resolve(name, symbol)) throw TypeException("No such template: %s", name);
  system.addProcess(symbol);
}

void SystemBuilder::done() {}

// The priority callbacks throw before touching the model, so no priority is ever recorded by them.
void SystemBuilder::firstPriority(const char*) { throw TypeException("Priority syntax disabled"); }
void SystemBuilder::samePriority(const char*) { throw TypeException("Priority syntax disabled"); }
void SystemBuilder::higherPriority(const char*) { throw TypeException("Priority syntax disabled"); }

}  // namespace Quill

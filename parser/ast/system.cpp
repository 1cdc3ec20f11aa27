/*
 * Builds the model record by record and walks it for a visitor. For named entries the add
 * operations append a record to its deque and then add a symbol whose data points to that record,
 * so a name leads to the record itself. The global frame is made first because template frames
 * take it as their parent; locations must exist before the edges between them, and templates
 * before their instances and processes.
 */
#include "parser/ast/system.h"

#include "parser/ast/exceptions.h"

namespace Quill {

TimedAutomataSystem::TimedAutomataSystem() {
  globals.frame = frame_t::createFrame();
  // These symbols get kind NTYPE, which tells the type name int from a variable, whose type has
  // kind INT.
  globals.frame.addSymbol("bool", type_t::createTypeName(type_t::BOOL));
  globals.frame.addSymbol("int", type_t::createTypeName(type_t::INT));
  globals.frame.addSymbol("chan", type_t::createTypeName(type_t::CHANNEL));
  globals.frame.addSymbol("clock", type_t::createTypeName(type_t::CLOCK));
  globals.frame.addSymbol("void", type_t::createTypeName(type_t::VOID));
  addVariable(&globals, type_t::CLOCK, "t(0)", expression_t());
}

TimedAutomataSystem::~TimedAutomataSystem() = default;

template_t* TimedAutomataSystem::addTemplate(const std::string& name, const frame_t& parameters) {
  // Read before emplace_back, after which back() is the new record. Counting on from the last
  // number, not the size, avoids a clash when an earlier template was removed: with 0 and 2 left
  // the next is 3.
  const int32_t number = templates.empty() ? 0 : templates.back().templNr + 1;
  template_t& templ = templates.emplace_back();
  templ.templNr = number;
  templ.parameters = parameters;
  templ.frame = frame_t::createFrame(globals.frame);
  templ.frame.add(parameters);
  templ.uid = globals.frame.addSymbol(name, type_t::createTemplate(parameters), &templ);
  return &templ;
}

state_t* TimedAutomataSystem::addLocation(template_t* templ, const std::string& name,
                                          const expression_t& invariant) {
  // Looked up before addSymbol(), which would make the name present in any case. Parameters and
  // local declarations count, global names do not, and an empty name never clashes because it is
  // not mapped.
  const bool duplicate = templ->frame.getIndexOf(name) != -1;
  state_t& state = templ->states.emplace_back();
  state.locNr = static_cast<int32_t>(templ->states.size()) - 1;
  state.invariant = invariant;
  state.uid = templ->frame.addSymbol(name, type_t::createPrimitive(type_t::LOCATION), &state);
  if (duplicate) throw TypeException("Duplicate definition of %s", name.c_str());
  return &state;
}

edge_t* TimedAutomataSystem::addEdge(template_t* templ, const symbol_t& source,
                                     const symbol_t& target) {
  const int32_t number = templ->edges.empty() ? 0 : templ->edges.back().nr + 1;
  edge_t& edge = templ->edges.emplace_back();
  edge.nr = number;
  edge.src = static_cast<state_t*>(source.getData());
  edge.dst = static_cast<state_t*>(target.getData());
  return &edge;
}

variable_t* TimedAutomataSystem::addVariable(declarations_t* declarations, const type_t& type,
                                             const std::string& name,
                                             const expression_t& initialiser) {
  const bool duplicate = declarations->frame.getIndexOf(name) != -1;
  variable_t& variable = declarations->variables.emplace_back();
  variable.expr = initialiser;
  variable.uid = declarations->frame.addSymbol(name, type, &variable);
  // Only the outermost type is tested, so a const on an array's element type alone does not record
  // the variable.
  if (type.hasPrefix(type_t::CONSTANT)) {
    constants.insert(variable.uid);
    constantValuation[variable.uid] = initialiser;
  }
  if (duplicate) throw TypeException("Duplicate definition of identifier %s", name.c_str());
  return &variable;
}

bool TimedAutomataSystem::addFunction(declarations_t* declarations, const type_t& type,
                                      const std::string& name, function_t*& function) {
  const bool duplicate = declarations->frame.getIndexOf(name) != -1;
  // Set on either result, so the caller can fill in the function even after a duplicate.
  function = &declarations->functions.emplace_back();
  function->uid = declarations->frame.addSymbol(name, type, function);
  return !duplicate;
}

instance_t* TimedAutomataSystem::addInstance(const std::string& name, template_t* templ) {
  instance_t& instance = instances.emplace_back();
  instance.templ = templ;
  instance.uid =
      globals.frame.addSymbol(name, type_t::createInstance(templ->parameters), &instance);
  return &instance;
}

process_t* TimedAutomataSystem::addProcess(const symbol_t& symbol) {
  const type_t type = symbol.getType();
  const std::string& name = symbol.getName();
  // Filled locally so that a throw below leaves the list of processes unchanged.
  process_t process;
  if (type.is(type_t::INSTANCE)) {
    const auto* instance = static_cast<const instance_t*>(symbol.getData());
    process.templ = instance->templ;
    // A copy: later changes to the instance's mapping do not reach the process.
    process.mapping = instance->mapping;
  } else if (type.is(type_t::TEMPLATE)) {
    auto* templ = static_cast<template_t*>(symbol.getData());
    if (templ->parameters.getSize() > 0) {
      throw TypeException("Invalid use of parameterised template: %s", name.c_str());
    }
    process.templ = templ;
  } else {
    throw TypeException("Not a template: %s", name.c_str());
  }
  process.procNr = processes.empty() ? 0 : processes.back().procNr + 1;
  process_t& added = processes.emplace_back(std::move(process));
  // The symbol must point to the stored record, not the local one. It also takes over the name: a
  // later lookup of P in the global frame gives a symbol of kind PROCESS, and passing that one
  // here ends in "Not a template".
  added.uid = globals.frame.addSymbol(name, type_t::createProcess(added.templ->frame), &added);
  return &added;
}

void TimedAutomataSystem::addProgressMeasure(const expression_t& guard,
                                             const expression_t& measure) {
  globals.progress.push_back(progress_t{guard, measure});
}

void TimedAutomataSystem::accept(SystemVisitor& visitor) {
  visitor.visitSystemBefore(this);
  // A visitor must not add to the list being walked, as that invalidates the deque's iterators.
  // Progress measures are not visited.
  for (variable_t& variable : globals.variables) visitor.visitVariable(variable);
  for (function_t& function : globals.functions) visitor.visitFunction(function);
  for (template_t& templ : templates) {
    if (!visitor.visitTemplateBefore(templ)) continue;
    for (variable_t& variable : templ.variables) visitor.visitVariable(variable);
    for (function_t& function : templ.functions) visitor.visitFunction(function);
    for (state_t& state : templ.states) visitor.visitState(state);
    for (edge_t& edge : templ.edges) visitor.visitEdge(edge);
    visitor.visitTemplateAfter(templ);
  }
  for (instance_t& instance : instances) visitor.visitInstance(instance);
  for (process_t& process : processes) visitor.visitProcess(process);
  visitor.visitSystemAfter(this);
}

}  // namespace Quill

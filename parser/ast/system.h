// The parsed model: declarations, templates with their locations and edges, instances,
// processes, and the root TimedAutomataSystem that owns them. Records live in deques, so a
// pointer to one stays valid for the life of the system; lists keep declaration order.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "parser/ast/expression.h"
#include "parser/ast/symbols.h"

namespace Quill {

class BlockStatement;

struct variable_t {
  symbol_t uid;
  expression_t expr;  // initialiser, possibly empty
};

struct function_t {
  symbol_t uid;                // kind FUNCTION
  std::set<symbol_t> changes;  // symbols the function may assign
  std::deque<variable_t> variables;
  // The body, owned by the function; a shared pointer only so that this header does not
  // need the statement classes.
  std::shared_ptr<BlockStatement> body;
};

struct progress_t {
  expression_t guard;  // possibly empty
  expression_t measure;
};

// The common part of the global declarations, templates and blocks.
struct declarations_t {
  frame_t frame;
  std::deque<variable_t> variables;
  std::deque<function_t> functions;
  std::deque<progress_t> progress;
};

// A location.
struct state_t {
  symbol_t uid;            // kind LOCATION, with URGENT or COMMITTED when so declared
  expression_t invariant;  // possibly empty
  int32_t locNr = 0;
};

struct edge_t {
  int32_t nr = 0;
  state_t* src = nullptr;
  state_t* dst = nullptr;
  frame_t select;
  expression_t guard;
  expression_t assign;
  expression_t sync;
};

// Its frame has the global frame as parent and holds the parameters, the locations and
// the local declarations.
struct template_t : declarations_t {
  symbol_t uid;  // kind TEMPLATE
  symbol_t init;
  frame_t parameters;
  std::deque<state_t> states;
  std::deque<edge_t> edges;
  int32_t templNr = 0;
};

// Orders parameter symbols by their position in the parameter list, so that a mapping is
// iterated in the order the parameters were written.
struct ParameterOrder {
  bool operator()(const symbol_t& a, const symbol_t& b) const {
    if (a.getIndex() != b.getIndex()) return a.getIndex() < b.getIndex();
    return a < b;
  }
};

struct instance_t {
  symbol_t uid;  // kind INSTANCE
  template_t* templ = nullptr;
  std::map<symbol_t, expression_t, ParameterOrder> mapping;
};

struct process_t : instance_t {
  int32_t procNr = 0;
};

class TimedAutomataSystem;

// A traversal of the model (see TimedAutomataSystem::accept). Every operation does nothing
// by default; the records may be changed.
class SystemVisitor {
public:
  virtual ~SystemVisitor() = default;
  virtual void visitSystemBefore(TimedAutomataSystem*) {}
  virtual void visitSystemAfter(TimedAutomataSystem*) {}
  virtual void visitVariable(variable_t&) {}
  // False skips the template's contents and its visitTemplateAfter.
  virtual bool visitTemplateBefore(template_t&) { return true; }
  virtual void visitTemplateAfter(template_t&) {}
  virtual void visitState(state_t&) {}
  virtual void visitEdge(edge_t&) {}
  virtual void visitInstance(instance_t&) {}
  virtual void visitProcess(process_t&) {}
  virtual void visitFunction(function_t&) {}
};

// The root of a parsed model, created by whoever parses the model and destroyed as a whole.
// The add operations that detect a duplicate name throw TypeException only after adding the
// entry, so a caller that reports the exception and goes on keeps a consistent model.
class TimedAutomataSystem {
public:
  // Creates the global frame with the type names "bool", "int", "chan", "clock" and "void"
  // and the global clock "t(0)", which no model text can name.
  TimedAutomataSystem();
  virtual ~TimedAutomataSystem();
  TimedAutomataSystem(const TimedAutomataSystem&) = delete;
  TimedAutomataSystem& operator=(const TimedAutomataSystem&) = delete;

  declarations_t& getGlobals() { return globals; }
  std::deque<template_t>& getTemplates() { return templates; }
  std::deque<instance_t>& getInstances() { return instances; }
  std::deque<process_t>& getProcesses() { return processes; }
  std::set<symbol_t>& getConstants() { return constants; }
  std::map<symbol_t, expression_t>& getConstantValuation() { return constantValuation; }
  expression_t getBeforeUpdate() const { return beforeUpdate; }
  void setBeforeUpdate(const expression_t& e) { beforeUpdate = e; }
  expression_t getAfterUpdate() const { return afterUpdate; }
  void setAfterUpdate(const expression_t& e) { afterUpdate = e; }

  // Adds the template symbol (type createTemplate of the parameters) to the global frame.
  template_t* addTemplate(const std::string& name, const frame_t& parameters);
  // Throws "Duplicate definition of %s" when the template's frame already held the name.
  state_t* addLocation(template_t* templ, const std::string& name, const expression_t& invariant);
  // The symbols' data must point to the locations (state_t) of the template.
  edge_t* addEdge(template_t* templ, const symbol_t& source, const symbol_t& target);
  // Throws "Duplicate definition of identifier %s" when the frame already held the name.
  // A constant is recorded in the constants and mapped to its initialiser.
  variable_t* addVariable(declarations_t* declarations, const type_t& type, const std::string& name,
                          const expression_t& initialiser);
  // False when the name was already defined in the declarations' frame (the function is
  // added in any case).
  bool addFunction(declarations_t* declarations, const type_t& type, const std::string& name,
                   function_t*& function);
  // No duplicate check: the newer symbol shadows.
  instance_t* addInstance(const std::string& name, template_t* templ);
  // One name of the system line: an instance, or a template without parameters. Throws
  // "Invalid use of parameterised template: %s" or "Not a template: %s".
  process_t* addProcess(const symbol_t& symbol);
  void addProgressMeasure(const expression_t& guard, const expression_t& measure);

  // Visits the system, the global variables and functions, each template (variables,
  // functions, locations, edges), the instances and the processes, in declaration order.
  void accept(SystemVisitor& visitor);

private:
  std::deque<template_t> templates;
  std::deque<instance_t> instances;
  std::deque<process_t> processes;
  std::set<symbol_t> constants;
  std::map<symbol_t, expression_t> constantValuation;
  declarations_t globals;
  expression_t beforeUpdate;
  expression_t afterUpdate;
};

}  // namespace Quill

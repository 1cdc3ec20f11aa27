// Compiles a parsed, type-checked model into the runtime model: the System with its processes,
// locations and edges, one shared byte-code Program, the VariableTable, and the entries of the
// process-wide clock, integer, meta and channel registries (which the caller has cleared). The
// builder owns the variable table, the bindings of every symbol, the cache of constant
// expressions and the compiled functions; it lives as long as anything compiled from it may be
// compiled against it again (properties are compiled long after the model).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/object.h"
#include "bytecode/expression.h"
#include "bytecode/program.h"
#include "compiler/binding.h"
#include "model/system.h"
#include "parser/ast/position.h"
#include "parser/ast/system.h"
#include "property/deadlock_hook.h"
#include "property/tctl_expression.h"
#include "state/model_context.h"
#include "state/variable_table.h"

namespace Quill {
class ErrorHandler;
class Interpreter;
}  // namespace Quill

namespace compiler {

class Compiler;
class ErrorPath;

// A compiled user function: where its code starts and the static variables that receive its
// arguments, in parameter order.
struct FunctionInfo {
  enum Passing : uint8_t { BY_VALUE, BY_REFERENCE, AGGREGATE_BY_VALUE };
  int32_t entry = 0;
  std::vector<int32_t> parameters;  // variable ids
  std::vector<Passing> passing;
  std::vector<uint8_t> isBool;  // a boolean value parameter: arguments are normalised to 0/1
  // The return that ends a body without jumps or calls, which callers copy in place of the
  // call (the code from `entry` up to it leaves the result on the stack); -1 otherwise.
  int32_t inlineEnd = -1;
};

class CommonBuilder : public base::Object {
public:
  // Neither is owned; both must outlive the builder. Model errors go to `handler`; without one
  // the first error throws CompileError.
  CommonBuilder(Quill::TimedAutomataSystem& system, Quill::ErrorHandler* handler);
  // Gives back to the memory budget what the compiled model was charged with.
  ~CommonBuilder() override;

  // The whole compilation, once per builder. Every problem found (clock bounds out of range,
  // constructs the runtime cannot represent, registry and size limits: a variable of more than
  // 2^20 scalars, more than 253 clocks or 2^20 channels) is reported with its element path and
  // position, and compilation goes on with the next item; the result is null when anything was
  // reported. The registries then hold a partial model. What the compiled model takes
  // (variables, registry entries, edges and their copies, byte code) is charged to the memory
  // budget as it grows, and past the budget base::MemoryBudgetExceeded is thrown.
  base::Ref<model::System> compileSystem();

  // A property (or any clock constraint over the globals and the processes, such as `P1.cs &&
  // x < 3`) as a TCTL expression of the compiled system. Throws CompileError. Requires a
  // successful compileSystem.
  verifier::TCTLExpressionRef compileProperty(const Quill::expression_t& property);

  // Integer and boolean parts become adaptors over byte-code, relations over clocks become
  // clock expressions, `deadlock` comes from the deadlock factory, and not, and, or
  // combine recursively. Throws CompileError ("Operation %d not supported.", an out-of-range
  // constant clock bound, `deadlock` without a factory).
  verifier::TCTLExpressionRef buildConstraintExpression(const Quill::expression_t& e,
                                                        const Scope& scope);

  // The shared object for a constant value.
  ExpressionRef constant(int32_t value);

  // Whether some update or function may give a clock a value other than 0. Valid after
  // compileSystem.
  bool hasClockResets() const { return clockResets; }

  const base::Ref<model::VariableTable>& getVariables() const { return variables; }
  // The registries the compilation fills, and the settings the checker adds to them.
  model::ModelContext& getContext() const { return *context; }
  // Where `deadlock` in a property comes from; without one it is a compile error.
  void setDeadlockFactory(verifier::DeadlockFactory factory) { deadlockFactory = factory; }
  verifier::DeadlockFactory getDeadlockFactory() const { return deadlockFactory; }
  const base::Ref<Program>& getProgram() const { return program; }
  const base::Ref<model::System>& getSystem() const { return system; }
  const Scope& getGlobalScope() const { return globalScope; }
  // The scope of a process's own symbols, or null for an unknown number.
  const Scope* getProcessScope(int32_t process) const;
  Compiler& getCompiler() { return *compiler; }

  // --- Services of the compilation, used by Compiler and the constraint normaliser.

  // The value of e when it is constant in the scope (constants, constant parameters, select
  // values, arithmetic over them); false otherwise. Wraps like the run-time arithmetic.
  bool fold(const Quill::expression_t& e, const Scope& scope, int32_t& value);
  // Like fold, but an expression that must be constant (an array size, a range bound) and is
  // not raises CompileError.
  int32_t evaluate(const Quill::expression_t& e, const Scope& scope);
  // The declared range of an integer type (through type names), [0, 1] for booleans; the
  // upper bound is raised to the lower one when below it. Without a declared range:
  // [-1073741823, 1073741823].
  Quill::range_t rangeOf(const Quill::type_t& type, const Scope& scope);
  // Creates the runtime variables of one declaration under `parent` and returns the top one.
  // Static variables live outside the state (function parameters and locals, constant
  // aggregates); the others enter the registries. Throws CompileError for a variable beyond
  // the size limits (at the outermost array size, else at `position`) and
  // base::MemoryBudgetExceeded past the memory budget.
  model::Variable* declareVariable(model::Variable* parent, const Quill::type_t& type,
                                   const std::string& name, bool isStatic, const Scope& scope,
                                   Quill::position_t position);
  // A fresh nameless static with the full 32-bit domain (a value bound to a reference).
  model::StaticVariable* temporary();
  // The runtime variable an expression denotes when that is known without running code (an
  // identifier, a constant index, a field), else null.
  model::Variable* resolveVariable(const Quill::expression_t& e, const Scope& scope);
  const FunctionInfo& getFunction(int32_t index) const {
    return functions[static_cast<uint32_t>(index)];
  }
  int32_t addFunction(FunctionInfo info);
  // The id of the reference clock's variable.
  int32_t getReferenceClock() const { return referenceClock; }
  // Throws CompileError for a constant clock bound outside what zones can hold, naming the
  // bound as the relation writes it (negated when `flipped`, see ClockItem).
  void checkClockBound(int64_t bound, bool flipped, Quill::position_t position) const;

  // The always-true invariant and clock guard.
  verifier::TCTLExpressionRef trueExpression();

private:
  // The scalars of a type, and how many of them are clocks and channels; counts stop at 2^40.
  struct CellCount {
    uint64_t all = 0;
    uint64_t clocks = 0;
    uint64_t channels = 0;
  };
  CellCount countCells(const Quill::type_t& type, const Scope& scope);
  // declareVariable without the limits; `element` is the position in the parent array, or -1.
  model::Variable* declareCells(model::Variable* parent, const Quill::type_t& type,
                                std::string name, int32_t element, bool isStatic,
                                const Scope& scope, Quill::position_t position);
  // Charges the memory budget with bytes the compiled model takes (only counts; the builder
  // checks the budget at its safe points).
  void charge(uint64_t bytes);
  // A safe point: charges the byte code's growth since the last one, then throws
  // base::MemoryBudgetExceeded when the budget is exceeded.
  void checkMemory();

  struct PendingInitialisation {
    model::Variable* variable;
    Quill::expression_t initialiser;
    Quill::type_t type;
    const Scope* scope;
  };

  // The scope of the process a process identifier names, or null.
  const Scope* processScopeOf(const Quill::expression_t& processExpression, const Scope& scope);
  // The template symbol that a field access on a process names (its frame index resolved
  // in the process's own template), or an empty symbol.
  Quill::symbol_t processField(const Quill::expression_t& dot) const;

  void walkFrame(const Quill::frame_t& frame, Scope& scope, const std::string& prefix,
                 model::Variable* parent, model::Process* process);
  void compileDeclaration(const Quill::symbol_t& symbol, Scope& scope, const std::string& prefix,
                          model::Variable* parent, model::Process* process);
  void compileProcess(Quill::process_t& process);
  void compileLocation(Quill::state_t& state, Scope& scope, const std::string& prefix,
                       model::Variable* parent, model::Process& process);
  void compileEdgeCopies(Quill::edge_t& edge, Scope& scope, model::Process& process,
                         const std::string& path);
  void compileEdge(Quill::edge_t& edge, Scope& scope, model::Process& process,
                   const std::string& path, int32_t copy);
  void compileInitialUpdate();
  // The channel numbers a channel expression may denote: every element of an array indexed
  // by a value not known at compile time.
  void channelsOf(const Quill::expression_t& e, const Scope& scope, std::vector<int32_t>& channels);
  void addDependencies(const Quill::expression_t& update, const Scope& scope, model::Edge& edge);
  // Runs one item, reporting a failure as a model error at the item's path.
  template <class F> void guarded(const std::string& path, F&& item);
  void report(const std::string& path, Quill::position_t position, const char* message);
  std::string templatePath(const Quill::template_t& templ) const;

  Quill::TimedAutomataSystem& parsed;
  Quill::ErrorHandler* handler;
  uint32_t errors = 0;
  base::Ref<model::ModelContext> context;
  verifier::DeadlockFactory deadlockFactory = nullptr;
  base::Ref<model::VariableTable> variables;
  base::Ref<Program> program;
  base::Ref<model::System> system;
  std::unique_ptr<Compiler> compiler;
  std::map<int32_t, ExpressionRef> constants;
  Scope globalScope;
  std::vector<std::unique_ptr<Scope>> processScopes;  // by process number
  std::vector<FunctionInfo> functions;
  std::vector<PendingInitialisation> initialisations;
  std::unique_ptr<Quill::Interpreter> interpreter;  // made on first use, one per compilation
  verifier::TCTLExpressionRef alwaysTrue;
  std::string currentTemplatePath;
  int32_t referenceClock = -1;
  uint32_t temporaries = 0;
  uint64_t chargedBytes = 0;  // given back by the destructor
  uint64_t programBytes = 0;  // of the byte code, as charged at the last safe point
  bool clockResets = false;
  bool compiled = false;
};

}  // namespace compiler

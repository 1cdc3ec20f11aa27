// Test helper: parses a model written in the declaration language (or an XML document when the
// text starts with '<'), compiles it with a fresh CommonBuilder into freshly cleared registries,
// and reads states of the result. One CompiledModel at a time: the registries are process-wide.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/common_builder.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "state/model_context.h"

namespace compiler::test {

// A state of the compiled system, released when the handle dies.
class StateHandle {
public:
  explicit StateHandle(model::GlobalState* state) : state(state) {}
  ~StateHandle() {
    if (state != nullptr) state->release();
  }
  StateHandle(StateHandle&& other) noexcept : state(other.state) { other.state = nullptr; }
  StateHandle(const StateHandle&) = delete;
  StateHandle& operator=(const StateHandle&) = delete;
  model::GlobalState* operator->() const { return state; }
  model::GlobalState& operator*() const { return *state; }

  model::GlobalState* state;
};

class CompiledModel {
public:
  explicit CompiledModel(const std::string& text);

  bool ok() const { return static_cast<bool>(system); }
  // Every error as "message@line:column", one per line; empty when there is none.
  std::string errors() const;
  // The integer registry's names (with the meta registry's after a "|"), blank-separated.
  std::string integerNames() const;
  std::string clockNames() const;

  StateHandle initial() { return StateHandle(system->createInitialState()); }
  // The value of the registered integer or meta variable `name` in the state.
  static int32_t value(model::GlobalState& state, const std::string& name);
  model::Edge& edge(uint32_t process, uint32_t k) const {
    return *system->getProcess(process)->edges[k];
  }
  // The state after taking edge k of the process from the initial state (updates only).
  StateHandle after(uint32_t process, uint32_t k);
  // The wire form of a state.
  static std::string print(const model::GlobalState& state, bool minimal = true);
  // The symbol of a global (a process, a variable) by name.
  Quill::symbol_t global(const std::string& name);

  Quill::TimedAutomataSystem parsed;
  Quill::ErrorHandler handler;
  base::Ref<CommonBuilder> builder;
  base::Ref<model::System> system;
};

}  // namespace compiler::test

/*
 * Turns a model text into a compiled system whose states tests can read by name. The constructor
 * parses into `parsed` and compiles from there, with `handler` passed to both stages. A failed
 * parse leaves `builder` and `system` null, so ok() must hold before calling methods that reach
 * through them. value() relies on an entry's registry index also being its slot in the state's
 * array.
 */
#include "compiler/tests/compiled_model.h"

#include <gtest/gtest.h>

#include <sstream>

#include "parser/model_reader.h"
#include "state/clock_registry.h"
#include "state/variable_registry.h"

namespace compiler::test {

CompiledModel::CompiledModel(const std::string& text) {
  const bool parsedOk = text.starts_with("<")
                            ? Quill::parseXMLBuffer(text.c_str(), &handler, &parsed, true)
                            : Quill::parseXTABuffer(text.c_str(), &handler, &parsed, true);
  EXPECT_TRUE(parsedOk) << errors();
  // EXPECT_TRUE records the failure but does not stop, so this return keeps the builder from
  // running on a failed parse.
  if (!parsedOk) return;
  builder = new CommonBuilder(parsed, &handler);
  system = builder->compileSystem();
  if (system) system->prepareProcesses();
}

std::string CompiledModel::errors() const {
  std::ostringstream out;
  for (const Quill::error_t& e : handler.getErrors()) {
    out << e.msg << "@" << e.first_line << ":" << e.first_column << "\n";
  }
  return out.str();
}

std::string CompiledModel::integerNames() const {
  const model::ModelContext* context = &builder->getContext();
  std::string names;
  for (uint32_t k = 0; k < context->integers.size(); ++k) {
    names += (k ? " " : "") + context->integers.entry(k).name;
  }
  // Integers a and b with a meta m give "a b | m".
  if (context->metas.size() > 0) names += " |";
  for (uint32_t k = 0; k < context->metas.size(); ++k) {
    names += " " + context->metas.entry(k).name;
  }
  return names;
}

std::string CompiledModel::clockNames() const {
  const model::ModelContext* context = &builder->getContext();
  std::string names;
  for (uint32_t k = 0; k < context->clocks.size(); ++k) {
    names += (k ? " " : "") + context->clocks.entry(k).name;
  }
  return names;
}

// Integers are searched first, so one hides a meta variable of the same name.
int32_t CompiledModel::value(model::GlobalState& state, const std::string& name) {
  const model::ModelContext* context = &state.getContext();
  for (uint32_t k = 0; k < context->integers.size(); ++k) {
    if (context->integers.entry(k).name == name) return state.getIntegers()[k];
  }
  for (uint32_t k = 0; k < context->metas.size(); ++k) {
    if (context->metas.entry(k).name == name) return state.getMetaVariables()[k];
  }
  ADD_FAILURE() << "no variable " << name;
  return INT32_MIN;
}

StateHandle CompiledModel::after(uint32_t process, uint32_t k) {
  StateHandle state = initial();
  // The update changes the state in place; the handle then passes ownership to the caller.
  edge(process, k).applyUpdate(*state);
  return state;
}

std::string CompiledModel::print(const model::GlobalState& state, bool minimal) {
  std::ostringstream out;
  state.print(out, minimal);
  return out.str();
}

Quill::symbol_t CompiledModel::global(const std::string& name) {
  Quill::symbol_t symbol;
  // An unknown name fails the test without stopping it, and the caller still receives a symbol.
  EXPECT_TRUE(parsed.getGlobals().frame.resolve(name, symbol)) << name;
  return symbol;
}

}  // namespace compiler::test

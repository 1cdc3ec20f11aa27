// Drives a SystemBuilder the way the parser does: each callback is guarded on its own, and a
// TypeException it throws is recorded as an error before building goes on. Shared by the
// tests of the builder and of the type checker.
#pragma once

#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"
#include "parser/ast/system.h"
#include "parser/system_builder.h"

namespace Quill::test {

struct BuilderHarness {
  BuilderHarness() { builder.setErrorHandler(&errors); }

  // Callbacks of SystemBuilder and of its bases.
  template <typename Class, typename... Args, typename... Given>
  BuilderHarness& operator()(void (Class::*callback)(Args...), Given... given) {
    try {
      (builder.*callback)(given...);
    } catch (const TypeException& e) {
      errors.handleError("%s", e.what());
    }
    return *this;
  }

  // "<type> <name>;" for a named type without range.
  BuilderHarness& declare(int32_t prefix, const char* type, const char* name) {
    return (*this)(&SystemBuilder::typeName, prefix, type, 0)(&SystemBuilder::declVar, name, 0u,
                                                              false)(&SystemBuilder::declVarEnd);
  }

  // Every error message, each followed by ";".
  std::string messages() const {
    std::string all;
    for (const error_t& e : errors.getErrors()) all += e.msg + ";";
    return all;
  }

  symbol_t resolve(const char* name) {
    symbol_t s;
    system.getGlobals().frame.resolve(name, s);
    return s;
  }

  TimedAutomataSystem system;
  ErrorHandler errors;
  SystemBuilder builder{system};
};

}  // namespace Quill::test

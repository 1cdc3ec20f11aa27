// What the symbols of the parsed model stand for in compiled code. Symbols are unique records,
// so a binding is looked up by symbol identity rather than by name: a process's scope holds its
// own locals, locations, parameters and functions over the global scope, and two instances of
// one template bind the same symbols to different variables.
#pragma once

#include <cstdint>
#include <map>

#include "parser/ast/expression.h"
#include "parser/ast/symbols.h"

namespace compiler {

struct Binding {
  enum Kind : uint8_t {
    VARIABLE,   // `value` is the id of the runtime variable
    CONSTANT,   // `value` is the value itself
    REFERENCE,  // `value` is the id of a static that holds the id of the bound variable
    ARGUMENT,   // a template parameter standing for `argument`, an expression of the globals
    FUNCTION,   // `value` indexes the builder's compiled functions
  };
  Kind kind = CONSTANT;
  int32_t value = 0;
  Quill::expression_t argument;
};

// One level of name resolution. A lookup that misses goes to the parent.
struct Scope {
  std::map<Quill::symbol_t, Binding> symbols;
  const Scope* parent = nullptr;
  int32_t process = -1;  // the process whose symbols these are; -1 for the globals

  const Binding* find(const Quill::symbol_t& symbol) const {
    for (const Scope* s = this; s != nullptr; s = s->parent) {
      auto it = s->symbols.find(symbol);
      if (it != s->symbols.end()) return &it->second;
    }
    return nullptr;
  }
  // The outermost scope: the one template arguments are compiled in.
  const Scope* root() const {
    const Scope* s = this;
    while (s->parent != nullptr) s = s->parent;
    return s;
  }
};

}  // namespace compiler

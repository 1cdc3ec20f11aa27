// The variables whose values belong to the state of a model: every non-constant global or
// template variable, and every template parameter except constant value parameters.
// Function locals, select variables and iterators are never persistent.
#pragma once

#include <set>

#include "parser/ast/symbols.h"
#include "parser/ast/system.h"

namespace Quill {

class PersistentVariables : public SystemVisitor {
public:
  void visitVariable(variable_t& variable) override;
  void visitTemplateAfter(template_t& templ) override;
  const std::set<symbol_t>& get() const { return variables; }

private:
  std::set<symbol_t> variables;
};

}  // namespace Quill

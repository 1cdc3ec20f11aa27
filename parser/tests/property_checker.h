// Test helper: builds every property of a property list and type checks it against a model,
// the way a verifier does before it compiles a property, remembering each property's line.
#pragma once

#include <cstdint>
#include <vector>

#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/expression_builder.h"
#include "parser/type_checker.h"

namespace Quill::test {

class PropertyChecker : public ExpressionBuilder {
public:
  // Neither is owned; the system must already be type checked.
  PropertyChecker(TimedAutomataSystem& system, ErrorHandler& errors)
      : ExpressionBuilder(system), checker(&system, &errors) {}

  void property(int32_t quantifier, int32_t line) override {
    expression_t formula = pop();
    if (quantifier == LEADSTO) {
      expression_t left = pop();
      formula = expression_t::createBinary(position_t(), LEADSTO, left, formula, type_t());
    }
    checker.checkProperty(formula);
    lines.push_back(line);
  }

  std::vector<int32_t> lines;

private:
  TypeChecker checker;
};

}  // namespace Quill::test

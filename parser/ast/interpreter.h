// Evaluation of constant expressions of the parsed model (array sizes, integer ranges,
// initialisers, instance arguments) over a valuation that maps symbols to the expressions
// giving their values. Arithmetic is 32-bit two's complement that wraps; whatever has no
// constant value raises InterpreterException. The value of each symbol is computed once
// per interpreter and remembered, so chains of constants cost linear time and stack.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <vector>

#include "parser/ast/expression.h"
#include "parser/ast/position.h"
#include "parser/ast/symbols.h"

namespace Quill {

class InterpreterException : public std::exception {
public:
  const char* what() const noexcept override { return "InterpreterException"; }
};

using valuation_t = std::map<symbol_t, expression_t>;

// A short-lived value: build one where constants must be evaluated and drop it afterwards.
// The valuation is copied; its expressions stay alive through their counts.
class Interpreter {
public:
  // Expressions nested deeper than this do not evaluate. The evaluator recurses once per
  // level, and this bound keeps it well inside an 8 MiB stack even in sanitizer builds.
  // Chains of constants do not count: each constant is computed after the ones it names.
  static constexpr uint32_t MAX_EVALUATION_DEPTH = 1500;

  explicit Interpreter(const valuation_t& valuation);
  virtual ~Interpreter() = default;

  // Adds the pairs of `more` whose symbols are not mapped yet (a process's parameter
  // mapping, for instance).
  template <typename Map> void addValuation(const Map& more) {
    for (const auto& [symbol, value] : more) valuation.emplace(symbol, value);
  }

  // The first value the expression produces; InterpreterException when there is none.
  int32_t evaluate(const expression_t& e);
  // Appends every value the expression produces: one per cell for arrays and records.
  void evaluate(const expression_t& e, std::vector<int32_t>& out);
  // The two evaluated bounds of a declared range.
  range_t evaluate(const std::pair<expression_t, expression_t>& range);
  // Cells of a value of the type: 1 for scalars, the product of sizes for arrays, the sum
  // over the fields for records and processes, 0 for anything else.
  int32_t sizeOf(const type_t& type);

protected:
  valuation_t valuation;

private:
  void evaluateInto(const expression_t& e, std::vector<int32_t>& out);
  int32_t evaluateOne(const expression_t& e);
  // The cells of a mapped symbol, computed once.
  const std::vector<int32_t>& valueOf(const symbol_t& symbol);
  // Computes, in dependency order, the symbols that the root's value needs.
  void prepare(const symbol_t& root);
  const std::vector<int32_t>& compute(const symbol_t& symbol);

  struct Memo {
    bool busy = false;  // being evaluated: meeting it again is a cycle
    bool failed = false;
    std::vector<int32_t> cells;
  };
  std::map<symbol_t, Memo> memo;
  uint32_t depth = 0;
};

}  // namespace Quill

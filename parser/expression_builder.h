// The expression half of every builder: turns the expression callbacks into expression_t
// trees on the `fragments` stack, resolving names in the current frame. After a complete
// expression exactly one new element is on top of the stack, also after an error, because
// a placeholder is pushed before any TypeException is thrown. Pops on an empty stack give
// empty expressions, so a callback sequence cut short by a syntax error cannot crash.
#pragma once

#include <cstdint>
#include <vector>

#include "parser/abstract_builder.h"
#include "parser/ast/expression.h"
#include "parser/ast/symbols.h"

namespace Quill {

class TimedAutomataSystem;

class ExpressionBuilder : public AbstractBuilder {
public:
  // Trees deeper than this are refused: recursive walks over the model (checking,
  // compiling, evaluating) must be able to follow every tree they are given.
  static constexpr uint32_t MAX_EXPRESSION_DEPTH = 10000;

  // The system is not owned and must outlive the builder.
  explicit ExpressionBuilder(TimedAutomataSystem& system);

  // Also starts a new text: a refused deep tree is reported once per text.
  void setErrorHandler(ErrorHandler* handler) override;
  // True when the name resolves to a type name.
  bool isType(const char* name) override;

  void exprFalse() override;
  void exprTrue() override;
  // Unknown names push false and throw "Unknown identifier: %s".
  void exprId(const char* name) override;
  void exprNat(int32_t value) override;
  void exprCallBegin(const char* name) override;
  void exprCallEnd(uint32_t arguments) override;
  void exprArg(uint32_t index) override;
  void exprArray() override;
  void exprPostIncrement() override;
  void exprPreIncrement() override;
  void exprPostDecrement() override;
  void exprPreDecrement() override;
  void exprAssignment(int32_t op) override;
  void exprUnary(int32_t op) override;
  void exprBinary(int32_t op) override;
  void exprInlineIf() override;
  void exprComma() override;
  // Reports a missing field or a non-record operand with handleError and does not throw.
  void exprDot(const char* name) override;
  void exprDeadlock() override;

protected:
  void push(const expression_t& e) { fragments.push_back(e); }
  // The top element, removed; empty when the stack is empty.
  expression_t pop();
  // The top element; empty when the stack is empty.
  expression_t top() const;
  // Removes up to n elements.
  void pop(uint32_t n);
  expression_t makeConstant(int32_t value) const;
  // Pushes a newly combined node, or, when it is deeper than MAX_EXPRESSION_DEPTH, its
  // deepest operand instead, and then throws (once per text).
  void pushCombined(const expression_t& node);

  TimedAutomataSystem& system;
  std::vector<expression_t> fragments;
  frame_t frame;  // where names are looked up; the global frame at first

private:
  bool depthReported = false;
};

}  // namespace Quill

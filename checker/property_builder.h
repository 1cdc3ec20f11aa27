// Properties from their text: the property grammar parses the text into this builder, which
// type checks each property against the installed model and compiles it into a TCTL
// expression of the checker's compiled system. Problems are collected, never thrown; a
// property with a problem yields no record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/object.h"
#include "compiler/common_builder.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/expression.h"
#include "parser/expression_builder.h"
#include "parser/type_checker.h"
#include "property/tctl_expression.h"

namespace verifier {

// One property of a text, in text order.
struct PropertyRecord {
  int32_t line;   // the line the parser reported for the property
  int32_t index;  // position among the records, from 0
  int32_t kind;   // PropertyKind
  Quill::expression_t formula;
  // The compiled formula; for leads-to, an OrExpr of the compiled left and right sides (the
  // leads-to checker takes them apart again; nothing evaluates it as a disjunction).
  TCTLExpressionRef compiled;
};

class PropertyBuilder final : public Quill::ExpressionBuilder, public base::Object {
public:
  // The installed model and the prepared checker's compiler of it (neither owned; both must
  // outlive the builder).
  PropertyBuilder(Quill::TimedAutomataSystem& model, compiler::CommonBuilder& compiler);
  ~PropertyBuilder() override;

  // Forgets earlier records and problems, then parses every property of the text.
  void parse(const char* text);
  bool hasErrors() const { return errorHandler->hasErrors(); }
  const Quill::ErrorHandler& errors() const { return *errorHandler; }
  const std::vector<PropertyRecord>& properties() const { return records; }

  // Called by the parser once per property with its operands on the expression stack: type
  // checks and compiles them and appends a record unless a problem was reported. Throws
  // base::Bug "Invalid property type" for a quantifier outside E<>, E[], A<>, A[] and leads-to.
  void property(int32_t quantifier, int32_t line) override;
  void quit() override { quitRequested = true; }

private:
  TCTLExpressionRef compile(const Quill::expression_t& formula);

  Quill::TimedAutomataSystem& model;
  compiler::CommonBuilder& compiler;
  std::unique_ptr<Quill::ErrorHandler> errorHandler;
  std::unique_ptr<Quill::TypeChecker> checker;
  std::vector<PropertyRecord> records;
  bool quitRequested = false;
};

}  // namespace verifier

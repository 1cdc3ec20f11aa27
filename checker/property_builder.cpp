/*
 * Turns the text of properties into compiled records. The parser calls property back for each one,
 * which takes the operands off the expression stack, type checks them and has compile translate
 * them. All three stages report to one error handler, so a problem in one property also keeps
 * later ones in the same text from being compiled.
 */
#include "checker/property_builder.h"

#include "base/errors.h"
#include "compiler/compile_error.h"
#include "parser/parser.h"
#include "property/abstract_job.h"
#include "property/and_or_expr.h"

namespace verifier {

PropertyBuilder::PropertyBuilder(Quill::TimedAutomataSystem& model,
                                 compiler::CommonBuilder& compiler)
    : ExpressionBuilder(model), model(model), compiler(compiler),
      errorHandler(std::make_unique<Quill::ErrorHandler>()) {}

PropertyBuilder::~PropertyBuilder() = default;

void PropertyBuilder::parse(const char* text) {
  records.clear();
  quitRequested = false;
  // The type checker was given a raw pointer to the old handler, so it goes before that handler is
  // replaced.
  checker.reset();
  errorHandler = std::make_unique<Quill::ErrorHandler>();
  checker = std::make_unique<Quill::TypeChecker>(&model, errorHandler.get());
  Quill::parsePropertyText(text, this, errorHandler.get());
}

TCTLExpressionRef PropertyBuilder::compile(const Quill::expression_t& formula) {
  try {
    return compiler.compileProperty(formula);
  } catch (const compiler::CompileError& e) {
    // The failure becomes a reported problem at the expression's position, and the null result
    // tells property to append no record.
    errorHandler->setCurrentPosition(e.getPosition());
    errorHandler->handleError("%s", e.what());
    return nullptr;
  }
}

void PropertyBuilder::property(int32_t quantifier, int32_t line) {
  // Indexed by quantifier - Quill::EF, so the order must follow the parser's constants; the range
  // check below keeps the index inside the table.
  static const int32_t KINDS[] = {PROPERTY_POSSIBLY, PROPERTY_POTENTIALLY_ALWAYS,
                                  PROPERTY_EVENTUALLY, PROPERTY_INVARIANTLY, PROPERTY_LEADS_TO};
  if (quantifier < Quill::EF || quantifier > Quill::LEADSTO) {
    throw base::Bug("Invalid property type");
  }
  // The right side of a leads-to was pushed last and so comes off first; for other quantifiers
  // left stays empty.
  Quill::expression_t formula = pop();
  Quill::expression_t left;
  if (quantifier == Quill::LEADSTO) left = pop();
  if (!left.empty()) checker->checkProperty(left);
  checker->checkProperty(formula);
  // Once anything is wrong no property is compiled: the caller reports the first problem.
  if (errorHandler->hasErrors()) return;

  PropertyRecord record;
  record.line = line;
  record.index = static_cast<int32_t>(records.size());
  record.kind = KINDS[quantifier - Quill::EF];
  if (quantifier == Quill::LEADSTO) {
    TCTLExpressionRef compiledLeft = compile(left);
    // Both sides are compiled before either is tested, so problems in both get reported.
    TCTLExpressionRef compiledRight = compile(formula);
    if (!compiledLeft || !compiledRight) return;
    record.formula = Quill::expression_t::createBinary(formula.getPosition(), Quill::LEADSTO, left,
                                                       formula, Quill::type_t());
    record.compiled = new OrExpr(compiledLeft, compiledRight);
  } else {
    record.compiled = compile(formula);
    if (!record.compiled) return;
    record.formula = formula;
  }
  records.push_back(record);
}

}  // namespace verifier

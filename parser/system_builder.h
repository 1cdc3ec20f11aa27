// The builder that turns the callbacks of the declaration-language parser and of the XML
// reader into a TimedAutomataSystem: types, declarations, templates with their locations
// and edges, functions, instantiations and the system line; the statements of function bodies
// are built by the StatementBuilder below it. Problems are reported to
// the error handler (directly, or by throwing TypeException for the caller to report), and
// the model stays consistent after each of them so that building can go on. Callback
// sequences cut short by syntax errors leave the builder usable: every pop tolerates an
// empty stack and every scope is closed by the callback that opened it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parser/ast/system.h"
#include "parser/statement_builder.h"

namespace Quill {

class SystemBuilder : public StatementBuilder {
public:
  // Types nested deeper than this (array dimensions, records of records, built up through
  // typedefs) are cut off with an error: the checker and the compiler walk types
  // recursively.
  static constexpr uint32_t MAX_TYPE_DEPTH = 256;

  // The system is not owned and must outlive the builder.
  explicit SystemBuilder(TimedAutomataSystem& system);
  ~SystemBuilder() override;

  // Every text is parsed on its own, and no function body spans two texts: a body that a
  // syntax error left open is closed here, before the next text starts.
  void setErrorHandler(ErrorHandler* handler) override;

  void typeName(int32_t prefix, const char* name, int32_t rangeCount) override;
  void typeStruct(int32_t prefix, uint32_t fields) override;
  void structField(const char* name, uint32_t dimensions) override;
  void structFieldEnd() override;

  void declTypeDef(const char* name, uint32_t dimensions) override;
  void declTypeDefEnd() override;
  void declVar(const char* name, uint32_t dimensions, bool hasInitialiser) override;
  void declVarEnd() override;
  void declInitialiserList(uint32_t elements) override;
  void declFieldInit(const char* name) override;
  void declProgress(bool hasGuard) override;
  void declParameter(const char* name, bool byReference, uint32_t dimensions) override;
  void declParameterEnd() override;
  void declFuncBegin(const char* name, uint32_t parameters) override;
  void declFuncEnd() override;

  // A template begun while another is open (a process written in a template's own
  // declarations) is reported; the inner one is built on its own and the outer one is
  // resumed at its end.
  void procBegin(const char* name, uint32_t parameters) override;
  void procEnd() override;
  void procState(const char* name, bool hasInvariant) override;
  void procStateCommit(const char* name) override;
  void procStateUrgent(const char* name) override;
  void procStateInit(const char* name) override;
  void procEdgeBegin(const char* source, const char* target) override;
  void procEdgeEnd(const char* source, const char* target) override;
  // Outside an edge these pop their operands and build nothing.
  void procSelect(const char* name) override;
  void procGuard() override;
  void procSync(int32_t direction) override;
  void procUpdate() override;

  // Also refuses a call of the function being defined.
  void exprCallBegin(const char* name) override;

  void instantiationBegin(const char* name, const char* templateName) override;
  void instantiationEnd(const char* name, const char* templateName, uint32_t arguments) override;
  void process(const char* name) override;
  void done() override;
  void beforeUpdate() override;
  void afterUpdate() override;
  void firstPriority(const char* name) override;
  void samePriority(const char* name) override;
  void higherPriority(const char* name) override;

private:
  struct TypeEntry {
    type_t type;
    std::string field;  // the name of a record field; empty for a plain type
    bool isField = false;
  };
  // What a template interrupted by a nested one must get back.
  struct OpenTemplate {
    template_t* templ;
    size_t frameDepth;
  };

  type_t popType();
  type_t topType() const;
  void pushType(const type_t& type) { typeStack.push_back({type, {}, false}); }
  type_t applyPrefix(int32_t prefix, const type_t& type);
  type_t wrapInDimensions(type_t type, uint32_t dimensions);
  declarations_t* currentDeclarations();

  // Declared in the iteration's frame by the rules of declVar, from the type on top of the
  // type stack, which it pops.
  symbol_t declareIterator(const char* name) override;
  // True when the declaration happened; reports through the handler otherwise.
  bool declareVariable(const char* name, type_t type, const expression_t& initialiser);
  void report(const char* message);

  std::vector<TypeEntry> typeStack;
  frame_t pendingParameters;
  template_t* currentTemplate = nullptr;
  edge_t* currentEdge = nullptr;
  function_t* currentFunction = nullptr;
  std::vector<OpenTemplate> interruptedTemplates;
  size_t templateFrameDepth = 0;
  size_t edgeFrameDepth = 0;
};

}  // namespace Quill

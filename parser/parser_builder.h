// The callback interface between the parser of the declaration language and whatever it
// builds. The parser builds nothing itself: for every construct it recognises it calls one
// of these operations, so the same parser can fill a model or build a property. Building is
// postfix: the values a construct consumes (expressions, types) were produced by earlier
// callbacks and sit on the builder's own stacks.
#pragma once

#include <cstdint>

#include "parser/ast/position.h"

namespace Quill {

class ErrorHandler;

// Prefix codes passed to typeName and typeStruct (the parser's numbering, not the type
// flags of type_t).
enum prefix_code_t : int32_t {
  PREFIX_NONE = 0,
  PREFIX_CONST = 1,
  PREFIX_URGENT = 2,
  PREFIX_BROADCAST = 4,
  PREFIX_URGENT_BROADCAST = 6,
  PREFIX_META = 8
};

// Names are C strings valid for the duration of the call. Before every callback except
// setErrorHandler, isType and the property callbacks, the parser calls setPosition with the
// construct's position. A callback reports a problem in the model by throwing
// TypeException; the parser records it and goes on. Any other exception ends the parse.
class ParserBuilder {
public:
  virtual ~ParserBuilder() = default;

  virtual void setErrorHandler(ErrorHandler* handler) = 0;
  virtual void setPosition(const position_t& position) = 0;
  // Asked by the lexer for every word that is not a keyword: true makes it a type name.
  virtual bool isType(const char* name) = 0;

  // Types. rangeCount (0, 1 or 2) range expressions were pushed before.
  virtual void typeName(int32_t prefix, const char* name, int32_t rangeCount) = 0;
  virtual void typeStruct(int32_t prefix, uint32_t fields) = 0;
  // One field; `dimensions` size expressions were pushed before.
  virtual void structField(const char* name, uint32_t dimensions) = 0;
  virtual void structFieldEnd() = 0;

  // Declarations.
  virtual void declTypeDef(const char* name, uint32_t dimensions) = 0;
  virtual void declTypeDefEnd() = 0;
  virtual void declVar(const char* name, uint32_t dimensions, bool hasInitialiser) = 0;
  virtual void declVarEnd() = 0;
  virtual void declInitialiserList(uint32_t elements) = 0;
  // The name is empty when the element names no field.
  virtual void declFieldInit(const char* name) = 0;
  virtual void declProgress(bool hasGuard) = 0;
  virtual void declParameter(const char* name, bool byReference, uint32_t dimensions) = 0;
  virtual void declParameterEnd() = 0;
  virtual void declFuncBegin(const char* name, uint32_t parameters) = 0;
  virtual void declFuncEnd() = 0;

  // Templates.
  virtual void procBegin(const char* name, uint32_t parameters) = 0;
  virtual void procEnd() = 0;
  virtual void procState(const char* name, bool hasInvariant) = 0;
  virtual void procStateCommit(const char* name) = 0;
  virtual void procStateUrgent(const char* name) = 0;
  virtual void procStateInit(const char* name) = 0;
  virtual void procEdgeBegin(const char* source, const char* target) = 0;
  virtual void procEdgeEnd(const char* source, const char* target) = 0;
  virtual void procSelect(const char* name) = 0;
  virtual void procGuard() = 0;
  // direction: 1 for "!", 0 for "?".
  virtual void procSync(int32_t direction) = 0;
  virtual void procUpdate() = 0;

  // Statements.
  virtual void blockBegin() = 0;
  virtual void blockEnd() = 0;
  virtual void emptyStatement() = 0;
  virtual void forBegin() = 0;
  virtual void forEnd() = 0;
  virtual void iterationBegin(const char* name) = 0;
  virtual void iterationEnd(const char* name) = 0;
  virtual void whileBegin() = 0;
  virtual void whileEnd() = 0;
  virtual void doWhileBegin() = 0;
  virtual void doWhileEnd() = 0;
  virtual void ifBegin() = 0;
  virtual void ifElse() = 0;
  virtual void ifEnd(bool hasElse) = 0;
  virtual void breakStatement() = 0;
  virtual void continueStatement() = 0;
  virtual void switchStatement() = 0;
  virtual void switchEnd() = 0;
  virtual void caseBegin() = 0;
  virtual void caseEnd() = 0;
  virtual void defaultBegin() = 0;
  virtual void defaultEnd() = 0;
  virtual void exprStatement() = 0;
  virtual void returnStatement(bool hasValue) = 0;

  // Expressions. Operator codes are the expression kinds below 512.
  virtual void exprFalse() = 0;
  virtual void exprTrue() = 0;
  virtual void exprId(const char* name) = 0;
  virtual void exprNat(int32_t value) = 0;
  virtual void exprCallBegin(const char* name) = 0;
  virtual void exprCallEnd(uint32_t arguments) = 0;
  // After each argument, counted from 0.
  virtual void exprArg(uint32_t index) = 0;
  virtual void exprArray() = 0;
  virtual void exprPostIncrement() = 0;
  virtual void exprPreIncrement() = 0;
  virtual void exprPostDecrement() = 0;
  virtual void exprPreDecrement() = 0;
  virtual void exprAssignment(int32_t op) = 0;
  virtual void exprUnary(int32_t op) = 0;
  virtual void exprBinary(int32_t op) = 0;
  virtual void exprInlineIf() = 0;
  virtual void exprComma() = 0;
  virtual void exprDot(const char* name) = 0;
  virtual void exprDeadlock() = 0;

  // Instantiations and the system line.
  virtual void instantiationBegin(const char* name, const char* templateName) = 0;
  virtual void instantiationEnd(const char* name, const char* templateName, uint32_t arguments) = 0;
  virtual void process(const char* name) = 0;
  virtual void done() = 0;

  // Properties: the quantifier is EF, EG, AF, AG or LEADSTO; line is the property's first
  // line. Neither gets a setPosition call nor has its TypeException caught.
  virtual void quit() {}
  virtual void property(int32_t quantifier, int32_t line) {
    (void)quantifier;
    (void)line;
  }

  virtual void beforeUpdate() = 0;
  virtual void afterUpdate() = 0;

  // Priority orders of channels and processes.
  virtual void firstPriority(const char* name) = 0;
  virtual void samePriority(const char* name) = 0;
  virtual void higherPriority(const char* name) = 0;
};

}  // namespace Quill

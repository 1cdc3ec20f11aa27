// Builder defaults that refuse: every callback that a builder does not override throws
// NotSupportedException naming the callback. Builders derive from this class and override
// what they build; the error handler and the current position are kept here for them.
#pragma once

#include "parser/parser_builder.h"

namespace Quill {

// The set of overrides decides which part of the language a builder accepts. A forgotten override
// still compiles, because the base supplies a body, and shows only when the parser reports that
// construct. Overrides should repeat the parameter types exactly and be marked override, or they
// would hide the callback while the refusing one still ran.
class AbstractBuilder : public ParserBuilder {
public:
  // An override of this or of setPosition has to store the value itself or call this version, or
  // the protected fields below go stale.
  void setErrorHandler(ErrorHandler* handler) override;
  void setPosition(const position_t& position) override;
  // No name is a type name.
  bool isType(const char* name) override;
  // Does nothing by default, so reaching the end of the input is not refused.
  void done() override;
  void typeName(int32_t, const char*, int32_t) override;
  void typeStruct(int32_t, uint32_t) override;
  // Called between typeStruct and structFieldEnd, so the three belong in the same builder.
  void structField(const char*, uint32_t) override;
  void structFieldEnd() override;
  void declTypeDef(const char*, uint32_t) override;
  void declTypeDefEnd() override;
  void declVar(const char*, uint32_t, bool) override;
  void declVarEnd() override;
  void declInitialiserList(uint32_t) override;
  void declFieldInit(const char*) override;
  void declProgress(bool) override;
  void declParameter(const char*, bool, uint32_t) override;
  void declParameterEnd() override;
  void declFuncBegin(const char*, uint32_t) override;
  void declFuncEnd() override;
  // Process callbacks form a sequence: a builder that keeps a current process should set it here
  // and clear it in procEnd.
  void procBegin(const char*, uint32_t) override;
  void procEnd() override;
  void procState(const char*, bool) override;
  void procStateCommit(const char*) override;
  void procStateUrgent(const char*) override;
  void procStateInit(const char*) override;
  // The closing call repeats both names, so an override can do its work at either end.
  void procEdgeBegin(const char*, const char*) override;
  void procEdgeEnd(const char*, const char*) override;
  void procSelect(const char*) override;
  void procGuard() override;
  void procSync(int32_t) override;
  void procUpdate() override;
  void blockBegin() override;
  void blockEnd() override;
  void emptyStatement() override;
  void forBegin() override;
  void forEnd() override;
  void iterationBegin(const char*) override;
  void iterationEnd(const char*) override;
  void whileBegin() override;
  void whileEnd() override;
  void doWhileBegin() override;
  void doWhileEnd() override;
  void ifBegin() override;
  void ifElse() override;
  void ifEnd(bool) override;
  void breakStatement() override;
  void continueStatement() override;
  // Paired with switchEnd; the cases inside have their own pairs.
  void switchStatement() override;
  void switchEnd() override;
  void caseBegin() override;
  void caseEnd() override;
  void defaultBegin() override;
  void defaultEnd() override;
  void exprStatement() override;
  void returnStatement(bool) override;
  void exprFalse() override;
  void exprTrue() override;
  void exprId(const char*) override;
  void exprNat(int32_t) override;
  void exprCallBegin(const char*) override;
  void exprCallEnd(uint32_t) override;
  void exprArg(uint32_t) override;
  void exprArray() override;
  void exprPostIncrement() override;
  void exprPreIncrement() override;
  void exprPostDecrement() override;
  void exprPreDecrement() override;
  // One callback serves all assignment operators, told apart by the number.
  void exprAssignment(int32_t) override;
  void exprUnary(int32_t) override;
  void exprBinary(int32_t) override;
  void exprInlineIf() override;
  void exprComma() override;
  void exprDot(const char*) override;
  void exprDeadlock() override;
  void instantiationBegin(const char*, const char*) override;
  void instantiationEnd(const char*, const char*, uint32_t) override;
  void process(const char*) override;
  // Refused too, so a builder for properties must override it even if it handles their
  // expressions.
  void property(int32_t, int32_t) override;
  void beforeUpdate() override;
  void afterUpdate() override;
  void firstPriority(const char*) override;
  void samePriority(const char*) override;
  void higherPriority(const char*) override;

protected:
  // Null until setErrorHandler() is called, so derived builders must check it before use.
  ErrorHandler* errorHandler = nullptr;  // not owned
  // Changes only through setPosition(), so it is as recent as the last such call.
  position_t position;                   // of the construct being built
};

}  // namespace Quill

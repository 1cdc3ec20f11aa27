/*
 * Gives the parser callbacks a default body that throws NotSupportedException, so a construct that
 * a derived builder does not handle stops the build instead of being dropped silently. Four
 * members do not throw: two store the error handler and the position, one answers that a name is
 * no type, and one does nothing at the end. The throwing bodies read no argument and change no
 * member, so the stored handler and position survive a refusal. Callbacks are refused one by one,
 * which means that a construct reported through several calls needs all of them overridden.
 */
#include "parser/abstract_builder.h"

#include "parser/ast/exceptions.h"

namespace Quill {

// Keeps the bare pointer, so the handler must outlive its use here; a later call replaces it, and
// null puts back the initial state. The defaults below throw without reporting to it.
void AbstractBuilder::setErrorHandler(ErrorHandler* handler) { errorHandler = handler; }
// The position is copied, so the caller may reuse its own object afterwards. The refusals below do
// not add it to their exception.
void AbstractBuilder::setPosition(const position_t& where) { position = where; }
// A question has a harmless answer, so this does not throw. A builder that records type names must
// override it as well, or its own names would still be denied.
bool AbstractBuilder::isType(const char*) { return false; }
// Empty rather than refusing, so a builder with nothing to finish can leave it alone.
void AbstractBuilder::done() {}

// The parameters are unnamed because the refusal does not depend on them. An override must not
// call this version, since it would throw after the override's work.
void AbstractBuilder::typeName(int32_t, const char*, int32_t) {
  throw NotSupportedException("typeName is not supported");
}
// Accepting structs takes typeStruct, structField and structFieldEnd together; with the first
// alone, the first field reported would still throw.
void AbstractBuilder::typeStruct(int32_t, uint32_t) {
  throw NotSupportedException("typeStruct is not supported");
}
void AbstractBuilder::structField(const char*, uint32_t) {
  throw NotSupportedException("structField is not supported");
}
void AbstractBuilder::structFieldEnd() {
  throw NotSupportedException("structFieldEnd is not supported");
}
// Overriding only this half lets a definition begin and then fail at declTypeDefEnd, with whatever
// the override stored left half built.
void AbstractBuilder::declTypeDef(const char*, uint32_t) {
  throw NotSupportedException("declTypeDef is not supported");
}
void AbstractBuilder::declTypeDefEnd() {
  throw NotSupportedException("declTypeDefEnd is not supported");
}
void AbstractBuilder::declVar(const char*, uint32_t, bool) {
  throw NotSupportedException("declVar is not supported");
}
void AbstractBuilder::declVarEnd() { throw NotSupportedException("declVarEnd is not supported"); }
// Separate from declVar, so a builder can take variables and still refuse initialiser lists.
void AbstractBuilder::declInitialiserList(uint32_t) {
  throw NotSupportedException("declInitialieserList is not supported");
}
void AbstractBuilder::declFieldInit(const char*) {
  throw NotSupportedException("declFieldInit is not supported");
}
// Both values of the flag are refused alike.
void AbstractBuilder::declProgress(bool) {
  throw NotSupportedException("declProgress is not supported");
}
void AbstractBuilder::declParameter(const char*, bool, uint32_t) {
  throw NotSupportedException("declParameter is not supported");
}
void AbstractBuilder::declParameterEnd() {
  throw NotSupportedException("declParameterEnd is not supported");
}
// Throwing at the beginning means that the body is not reported at all if the caller lets the
// exception through.
void AbstractBuilder::declFuncBegin(const char*, uint32_t) {
  throw NotSupportedException("declFuncBegin is not supported");
}
void AbstractBuilder::declFuncEnd() { throw NotSupportedException("declFuncEnd is not supported"); }
void AbstractBuilder::procBegin(const char*, uint32_t) {
  throw NotSupportedException("procBegin is not supported");
}
void AbstractBuilder::procEnd() { throw NotSupportedException("procEnd is not supported"); }
// Plain, committed, urgent and initial states have callbacks of their own, so a builder can take
// procState and still refuse procStateCommit.
void AbstractBuilder::procState(const char*, bool) {
  throw NotSupportedException("procState is not supported");
}
void AbstractBuilder::procStateCommit(const char*) {
  throw NotSupportedException("procStateCommit is not supported");
}
void AbstractBuilder::procStateUrgent(const char*) {
  throw NotSupportedException("procStateUrgent is not supported");
}
void AbstractBuilder::procStateInit(const char*) {
  throw NotSupportedException("procStateInit is not supported");
}
// Edge labels are refused apart from the edge: with only procEdgeBegin and procEdgeEnd overridden,
// an edge without labels passes, but one with a guard throws in procGuard.
void AbstractBuilder::procEdgeBegin(const char*, const char*) {
  throw NotSupportedException("procEdgeBegin is not supported");
}
void AbstractBuilder::procEdgeEnd(const char*, const char*) {
  throw NotSupportedException("procEdgeEnd is not supported");
}
void AbstractBuilder::procSelect(const char*) {
  throw NotSupportedException("procSelect is not supported");
}
void AbstractBuilder::procGuard() { throw NotSupportedException("procGuard is not supported"); }
void AbstractBuilder::procSync(int32_t) {
  throw NotSupportedException("procSync is not supported");
}
void AbstractBuilder::procUpdate() { throw NotSupportedException("procUpdate is not supported"); }
void AbstractBuilder::blockBegin() { throw NotSupportedException("blockBegin is not supported"); }
void AbstractBuilder::blockEnd() { throw NotSupportedException("blockEnd is not supported"); }
void AbstractBuilder::emptyStatement() {
  throw NotSupportedException("emptyStatement is not supported");
}
// Each loop form has its own pair, so support for one does not bring in the others.
void AbstractBuilder::forBegin() { throw NotSupportedException("forBegin is not supported"); }
void AbstractBuilder::forEnd() { throw NotSupportedException("forEnd is not supported"); }
void AbstractBuilder::iterationBegin(const char*) {
  throw NotSupportedException("iterationBegin is not supported");
}
void AbstractBuilder::iterationEnd(const char*) {
  throw NotSupportedException("iterationEnd is not supported");
}
void AbstractBuilder::whileBegin() { throw NotSupportedException("whileBegin is not supported"); }
void AbstractBuilder::whileEnd() { throw NotSupportedException("whileEnd is not supported"); }
void AbstractBuilder::doWhileBegin() {
  throw NotSupportedException("doWhileBegin is not supported");
}
void AbstractBuilder::doWhileEnd() { throw NotSupportedException("doWhileEnd is not supported"); }
// ifElse is a callback by itself: a builder with only ifBegin and ifEnd accepts an if until an
// else is reported.
void AbstractBuilder::ifBegin() { throw NotSupportedException("ifBegin is not supported"); }
void AbstractBuilder::ifElse() { throw NotSupportedException("ifElse is not supported"); }
void AbstractBuilder::ifEnd(bool) { throw NotSupportedException("ifEnd is not supported"); }
void AbstractBuilder::breakStatement() {
  throw NotSupportedException("breakStatement is not supported");
}
void AbstractBuilder::continueStatement() {
  throw NotSupportedException("continueStatement is not supported");
}
// This is the opening half that switchEnd closes, although its name lacks the Begin of the other
// pairs.
void AbstractBuilder::switchStatement() {
  throw NotSupportedException("switchStatement is not supported");
}
void AbstractBuilder::switchEnd() { throw NotSupportedException("switchEnd is not supported"); }
void AbstractBuilder::caseBegin() { throw NotSupportedException("caseBegin is not supported"); }
void AbstractBuilder::caseEnd() { throw NotSupportedException("caseEnd is not supported"); }
void AbstractBuilder::defaultBegin() {
  throw NotSupportedException("defaultBegin is not supported");
}
void AbstractBuilder::defaultEnd() { throw NotSupportedException("defaultEnd is not supported"); }
void AbstractBuilder::exprStatement() {
  throw NotSupportedException("exprStatement is not supported");
}
void AbstractBuilder::returnStatement(bool) {
  throw NotSupportedException("returnStatement is not supported");
}
void AbstractBuilder::exprFalse() { throw NotSupportedException("exprFalse is not supported"); }
void AbstractBuilder::exprTrue() { throw NotSupportedException("exprTrue is not supported"); }
void AbstractBuilder::exprId(const char*) {
  throw NotSupportedException("exprId is not supported");
}
void AbstractBuilder::exprNat(int32_t) { throw NotSupportedException("exprNar is not supported"); }
// A call with arguments also goes through exprArg, so overriding the begin and the end is not
// enough for it.
void AbstractBuilder::exprCallBegin(const char*) {
  throw NotSupportedException("exprCallBegin is not supported");
}
void AbstractBuilder::exprCallEnd(uint32_t) {
  throw NotSupportedException("exprCallEnd is not supported");
}
void AbstractBuilder::exprArg(uint32_t) { throw NotSupportedException("exprArg is not supported"); }
void AbstractBuilder::exprArray() { throw NotSupportedException("exprArray is not supported"); }
// The four increment and decrement forms are refused separately, unlike the operators below that
// share a callback.
void AbstractBuilder::exprPostIncrement() {
  throw NotSupportedException("exprPostIncrement is not supported");
}
void AbstractBuilder::exprPreIncrement() {
  throw NotSupportedException("exprPreIncrement is not supported");
}
void AbstractBuilder::exprPostDecrement() {
  throw NotSupportedException("exprPostDecrement is not supported");
}
void AbstractBuilder::exprPreDecrement() {
  throw NotSupportedException("exprPreDecrement is not supported");
}
void AbstractBuilder::exprAssignment(int32_t) {
  throw NotSupportedException("exprAssignment is not supported");
}
// The operator comes as a number, so an override receives all unary operators and must itself
// refuse those it cannot build.
void AbstractBuilder::exprUnary(int32_t) {
  throw NotSupportedException("exprUnary is not supported");
}
void AbstractBuilder::exprBinary(int32_t) {
  throw NotSupportedException("exprBinary is not supported");
}
void AbstractBuilder::exprInlineIf() {
  throw NotSupportedException("exprInlineIf is not supported");
}
void AbstractBuilder::exprComma() { throw NotSupportedException("exprComma is not supported"); }
void AbstractBuilder::exprDot(const char*) {
  throw NotSupportedException("exprDot is not supported");
}
// A builder for ordinary expressions can leave this alone, and deadlock is then refused.
void AbstractBuilder::exprDeadlock() {
  throw NotSupportedException("exprDeadlock is not supported");
}
void AbstractBuilder::instantiationBegin(const char*, const char*) {
  throw NotSupportedException("instantiationBegin is not supported");
}
void AbstractBuilder::instantiationEnd(const char*, const char*, uint32_t) {
  throw NotSupportedException("instantiationEnd is not supported");
}
void AbstractBuilder::process(const char*) {
  throw NotSupportedException("process is not supported");
}
// This and the next two put only the callback's name in the message, so callers should recognise a
// refusal by the exception type and not by its wording.
void AbstractBuilder::property(int32_t, int32_t) { throw NotSupportedException("property"); }
void AbstractBuilder::beforeUpdate() { throw NotSupportedException("beforeUpdate"); }
void AbstractBuilder::afterUpdate() { throw NotSupportedException("afterUpdate"); }
// The three priority callbacks are separate, so a priority list needs all of them overridden.
void AbstractBuilder::firstPriority(const char*) {
  throw NotSupportedException("firstPriority is not supported");
}
void AbstractBuilder::samePriority(const char*) {
  throw NotSupportedException("samePriority is not supported");
}
void AbstractBuilder::higherPriority(const char*) {
  throw NotSupportedException("higherPriority is not supported");
}

}  // namespace Quill

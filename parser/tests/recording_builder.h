// A builder for tests that logs every callback with its arguments, so that a test can
// compare the whole call sequence of a parse with the expected one as text:
// "typeName(0,int,0) declVar(x,0,0) declVarEnd". Type names are "int", "bool", "chan",
// "clock", "void" and every name declared by typedef, as a real builder would answer.
#pragma once

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "parser/ast/error_handler.h"
#include "parser/parser_builder.h"

namespace Quill {

// Each parser callback is forwarded to add(), which appends one text entry to calls, and log()
// joins the entries for comparison. Only two kinds of state influence what happens: typeNames,
// which decides the answers of isType, and position, which add() prints on request. Nothing is
// checked or built, so the log shows the callbacks exactly in the order in which they came. A new
// callback should pass its arguments to add() in the order of its signature, because expected logs
// rely on it.
class RecordingBuilder : public ParserBuilder {
public:
  // One entry per callback, oldest first. It is never cleared here, so a builder used for a second
  // parse goes on appending.
  std::vector<std::string> calls;
  // Grows with each typedef and never shrinks. There are no scopes, so a name declared as a type
  // inside a function or template stays a type until the builder is destroyed.
  std::set<std::string> typeNames{"int", "bool", "chan", "clock", "void"};
  bool logPositions = false;  // append "@line.col-line.col" to each call
  // The range most recently passed to setPosition. It is kept even while logPositions is off, but
  // calls are stamped as they are recorded, so switching the flag on later does not change earlier
  // entries.
  position_t position;

  // Puts a single blank between entries and none at the ends; without any calls the result is the
  // empty string.
  std::string log() const {
    std::string all;
    for (const std::string& call : calls) {
      if (!all.empty()) all += ' ';
      all += call;
    }
    return all;
  }

  // The handler is not kept, as this builder reports no problems of its own. Errors have to be
  // read from the handler that the test owns.
  void setErrorHandler(ErrorHandler*) override {}
  // Not logged as a call, so that logs without positions stay short.
  void setPosition(const position_t& p) override { position = p; }
  // A query and not an event, so it leaves no entry in the log.
  bool isType(const char* name) override { return typeNames.count(name) != 0; }

  void typeName(int32_t prefix, const char* name, int32_t range) override {
    add("typeName", prefix, name, range);
  }
  void typeStruct(int32_t prefix, uint32_t fields) override { add("typeStruct", prefix, fields); }
  void structField(const char* name, uint32_t dim) override { add("structField", name, dim); }
  void structFieldEnd() override { add("structFieldEnd"); }
  void declTypeDef(const char* name, uint32_t dim) override {
    // The name counts as a type from this call on, without waiting for declTypeDefEnd. After
    // "typedef int id_t;" a later isType("id_t") answers true, so id_t can begin a declaration.
    typeNames.insert(name);
    add("declTypeDef", name, dim);
  }
  void declTypeDefEnd() override { add("declTypeDefEnd"); }
  // Flags are printed as 0 or 1, the default of a stream for bool: a plain "int x;" gives
  // declVar(x,0,0), and with an initialiser the last number becomes 1.
  void declVar(const char* name, uint32_t dim, bool init) override {
    add("declVar", name, dim, init);
  }
  void declVarEnd() override { add("declVarEnd"); }
  void declInitialiserList(uint32_t n) override { add("declInitialiserList", n); }
  void declFieldInit(const char* name) override { add("declFieldInit", name); }
  void declProgress(bool guard) override { add("declProgress", guard); }
  void declParameter(const char* name, bool ref, uint32_t dim) override {
    add("declParameter", name, ref, dim);
  }
  void declParameterEnd() override { add("declParameterEnd"); }
  void declFuncBegin(const char* name, uint32_t n) override { add("declFuncBegin", name, n); }
  void declFuncEnd() override { add("declFuncEnd"); }
  void procBegin(const char* name, uint32_t n) override { add("procBegin", name, n); }
  void procEnd() override { add("procEnd"); }
  void procState(const char* name, bool inv) override { add("procState", name, inv); }
  void procStateCommit(const char* name) override { add("procStateCommit", name); }
  void procStateUrgent(const char* name) override { add("procStateUrgent", name); }
  void procStateInit(const char* name) override { add("procStateInit", name); }
  void procEdgeBegin(const char* s, const char* t) override { add("procEdgeBegin", s, t); }
  void procEdgeEnd(const char* s, const char* t) override { add("procEdgeEnd", s, t); }
  void procSelect(const char* name) override { add("procSelect", name); }
  void procGuard() override { add("procGuard"); }
  // Directions, like the operators and property kinds further down, are logged as bare numbers.
  // Expected texts must therefore contain the numeric value of the constant and not its name.
  void procSync(int32_t direction) override { add("procSync", direction); }
  void procUpdate() override { add("procUpdate"); }
  void blockBegin() override { add("blockBegin"); }
  void blockEnd() override { add("blockEnd"); }
  void emptyStatement() override { add("emptyStatement"); }
  void forBegin() override { add("forBegin"); }
  void forEnd() override { add("forEnd"); }
  void iterationBegin(const char* name) override { add("iterationBegin", name); }
  void iterationEnd(const char* name) override { add("iterationEnd", name); }
  void whileBegin() override { add("whileBegin"); }
  void whileEnd() override { add("whileEnd"); }
  void doWhileBegin() override { add("doWhileBegin"); }
  void doWhileEnd() override { add("doWhileEnd"); }
  void ifBegin() override { add("ifBegin"); }
  void ifElse() override { add("ifElse"); }
  void ifEnd(bool hasElse) override { add("ifEnd", hasElse); }
  void breakStatement() override { add("breakStatement"); }
  void continueStatement() override { add("continueStatement"); }
  void switchStatement() override { add("switchStatement"); }
  void switchEnd() override { add("switchEnd"); }
  void caseBegin() override { add("caseBegin"); }
  void caseEnd() override { add("caseEnd"); }
  void defaultBegin() override { add("defaultBegin"); }
  void defaultEnd() override { add("defaultEnd"); }
  void exprStatement() override { add("exprStatement"); }
  void returnStatement(bool value) override { add("returnStatement", value); }
  void exprFalse() override { add("exprFalse"); }
  void exprTrue() override { add("exprTrue"); }
  void exprId(const char* name) override { add("exprId", name); }
  void exprNat(int32_t value) override { add("exprNat", value); }
  void exprCallBegin(const char* name) override { add("exprCallBegin", name); }
  void exprCallEnd(uint32_t n) override { add("exprCallEnd", n); }
  void exprArg(uint32_t n) override { add("exprArg", n); }
  void exprArray() override { add("exprArray"); }
  void exprPostIncrement() override { add("exprPostIncrement"); }
  void exprPreIncrement() override { add("exprPreIncrement"); }
  void exprPostDecrement() override { add("exprPostDecrement"); }
  void exprPreDecrement() override { add("exprPreDecrement"); }
  void exprAssignment(int32_t op) override { add("exprAssignment", op); }
  void exprUnary(int32_t op) override { add("exprUnary", op); }
  void exprBinary(int32_t op) override { add("exprBinary", op); }
  void exprInlineIf() override { add("exprInlineIf"); }
  void exprComma() override { add("exprComma"); }
  void exprDot(const char* name) override { add("exprDot", name); }
  void exprDeadlock() override { add("exprDeadlock"); }
  void instantiationBegin(const char* name, const char* templ) override {
    add("instantiationBegin", name, templ);
  }
  void instantiationEnd(const char* name, const char* templ, uint32_t n) override {
    add("instantiationEnd", name, templ, n);
  }
  void process(const char* name) override { add("process", name); }
  void done() override { add("done"); }
  void quit() override { add("quit"); }
  void property(int32_t kind, int32_t line) override { add("property", kind, line); }
  void beforeUpdate() override { add("beforeUpdate"); }
  void afterUpdate() override { add("afterUpdate"); }
  void firstPriority(const char* name) override { add("firstPriority", name); }
  void samePriority(const char* name) override { add("samePriority", name); }
  void higherPriority(const char* name) override { add("higherPriority", name); }

private:
  // Builds one entry from the name and the arguments, each written with its stream operator. For
  // example, add("declVar", "x", 0u, false) appends "declVar(x,0,0)".
  template <typename... Args> void add(const char* name, const Args&... args) {
    std::ostringstream out;
    out << name;
    // A callback without arguments is logged as its bare name, "blockEnd" and not "blockEnd()".
    if constexpr (sizeof...(Args) > 0) {
      out << '(';
      // Empty for the first argument and a comma afterwards, set by the fold expression once an
      // argument is written, so no comma is left at the end.
      const char* separator = "";
      ((out << separator << args, separator = ","), ...);
      out << ')';
    }
    if (logPositions) {
      out << '@' << position.first_line << '.' << position.first_column << '-' << position.last_line
          << '.' << position.last_column;
    }
    calls.push_back(out.str());
  }
};

// "message@line.col-line.col; ..." for every error of the handler (or every warning).
inline std::string errorList(const ErrorHandler& errors, bool warnings = false) {
  std::ostringstream out;
  // Stays empty until one message has been written, so a handler without messages yields "" and
  // the last message has no trailing "; ".
  const char* separator = "";
  for (const error_t& e : warnings ? errors.getWarnings() : errors.getErrors()) {
    out << separator << e.msg << '@' << e.first_line << '.' << e.first_column << '-' << e.last_line
        << '.' << e.last_column;
    separator = "; ";
  }
  return out.str();
}

}  // namespace Quill

#include "parser/statement_builder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"
#include "parser/ast/system.h"

namespace Quill {
namespace {

// Declares iterators of a fixed type and lets the test open and close one body.
class TestBuilder : public StatementBuilder {
public:
  TestBuilder(TimedAutomataSystem& system, const type_t& iteratorType)
      : StatementBuilder(system), iteratorType(iteratorType) {}

  void beginBody() { openBody(frame_t::createFrame(frame), &body); }
  void endBody() { closeBody(); }
  bool resolves(const char* name) const {
    symbol_t symbol;
    return frame.resolve(name, symbol);
  }
  const frame_t& currentFrame() const { return frame; }

  BlockStatement body{frame_t::createFrame()};

protected:
  symbol_t declareIterator(const char* name) override {
    return frame.addSymbol(name, iteratorType);
  }

private:
  type_t iteratorType;
};

// A statement tree as compact text: "{...}" for blocks, statements separated by blanks.
class ShapePrinter : public StatementVisitor {
public:
  std::string text;

  int32_t visitEmptyStatement(EmptyStatement*) override { return put(";"); }
  int32_t visitExprStatement(ExprStatement* s) override { return put(s->expr.toString() + ";"); }
  int32_t visitForStatement(ForStatement* s) override {
    put("for(" + s->init.toString() + ";" + s->cond.toString() + ";" + s->step.toString() + ") ");
    return s->stat->accept(*this);
  }
  int32_t visitIterationStatement(IterationStatement* s) override {
    put("for(" + s->symbol.getName() + ") ");
    return s->stat ? s->stat->accept(*this) : put("?");
  }
  int32_t visitWhileStatement(WhileStatement* s) override {
    put("while(" + s->cond.toString() + ") ");
    return s->stat->accept(*this);
  }
  int32_t visitDoWhileStatement(DoWhileStatement* s) override {
    put("do ");
    s->stat->accept(*this);
    return put(" while(" + s->cond.toString() + ")");
  }
  int32_t visitBlockStatement(BlockStatement* s) override { return block("", s); }
  int32_t visitSwitchStatement(SwitchStatement* s) override {
    return block("switch(" + s->cond.toString() + ")", s);
  }
  int32_t visitCaseStatement(CaseStatement* s) override {
    return block("case(" + s->cond.toString() + ")", s);
  }
  int32_t visitDefaultStatement(DefaultStatement* s) override { return block("default", s); }
  int32_t visitIfStatement(IfStatement* s) override {
    put("if(" + s->cond.toString() + ") ");
    s->trueCase->accept(*this);
    if (s->falseCase) {
      put(" else ");
      s->falseCase->accept(*this);
    }
    return 0;
  }
  int32_t visitBreakStatement(BreakStatement*) override { return put("break"); }
  int32_t visitContinueStatement(ContinueStatement*) override { return put("continue"); }
  int32_t visitReturnStatement(ReturnStatement* s) override {
    return put(s->value.empty() ? "return" : "return " + s->value.toString());
  }

private:
  int32_t put(const std::string& more) {
    text += more;
    return 0;
  }
  int32_t block(const std::string& head, BlockStatement* s) {
    put(head + "{");
    for (size_t i = 0; i < s->statements.size(); ++i) {
      if (i > 0) put(" ");
      s->statements[i]->accept(*this);
    }
    return put("}");
  }
};

// Runs a script of callbacks in the order the parser makes them (operands before the statement
// that takes them). Words: a number pushes it; "e" expression statement; ";" empty statement;
// "{" and "}" a block; "if", "ifelse", "for", "while", "do" end those statements; "switch",
// "case", "default" open and "/switch", "/case", "/default" close them; "break", "continue",
// "return" (no value) and "return1" (with one); "iter" and "/iter" an iteration over k; "body"
// and "/body" open and close the function body. A TypeException is recorded and the script
// goes on, as the parser does.
std::string run(TestBuilder& b, const std::string& script, std::string* errors = nullptr) {
  using Call = void (*)(TestBuilder&);
  static const std::map<std::string, Call> calls = {
      {"e", [](TestBuilder& b) { b.exprStatement(); }},
      {";", [](TestBuilder& b) { b.emptyStatement(); }},
      {"{", [](TestBuilder& b) { b.blockBegin(); }},
      {"}", [](TestBuilder& b) { b.blockEnd(); }},
      {"if", [](TestBuilder& b) { b.ifEnd(false); }},
      {"ifelse", [](TestBuilder& b) { b.ifEnd(true); }},
      {"for", [](TestBuilder& b) { b.forEnd(); }},
      {"while", [](TestBuilder& b) { b.whileEnd(); }},
      {"do", [](TestBuilder& b) { b.doWhileEnd(); }},
      {"switch", [](TestBuilder& b) { b.switchStatement(); }},
      {"/switch", [](TestBuilder& b) { b.switchEnd(); }},
      {"case", [](TestBuilder& b) { b.caseBegin(); }},
      {"/case", [](TestBuilder& b) { b.caseEnd(); }},
      {"default", [](TestBuilder& b) { b.defaultBegin(); }},
      {"/default", [](TestBuilder& b) { b.defaultEnd(); }},
      {"break", [](TestBuilder& b) { b.breakStatement(); }},
      {"continue", [](TestBuilder& b) { b.continueStatement(); }},
      {"return", [](TestBuilder& b) { b.returnStatement(false); }},
      {"return1", [](TestBuilder& b) { b.returnStatement(true); }},
      {"iter", [](TestBuilder& b) { b.iterationBegin("k"); }},
      {"/iter", [](TestBuilder& b) { b.iterationEnd("k"); }},
      {"body", [](TestBuilder& b) { b.beginBody(); }},
      {"/body", [](TestBuilder& b) { b.endBody(); }},
  };
  std::istringstream words(script);
  std::string w;
  while (words >> w) {
    try {
      if (std::isdigit(static_cast<unsigned char>(w[0]))) {
        b.exprNat(std::stoi(w));
      } else if (const auto call = calls.find(w); call != calls.end()) {
        call->second(b);
      } else {
        ADD_FAILURE() << "unknown word " << w;
      }
    } catch (const TypeException& e) {
      if (errors) *errors += std::string(e.what()) + ";";
    }
  }
  ShapePrinter printer;
  b.body.accept(printer);
  return printer.text;
}

type_t rangedInteger() {
  const position_t nowhere;
  return type_t::createInteger(expression_t::createConstant(nowhere, 0),
                               expression_t::createConstant(nowhere, 3));
}

TEST(StatementBuilder, BuildsEachStatementIntoTheInnermostBlock) {
  struct Case {
    const char* script;
    const char* body;
  };
  const Case cases[] = {
      {"body 1 e 2 return1 return /body", "{1; return 2 return}"},
      {"body { 1 e { ; } } ; /body", "{{1; {;}} ;}"},
      {"body 1 ; if 1 2 e break ifelse /body", "{if(1) ; if(1) 2; else break}"},
      {"body 1 2 3 ; for 1 continue while ; 1 do /body",
       "{for(1;2;3) ; while(1) continue do ; while(1)}"},
      {"body 1 switch 2 case break /case default ; /default /switch /body",
       "{switch(1){case(2){break} default{;}}}"},
      {"body iter { ; } /iter /body", "{for(k) {;}}"},
      // Statements outside a body go nowhere.
      {"; 1 e body break /body ;", "{break}"},
      // Ends without their begins change nothing.
      {"body } /switch /case /default ; /body", "{;}"},
      // A statement without the statement it takes gets an empty one.
      {"body 1 if /body", "{if(1) ;}"},
      // Blocks a syntax error left open are dropped with the body.
      {"body ; { 1 e 2 switch /body", "{;}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TimedAutomataSystem system;
    TestBuilder b(system, rangedInteger());
    EXPECT_EQ(run(b, c.script), c.body);
  }
}

TEST(StatementBuilder, IteratorWithoutRangeIsReportedAndKeptWithItsBody) {
  TimedAutomataSystem system;
  TestBuilder b(system, type_t::INT);
  std::string errors;
  EXPECT_EQ(run(b, "body iter break /iter /body", &errors), "{for(k) break}");
  EXPECT_EQ(errors, "Iterator is limited to integer types with a specified range.;");
}

TEST(StatementBuilder, EveryScopeIsClosedByWhatOpenedIt) {
  TimedAutomataSystem system;
  TestBuilder b(system, rangedInteger());
  const frame_t outside = b.currentFrame();
  run(b, "body iter {");
  EXPECT_TRUE(b.resolves("k"));
  run(b, "} /iter");
  EXPECT_FALSE(b.resolves("k"));
  run(b, "iter { {");  // left open by a syntax error
  run(b, "/body");
  EXPECT_TRUE(b.currentFrame() == outside);
}

}  // namespace
}  // namespace Quill

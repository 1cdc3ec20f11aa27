/*
 * Drives the expression builder by hand, calling its callbacks in the postfix order a parser would
 * use, and inspects the stack they leave behind. The fixture fills a system with a few named
 * symbols and collects error messages. The tests cover well-formed trees with their types, bad
 * names, missing operands and very deep nesting. Common to them is one rule: a finished expression
 * leaves exactly one value on the stack, even after an error.
 */
#include "parser/expression_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"
#include "parser/ast/system.h"

namespace Quill {
namespace {

// Exposes the expression stack.
class TestBuilder : public ExpressionBuilder {
public:
  using ExpressionBuilder::ExpressionBuilder;
  using ExpressionBuilder::fragments;
  using ExpressionBuilder::pop;
};

class ExpressionBuilderTest : public ::testing::Test {
protected:
  // Declares the names the tests use: int i, record r with x and y, array a, function f, and a
  // process T with location idle.
  void SetUp() override {
    frame_t fields = frame_t::createFrame();
    fields.addSymbol("x", type_t::INT);
    fields.addSymbol("y", type_t::BOOL);
    declarations_t* globals = &system.getGlobals();
    system.addVariable(globals, type_t::INT, "i", expression_t());
    system.addVariable(globals, type_t::createRecord(fields), "r", expression_t());
    system.addVariable(globals, type_t::createArray(makeNumber(3), type_t::BOOL), "a",
                       expression_t());
    function_t* f = nullptr;
    system.addFunction(globals, type_t::createFunction(frame_t::createFrame(), type_t::BOOL), "f",
                       f);
    template_t* t = system.addTemplate("T", frame_t::createFrame());
    system.addLocation(t, "idle", expression_t());
    // addProcess takes a symbol, so the template just added is looked up again by its name.
    symbol_t templ;
    system.getGlobals().frame.resolve("T", templ);
    system.addProcess(templ);
    // The builder is constructed with the system alone and must be given its handler before a
    // callback can report an error.
    builder.setErrorHandler(errors.get());
  }
  static expression_t makeNumber(int32_t v) { return expression_t::createConstant({}, v); }

  // Runs one callback, recording a TypeException the way the parser does.
  template <typename Call> void run(Call call) {
    // Only TypeException is turned into a message; anything else escapes and fails the test.
    try {
      call();
    } catch (const TypeException& e) {
      // The text goes through "%s" so that a percent sign in it is not read as a format.
      errors->handleError("%s", e.what());
    }
  }
  std::string messages() const {
    std::string all;
    for (const error_t& e : errors->getErrors()) all += e.msg + ";";
    return all;
  }

  // Must stay above builder, whose initialiser uses it: members are constructed in declaration
  // order.
  TimedAutomataSystem system;
  // Held by pointer so that a test can swap in an empty one. After a swap the builder must get the
  // new address before its next callback.
  std::unique_ptr<ErrorHandler> errors = std::make_unique<ErrorHandler>();
  TestBuilder builder{system};
};

TEST_F(ExpressionBuilderTest, BuildsTypedTrees) {
  struct Case {
    const char* text;  // the expected tree, printed
    const char* type;
    void (*build)(TestBuilder&);
  };
  // Operands are pushed first and an operator takes them off: for "i + 1 * 2" the stack is i, 1,
  // 2, then MULT joins 1 and 2, and PLUS joins i with that product. The builder leaves arithmetic
  // and negation "unknown", as it does the index into the non-array i. Unary plus adds no node, so
  // it prints as plain "i". True and false print as 1 and 0.
  const Case cases[] = {
      {"i + 1 * 2", "unknown",
       [](TestBuilder& b) {
         b.exprId("i"), b.exprNat(1), b.exprNat(2), b.exprBinary(MULT), b.exprBinary(PLUS);
       }},
      {"a[1]", "bool", [](TestBuilder& b) { b.exprId("a"), b.exprNat(1), b.exprArray(); }},
      {"i[1]", "unknown", [](TestBuilder& b) { b.exprId("i"), b.exprNat(1), b.exprArray(); }},
      {"r.y", "bool", [](TestBuilder& b) { b.exprId("r"), b.exprDot("y"); }},
      {"T.idle", "int", [](TestBuilder& b) { b.exprId("T"), b.exprDot("idle"); }},
      {"i = 1", "int",
       [](TestBuilder& b) { b.exprId("i"), b.exprNat(1), b.exprAssignment(ASSIGN); }},
      {"i++", "int", [](TestBuilder& b) { b.exprId("i"), b.exprPostIncrement(); }},
      {"--i", "int", [](TestBuilder& b) { b.exprId("i"), b.exprPreDecrement(); }},
      {"i", "int", [](TestBuilder& b) { b.exprId("i"), b.exprUnary(PLUS); }},
      {"-i", "unknown", [](TestBuilder& b) { b.exprId("i"), b.exprUnary(MINUS); }},
      {"!i", "unknown", [](TestBuilder& b) { b.exprId("i"), b.exprUnary(NOT); }},
      {"i ? a[0] : 0", "bool",
       [](TestBuilder& b) {
         b.exprId("i"), b.exprId("a"), b.exprNat(0), b.exprArray(), b.exprFalse(), b.exprInlineIf();
       }},
      {"1, i", "int", [](TestBuilder& b) { b.exprTrue(), b.exprId("i"), b.exprComma(); }},
      {"f(i, 2)", "bool",
       [](TestBuilder& b) {
         b.exprCallBegin("f"), b.exprId("i"), b.exprArg(0), b.exprNat(2), b.exprArg(1),
             b.exprCallEnd(2);
       }},
      {"deadlock", "constraint", [](TestBuilder& b) { b.exprDeadlock(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case leaves its tree on the stack, so without this the size check would fail from the
    // second case on.
    builder.fragments.clear();
    // Called without run, so a TypeException here fails the test.
    c.build(builder);
    ASSERT_EQ(builder.fragments.size(), 1u);
    EXPECT_EQ(builder.fragments[0].toString(), c.text);
    EXPECT_EQ(builder.fragments[0].getType().toString(), c.type);
  }
  EXPECT_EQ(messages(), "");
}

TEST_F(ExpressionBuilderTest, NameErrorsLeaveOneValueOnTheStack) {
  struct Case {
    const char* message;
    const char* result;
    void (*build)(TestBuilder&);
  };
  // What stays on the stack depends on the error: an unknown name becomes the constant 0, a name
  // of the wrong kind stays as itself, and a failed member access keeps its dot with no member
  // name after it.
  const Case cases[] = {
      {"Unknown identifier: z;", "0", [](TestBuilder& b) { b.exprId("z"); }},
      {"Identifier of this type cannot be referenced in an expression;", "f",
       [](TestBuilder& b) { b.exprId("f"); }},
      {"Identifier of this type cannot be referenced in an expression;", "int",
       [](TestBuilder& b) { b.exprId("int"); }},
      {"r has no member named z;", "r.", [](TestBuilder& b) { b.exprId("r"), b.exprDot("z"); }},
      {"This is not a structure;", "i.", [](TestBuilder& b) { b.exprId("i"), b.exprDot("x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    builder.fragments.clear();
    // A new handler for each case, so that messages() holds this case's error alone.
    errors = std::make_unique<ErrorHandler>();
    builder.setErrorHandler(errors.get());
    run([&] { c.build(builder); });
    EXPECT_EQ(messages(), c.message);
    ASSERT_EQ(builder.fragments.size(), 1u);
    EXPECT_EQ(builder.fragments[0].toString(), c.result);
  }
}

TEST_F(ExpressionBuilderTest, CallOfUnknownFunctionKeepsThePlaceholder) {
  // Only this step is guarded. The later callbacks still run, as they would in a parser that goes
  // on after the error.
  run([&] { builder.exprCallBegin("g"); });
  builder.exprNat(1);
  builder.exprArg(0);
  builder.exprCallEnd(1);
  EXPECT_EQ(messages(), "Unknown identifier: g;");
  ASSERT_EQ(builder.fragments.size(), 1u);
  EXPECT_EQ(builder.fragments[0].getKind(), IDENTIFIER);
}

// Starts from an empty stack, so every callback asks for more operands than there are; exprCallEnd
// even claims three arguments.
TEST_F(ExpressionBuilderTest, ShortStackDoesNotCrash) {
  builder.exprBinary(PLUS);
  builder.exprInlineIf();
  builder.exprCallEnd(3);
  builder.exprArray();
  builder.exprDot("x");
  // Each callback consumed what there was and left its one result.
  EXPECT_EQ(builder.fragments.size(), 1u);
  EXPECT_EQ(builder.pop().getKind(), DOT);
}

// Each round adds one level to a left-leaning chain, far past the limit. A refused round must
// still use up its operand, or the stack would grow by one each time, and the message must not
// repeat.
TEST_F(ExpressionBuilderTest, DeepChainIsRefusedOnceAndStaysBalanced) {
  builder.exprId("i");
  for (int n = 0; n < 100000; ++n) {
    run([&] {
      builder.exprId("i");
      builder.exprBinary(PLUS);
    });
  }
  EXPECT_EQ(messages(), "Expression nested too deeply (more than 10000 levels);");
  ASSERT_EQ(builder.fragments.size(), 1u);
  const expression_t chain = builder.fragments[0];
  EXPECT_EQ(chain.getDepth(), ExpressionBuilder::MAX_EXPRESSION_DEPTH);
  // Printing walks the whole chain, which shows that a tree at the limit can still be processed.
  EXPECT_FALSE(chain.toString().empty());
}

}  // namespace
}  // namespace Quill

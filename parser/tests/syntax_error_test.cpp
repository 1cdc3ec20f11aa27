/*
 * Feeds broken, deeply nested, random and very long text to the model and property parsers and
 * checks the reported errors, the calls made on the builder and the return value. The parser
 * drives a builder through callbacks and puts what goes wrong into an ErrorHandler.
 * RecordingBuilder turns the callbacks into a log that is compared as text, while
 * ExpressionBuilder and small local subclasses stand in where real expressions or a throwing
 * callback are needed. Logs and errors pile up in their objects, so a parse whose output is
 * compared as a whole starts with new ones.
 */
#include "parser/parser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <random>
#include <string>

#include "parser/abstract_builder.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"
#include "parser/ast/system.h"
#include "parser/expression_builder.h"
#include "parser/tests/recording_builder.h"

namespace Quill {
namespace {

// Each error alternative of the grammar, with the syntax error that starts the recovery,
// the placeholder calls it makes and whether the parse could finish.
TEST(SyntaxErrors, MessagesPositionsAndRecovery) {
  // One row is one parse: the first three fields are its input and the last three what must come
  // out.
  struct Case {
    // Grammar part the parse starts from. S_PROPERTY is the exception: it picks the property
    // parser in the loop below instead of being passed on.
    int32_t part;
    // Chooses between the two syntaxes of the model parser, which can recover differently from the
    // same mistake: "guard ;" in an edge finishes with 0 in the new syntax, but gives -1 and loses
    // procEdgeEnd in the old one. It has no effect on S_PROPERTY rows.
    bool newSyntax;
    const char* text;
    // Messages in the order they were reported, joined by "; ", each followed by @ and its span as
    // line.column. Columns count from 1 and the end is exclusive, so the three letters of "foo"
    // are 1.1-1.4, and an error at the end of the text has an empty span such as 1.4-1.4.
    const char* errors;
    // The builder calls in order, separated by blanks. A call missing here matters as much as one
    // present: it shows which constructs the recovery gave up.
    const char* calls;
    // Here -1 means that the parse could not finish, while 0 goes with many rows that do report
    // errors. The S_PARAMETERS row expects 1, with one parameter declared.
    int32_t result;
  };
  // For example, "A = P(1;" has its ';' at column 8, where ')' or ',' was due. The syntax error
  // and the "')' expected" of the recovery both carry 1.8-1.9, the argument read before it is
  // still logged, and the result is 0. One row has no syntax error at all: new-syntax "process P
  // {" is accepted by the grammar and then reported as "'(' expected" over the whole head,
  // 1.1-1.12.
  const Case cases[] = {
      {S_SYSTEM, true, "foo",
       "syntax error, unexpected T_ID, expecting T_CHAN_PRIORITY or T_PROC_PRIORITY or "
       "T_SYSTEM@1.1-1.4; 'system' expected@1.1-1.4",
       "", -1},
      {S_INST, true, "A = P(+);",
       "syntax error, unexpected ')'@1.8-1.9; argument expression list expected@1.8-1.9",
       "instantiationBegin(A,P)", 0},
      {S_INST, true, "A = P(1;",
       "syntax error, unexpected ';', expecting ')' or ','@1.8-1.9; ')' expected@1.8-1.9",
       "instantiationBegin(A,P) exprNat(1) exprArg(0)", 0},
      {S_INST, true, "A = P 1;",
       "syntax error, unexpected T_NAT, expecting '('@1.7-1.8; '(' expected@1.7-1.8", "", 0},
      {S_INST, true, "A P();",
       "syntax error, unexpected T_ID, expecting T_ASSIGNMENT@1.3-1.4; '=' expected@1.3-1.4", "",
       0},
      {S_SYSTEM, true, "system A B;",
       "syntax error, unexpected T_ID, expecting ';' or ','@1.10-1.11; ';' expected@1.10-1.11",
       "process(A)", 0},
      {S_SYSTEM, true, "system ;",
       "syntax error, unexpected ';', expecting T_ID@1.8-1.9; process identifiers expected@1.8-1.9",
       "", 0},
      {S_SYSTEM, true, "system A, ;",
       "syntax error, unexpected ';', expecting T_ID@1.11-1.12; one more process identifier "
       "expected@1.11-1.12",
       "process(A)", 0},
      {S_DECLARATION, true, "void f(int) {}",
       "syntax error, unexpected ')', expecting T_ID or '&'@1.11-1.12; parameter identifier "
       "expected@1.11-1.12",
       "typeName(0,void,0) typeName(0,int,0) declFuncBegin(f,1) declFuncEnd", 0},
      {S_DECLARATION, true, "int a[];",
       "syntax error, unexpected ']'@1.7-1.8; constant expression expected@1.7-1.8",
       "typeName(0,int,0) exprNat(1) declVar(a,1,0) declVarEnd", 0},
      {S_DECLARATION, true, "typedef int T, ;",
       "syntax error, unexpected ';', expecting T_ID or T_TYPENAME@1.16-1.17; one more type "
       "identifier expected@1.16-1.17",
       "typeName(0,int,0) declTypeDef(T,0) declTypeDefEnd", 0},
      {S_DECLARATION, true, "typedef ;", "syntax error, unexpected ';'@1.9-1.10", "declTypeDefEnd",
       0},
      {S_DECLARATION, true, "struct { } s;",
       "syntax error, unexpected '}'@1.10-1.11; member declarations expected@1.10-1.11",
       "typeStruct(0,0) declVar(s,0,0) declVarEnd", 0},
      {S_DECLARATION, true, "struct { int a; 5 } s;",
       "syntax error, unexpected T_NAT@1.17-1.18; member declarations expected@1.17-1.18; member "
       "declarations expected@1.17-1.18",
       "typeName(0,int,0) structField(a,0) structFieldEnd typeStruct(0,1) declVar(s,0,0) "
       "declVarEnd",
       0},
      {S_DECLARATION, true, "struct { int a; 5; } s;",
       "syntax error, unexpected T_NAT@1.17-1.18; member declarations expected@1.17-1.18; member "
       "type identifier expected@1.17-1.18",
       "typeName(0,int,0) structField(a,0) structFieldEnd typeStruct(0,1) declVar(s,0,0) "
       "declVarEnd",
       0},
      {S_DECLARATION, true, "struct { int a b; } s;",
       "syntax error, unexpected T_ID, expecting ';' or ','@1.16-1.17; ';' expected@1.16-1.17",
       "typeName(0,int,0) structField(a,0) structFieldEnd typeStruct(0,1) declVar(s,0,0) "
       "declVarEnd",
       0},
      {S_DECLARATION, true, "struct { int ; } s;",
       "syntax error, unexpected ';', expecting T_ID or T_TYPENAME@1.14-1.15; member identifier "
       "expected@1.14-1.15",
       "typeName(0,int,0) typeStruct(0,0) declVar(s,0,0) declVarEnd", 0},
      {S_DECLARATION, true, "process P { state a; init a; }", "'(' expected@1.1-1.12",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, true, "process P() { state a b; init a; }",
       "syntax error, unexpected T_ID, expecting ';' or ','@1.23-1.24; ';' expected@1.23-1.24",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, true, "process P() { state ; init a; }",
       "syntax error, unexpected ';', expecting T_ID@1.21-1.22; state declaration "
       "expected@1.21-1.22",
       "procBegin(P,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, true, "process P() { state a, ; init a; }",
       "syntax error, unexpected ';', expecting T_ID@1.24-1.25; one more state declaration "
       "expected@1.24-1.25",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, true, "process P() { state a { ; }; init a; }",
       "syntax error, unexpected ';'@1.25-1.26; invariant expression expected@1.25-1.26",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a {} b; }",
       "syntax error, unexpected T_ID, expecting ';' or ','@1.48-1.49; ';' expected@1.48-1.49",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a { guard x y; }; }",
       "syntax error, unexpected T_ID@1.55-1.56; ';' expected@1.55-1.56",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) exprId(x) procGuard "
       "procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a { guard ; }; }",
       "syntax error, unexpected ';'@1.53-1.54; guard expression expected@1.53-1.54",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a { sync c! x; }; }",
       "syntax error, unexpected T_ID, expecting ';'@1.55-1.56; ';' expected@1.55-1.56; ';' "
       "expected@1.55-1.56",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) exprId(c) procSync(1) "
       "procEnd",
       -1},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a { sync c! }; }",
       "syntax error, unexpected '}', expecting ';'@1.55-1.56; ';' expected@1.55-1.56",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) exprId(c) procSync(1) "
       "procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a { sync ; }; }",
       "syntax error, unexpected ';'@1.52-1.53; synchronization expression expected@1.52-1.53",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a { sync c x!; }; }",
       "syntax error, unexpected T_ID@1.54-1.55; '!' or '?' expected@1.54-1.55; ';' "
       "expected@1.54-1.55; ';' expected@1.54-1.55",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) exprId(c) procSync(0) "
       "procEnd",
       -1},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a { sync c x?; }; }",
       "syntax error, unexpected T_ID@1.54-1.55; '!' or '?' expected@1.54-1.55; ';' "
       "expected@1.54-1.55; ';' expected@1.54-1.55",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) exprId(c) procSync(0) "
       "procEnd",
       -1},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a { sync c; }; }",
       "syntax error, unexpected ';'@1.53-1.54; '!' or '?' expected@1.53-1.54",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) exprId(c) procSync(0) "
       "procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, true, "process P() { state a; init a; trans a -> a { assign ; }; }",
       "syntax error, unexpected ';'@1.54-1.55; assignment expression expected@1.54-1.55",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, true, "process P() { state a; commit a b; init a; }",
       "syntax error, unexpected T_ID, expecting ';' or ','@1.33-1.34; ';' expected@1.33-1.34",
       "procBegin(P,0) procState(a,0) procStateCommit(a)", -1},
      {S_DECLARATION, true, "process P() { state a; commit ; init a; }",
       "syntax error, unexpected ';', expecting T_ID@1.31-1.32; state identifier "
       "expected@1.31-1.32",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, true, "process P() { state a; commit a, ; init a; }",
       "syntax error, unexpected ';', expecting T_ID@1.34-1.35; one more state identifier "
       "expected@1.34-1.35",
       "procBegin(P,0) procState(a,0) procStateCommit(a) procStateInit(a) procEnd", 0},
      {S_DECLARATION, true, "process P() { state a; urgent a init a; }",
       "syntax error, unexpected T_INIT, expecting ';' or ','@1.33-1.37; ';' expected@1.33-1.37",
       "procBegin(P,0) procState(a,0) procStateUrgent(a) procStateInit(a) procEnd", 0},
      {S_DECLARATION, true, "process P() { state a; init ; }",
       "syntax error, unexpected ';', expecting T_ID@1.29-1.30",
       "procBegin(P,0) procState(a,0) procEnd", 0},
      {S_DECLARATION, true, "void f() { if (a) ; else }",
       "syntax error, unexpected '}'@1.26-1.27; ';' expected@1.26-1.27",
       "typeName(0,void,0) declFuncBegin(f,0) ifBegin exprId(a) emptyStatement ifElse ifEnd(1) "
       "declFuncEnd",
       0},
      {S_DECLARATION, true, "void f() { x = ; y = 1; }", "syntax error, unexpected ';'@1.16-1.17",
       "typeName(0,void,0) declFuncBegin(f,0) exprId(x) exprId(y) exprNat(1) exprAssignment(40) "
       "exprStatement declFuncEnd",
       0},
      {S_DECLARATION, true, "int x = ;", "syntax error, unexpected ';'@1.9-1.10",
       "typeName(0,int,0)", 0},
      {S_DECLARATION, true, "int x; 5; int y;", "syntax error, unexpected T_NAT@1.8-1.9",
       "typeName(0,int,0) declVar(x,0,0) declVarEnd typeName(0,int,0) declVar(y,0,0) declVarEnd",
       0},
      {S_EXPRESSION, true, "f(;)",
       "syntax error, unexpected ';'@1.3-1.4; argument expression list expected@1.3-1.4",
       "exprCallBegin(f) exprCallEnd(0)", 0},
      {S_EXPRESSION, true, "a[;]",
       "syntax error, unexpected ';'@1.3-1.4; expression expected@1.3-1.4", "exprId(a) exprFalse",
       0},
      {S_EXPRESSION, true, "(;)",
       "syntax error, unexpected ';'@1.2-1.3; expression expected@1.2-1.3", "exprFalse", 0},
      {S_EXPRESSION, true, "a +", "syntax error, unexpected $end@1.4-1.4", "exprId(a)", -1},
      {S_EXPRESSION, true, "a b", "syntax error, unexpected T_ID, expecting $end@1.3-1.4",
       "exprId(a)", -1},
      {S_DECLARATION, false, "process P() x { state a; init a; }",
       "syntax error, unexpected T_ID, expecting '{'@1.13-1.14; '{' expected@1.13-1.14",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, false, "process P x { state a; init a; }",
       "syntax error, unexpected T_ID, expecting '(' or '{'@1.11-1.12; '(' or '{' "
       "expected@1.11-1.12",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, false, "process { state a; init a; }",
       "syntax error, unexpected '{', expecting T_ID or T_TYPENAME@1.9-1.10; process identifiers "
       "expected@1.9-1.10",
       "procBegin(_,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, false, "process P(;) { state a; init a; }",
       "syntax error, unexpected ';'@1.11-1.12; parameters expected@1.11-1.12",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_PARAMETERS, false, "int a;",
       "syntax error, unexpected $end@1.7-1.7; one more parameter declaration expected@1.7-1.7",
       "typeName(0,int,0) declParameter(a,1,0) declParameterEnd", 1},
      {S_DECLARATION, false, "process P { state a, ; init a; }",
       "syntax error, unexpected ';', expecting T_ID@1.22-1.23; location declaration "
       "expected@1.22-1.23",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_INVARIANT, false, ";",
       "syntax error, unexpected ';'@1.1-1.2; invariant expression expected@1.1-1.2", "exprTrue",
       -1},
      {S_INVARIANT, false, "x < 1 y, x > 2",
       "syntax error, unexpected T_ID@1.7-1.8; invariant expression expected@1.7-1.8",
       "exprId(x) exprNat(1) exprBinary(20)", -1},
      {S_DECLARATION, false, "process P { state a; init a; trans a -> a {} b; }",
       "syntax error, unexpected T_ID, expecting ';' or ','@1.46-1.47; ';' expected@1.46-1.47",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) procEdgeEnd(a,a)", -1},
      {S_DECLARATION, false, "process P { state a; init a; trans a -> a {} }",
       "syntax error, unexpected '}', expecting ';' or ','@1.46-1.47; ';' expected@1.46-1.47",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, false, "process P { state a; init a; trans ; }",
       "syntax error, unexpected ';', expecting T_ID@1.36-1.37; edge declaration "
       "expected@1.36-1.37",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEnd", 0},
      {S_DECLARATION, false, "process P { state a; init a; x }",
       "syntax error, unexpected T_ID, expecting T_TRANS or '}'@1.30-1.31; 'trans' "
       "expected@1.30-1.31",
       "procBegin(P,0) procState(a,0) procStateInit(a)", -1},
      {S_DECLARATION, false, "process P { state a; init a; trans a -> a {}, ; }",
       "syntax error, unexpected ';', expecting T_ARROW or T_ID@1.47-1.48; alternative edge "
       "expected@1.47-1.48",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, false, "process P { state a; init a; trans a -> a { guard x y; }; }",
       "syntax error, unexpected T_ID, expecting ';' or ','@1.53-1.54; ';' expected@1.53-1.54; "
       "edge declaration expected@1.53-1.54",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) exprId(x) procGuard "
       "procEnd",
       -1},
      {S_DECLARATION, false, "process P { state a; init a; trans a -> a { guard x }; }",
       "syntax error, unexpected '}', expecting ';' or ','@1.53-1.54; ';' expected@1.53-1.54",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) exprId(x) procGuard "
       "procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, false, "process P { state a; init a; trans a -> a { guard ; }; }",
       "syntax error, unexpected ';'@1.51-1.52; guard expression expected@1.51-1.52; edge "
       "declaration expected@1.51-1.52",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) procEnd", -1},
      {S_DECLARATION, false, "process P { state a; init a; trans a -> a { guard x, ; }; }",
       "syntax error, unexpected ';'@1.54-1.55; one more guard expression expected@1.54-1.55",
       "procBegin(P,0) procState(a,0) procStateInit(a) procEdgeBegin(a,a) exprId(x) procGuard "
       "procEdgeEnd(a,a) procEnd",
       0},
      {S_DECLARATION, false, "const ;", "syntax error, unexpected ';', expecting T_ID@1.7-1.8", "",
       0},

      {S_PROPERTY, true, "E<> a b\nA[] c", "syntax error, unexpected T_ID, expecting $end@1.7-1.8",
       "exprId(a) property(60,1)", -1},
      {S_PROPERTY, true, "E<>", "syntax error, unexpected $end@1.4-1.4", "", -1},
  };
  // The checks are EXPECTs, so a failing row shows all its differences and the rows after it still
  // run.
  for (const Case& c : cases) {
    // The checks below sit on the same lines for all rows, so the trace is what tells which text
    // failed.
    SCOPED_TRACE(c.text);
    RecordingBuilder builder;
    ErrorHandler errors;
    // The property parser takes neither a syntax flag nor a part, hence the separate call.
    const int32_t result = c.part == S_PROPERTY
                               ? parsePropertyText(c.text, &builder, &errors)
                               : parseModelText(c.text, &builder, &errors, c.newSyntax, c.part);
    EXPECT_EQ(errorList(errors), c.errors);
    EXPECT_EQ(builder.log(), c.calls);
    EXPECT_EQ(result, c.result);
  }
}

// Nesting that the parser must hold open until the innermost operand arrives fills its stack. That
// has to end as an ordinary reported error with -1. Chains that can be reduced link by link are
// the subject of the next test.
TEST(SyntaxErrors, DeepNestingOverflowsTheParserStack) {
  // None of the 300 opening parentheses can be completed before the "a" in the middle has been
  // read.
  const std::string parentheses = std::string(300, '(') + "a" + std::string(300, ')');
  std::string prefixes;
  // The blank keeps neighbouring minus signs apart, so that two of them cannot be read as a single
  // "--".
  for (int i = 0; i < 300; ++i) prefixes += "- ";
  prefixes += "a";
  // Assignment groups to the right, so the first "a =" stays pending until the final "1" is read,
  // with 299 more stacked on top of it.
  const std::string assignments = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "a = ";
    return text + "1";
  }();
  for (const std::string& text : {parentheses, prefixes, assignments}) {
    // The texts run to 601 and 1201 characters; the first ten are enough to tell the three apart.
    SCOPED_TRACE(text.substr(0, 10));
    RecordingBuilder builder;
    ErrorHandler errors;
    EXPECT_EQ(parseModelText(text.c_str(), &builder, &errors, true, S_EXPRESSION), -1);
    // This has to be an ASSERT, because back() on an empty list is undefined.
    ASSERT_TRUE(errors.hasErrors());
    // The overflow ends the parse, so its message is looked for in last place.
    EXPECT_EQ(errors.getErrors().back().msg, "parser stack overflow");
  }
}

// Sums and subscripts group to the left, so the parser can reduce them link by link and its stack
// stays small. The expression tree still gains a level with each link, and it is this depth that
// meets a limit of its own. The parse carries on past the limit and returns 0.
TEST(SyntaxErrors, LongChainsEndInOneClearError) {
  // Two separate chains go over the limit, 100000 additions for b and 20000 subscripts for c. This
  // shows that the second one adds no further message and is cut off like the first.
  std::string sum = "int a; int b = a";
  for (int i = 0; i < 100000; ++i) sum += "+a";
  sum += "; int c = a";
  for (int i = 0; i < 20000; ++i) sum += "[0]";
  sum += ";";
  TimedAutomataSystem system;
  // The local builder declares nothing when it meets "int a;", so the name must be in the globals
  // before the parse for the uses of "a" to resolve.
  system.addVariable(&system.getGlobals(), type_t::INT, "a", expression_t());
  // The expression half of a system builder; declarations are logged by name only.
  struct Builder : ExpressionBuilder {
    using ExpressionBuilder::ExpressionBuilder;
    void typeName(int32_t, const char*, int32_t) override {}
    // The parser has left the initializer on the builder's expression stack by the time it makes
    // this call. It is popped only when there is one: "int a;" comes with init false and has
    // pushed nothing.
    void declVar(const char*, uint32_t, bool init) override {
      if (init) depths.push_back(pop().getDepth());
    }
    void declVarEnd() override {}
    // Depth of each initializer in declaration order: b first, then c.
    std::vector<uint32_t> depths;
  } builder(system);
  ErrorHandler errors;
  EXPECT_EQ(parseModelText(sum.c_str(), &builder, &errors, true, S_DECLARATION), 0);
  // Stops the test if the count is wrong, since the next line indexes the first error.
  ASSERT_EQ(errors.getErrors().size(), 1u);
  EXPECT_EQ(errors.getErrors()[0].msg, "Expression nested too deeply (more than 10000 levels)");
  // With a level per link the trees would have passed 100000 and 20000 levels. Both are held at
  // exactly 10000, the deepest the message allows.
  EXPECT_EQ(builder.depths, (std::vector<uint32_t>{10000, 10000}));
}

// A parse of any text ends normally, and what it reports can be shown to a user: a failed parse
// says why, and every error has a message and a span inside the text.
void expectSoundReport(const std::string& text, int32_t result, const ErrorHandler& errors) {
  // The rule runs one way: a result other than -1 may come with errors too, because recovery lets
  // a parse finish.
  if (result == -1) {
    EXPECT_TRUE(errors.hasErrors());
  }
  // Counts '\n' and '\r' separately, which gives an upper bound whichever of them ends a line.
  // "a\r\nb" yields 3, although an editor would show two lines.
  const auto lines = static_cast<int32_t>(1 + std::count(text.begin(), text.end(), '\n') +
                                          std::count(text.begin(), text.end(), '\r'));
  for (const error_t& error : errors.getErrors()) {
    EXPECT_FALSE(error.msg.empty());
    EXPECT_GE(error.first_line, 1) << error.msg;
    // Equal lines are fine, as most errors lie within one line; a span that ran backwards could
    // not be shown.
    EXPECT_LE(error.first_line, error.last_line) << error.msg;
    EXPECT_LE(error.last_line, lines) << error.msg;
  }
}

// Each text goes through the model parser once per grammar part and then through the property
// parser. No particular message is expected, only that the parse returns and its report passes
// expectSoundReport.
TEST(SyntaxErrors, RandomTextGetsASoundReport) {
  // The seed is fixed and the standard defines the output of mt19937, so a text that fails comes
  // back on the next run. Changing the seed, the alphabet or the order of the draws changes all
  // the texts that follow.
  std::mt19937 random(20261213);
  const char alphabet[] = "abc01 ;,.:{}[]()?'&!=<>+-*/%|^\n\r\t\\/#$AE_";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    // Lengths run from 0 to 199, so the empty text is a possible input.
    const size_t length = random() % 200;
    // sizeof counts the terminating null of the literal. Without the -1 a null could land in the
    // text and cut it short at c_str().
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % (sizeof(alphabet) - 1)];
    SCOPED_TRACE(text);
    // Walks the part constants as consecutive integers, so a part numbered outside these two ends
    // is not exercised here.
    for (int32_t part = S_XTA; part <= S_EXPRESSION; ++part) {
      RecordingBuilder builder;
      // A new handler for each parse is essential: errors left from an earlier part would satisfy
      // the check that a failed parse reports something.
      ErrorHandler errors;
      // Odd rounds use the new syntax and even rounds the old one, which gives 100 texts to each.
      expectSoundReport(
          text, parseModelText(text.c_str(), &builder, &errors, (round & 1) != 0, part), errors);
    }
    RecordingBuilder builder;
    ErrorHandler errors;
    expectSoundReport(text, parsePropertyText(text.c_str(), &builder, &errors), errors);
  }
}

TEST(SyntaxErrors, BuilderExceptions) {
  // A TypeException is reported at the construct and the parse goes on.
  TimedAutomataSystem system;
  // The system has no declarations of the test's own, so "zz" cannot be resolved and the builder
  // throws from inside the parse.
  ExpressionBuilder expressions(system);
  ErrorHandler errors;
  // The result is 0 although an error was recorded: the exception was turned into a report and the
  // parse reached the end of the text.
  EXPECT_EQ(parseModelText("1 + zz", &expressions, &errors, true, S_EXPRESSION), 0);
  EXPECT_EQ(errorList(errors), "Unknown identifier: zz@1.5-1.7");

  // Messages are taken verbatim, never as a format.
  struct Throwing : RecordingBuilder {
    // The constructor takes a format, so the text is handed over as the argument of "%s" and
    // arrives unchanged. If the parser used the finished message as a format again, %n and %s
    // would look for arguments that do not exist.
    void exprId(const char*) override { throw TypeException("%s", "Duplicate definition of %n%s"); }
  } throwing;
  // A handler of its own keeps the "zz" error out of the list compared below.
  ErrorHandler verbatim;
  parseModelText("x", &throwing, &verbatim, true, S_EXPRESSION);
  EXPECT_EQ(errorList(verbatim), "Duplicate definition of %n%s@1.1-1.2");

  // Any other exception ends the parse and reaches the caller.
  AbstractBuilder refusing;
  ErrorHandler ignored;
  // The number makes the parser call exprNat, which the plain AbstractBuilder answers with
  // NotSupportedException. Unlike a TypeException it is not turned into a report.
  EXPECT_THROW(parseModelText("1", &refusing, &ignored, true, S_EXPRESSION), NotSupportedException);
}

TEST(SyntaxErrors, ConstructPositions) {
  struct Case {
    const char* text;
    // The log as in the first test, with the span that was current at the call added to each
    // entry.
    const char* calls;
  };
  const Case cases[] = {
      // An empty prefix does not widen the type to the left.
      {"  int x = 1;", "typeName(0,int,0)@1.3-1.6 exprNat(1)@1.11-1.12 declVar(x,0,1)@1.7-1.12 "
                       "declVarEnd@1.3-1.13"},
      {"const int[1,2]\n y;",
       "exprNat(1)@1.11-1.12 exprNat(2)@1.13-1.14 typeName(1,int,2)@1.1-1.15 "
       "declVar(y,0,0)@2.2-2.3 declVarEnd@1.1-2.4"},
      {"int f() { return (1); }",
       "typeName(0,int,0)@1.1-1.4 declFuncBegin(f,0)@1.1-1.10 exprNat(1)@1.19-1.20 "
       "returnStatement(1)@1.11-1.22 declFuncEnd@1.1-1.24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingBuilder builder;
    // Must be set before the parse, since entries are written as the calls arrive. The other tests
    // leave it off and compare plain calls.
    builder.logPositions = true;
    ErrorHandler errors;
    parseModelText(c.text, &builder, &errors, true, S_DECLARATION);
    EXPECT_EQ(builder.log(), c.calls);
  }
}

TEST(SyntaxErrors, FilesAreReadWhole) {
  std::string text;
  // The lines add up to 20890 characters, and the "system P;" after them can be reached only by
  // reading to the very end.
  for (int i = 0; i < 2000; ++i) text += "int v" + std::to_string(i) + ";\n";
  text += "system P;";
  // Guards the test itself: the text now has 20899 characters, and if someone shortened the loop
  // too far, this would fail rather than let a small file pass.
  ASSERT_GT(text.size(), 16384u);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  // Writing leaves the position at the end of the file, so without this the parser would find
  // nothing to read. C also requires a reposition between writing to a stream and reading from it.
  std::rewind(file);
  RecordingBuilder builder;
  ErrorHandler errors;
  EXPECT_EQ(parseModelFile(file, &builder, &errors, true), 0);
  // The test closes the file after the parse, so parseModelFile must leave the stream open.
  // Closing also removes the temporary file.
  std::fclose(file);
  EXPECT_EQ(errorList(errors), "");
  EXPECT_EQ(builder.calls.back(), "done");
  // The entry before the final "done" comes from the last line of the text, which proves that the
  // tail was read and not just the beginning.
  EXPECT_EQ(builder.calls[builder.calls.size() - 2], "process(P)");

  std::FILE* properties = std::tmpfile();
  ASSERT_NE(properties, nullptr);
  std::fputs("E<> a\nA[] b\n", properties);
  std::rewind(properties);
  RecordingBuilder propertyBuilder;
  // The handler from the model parse is reused; it was found empty above, and its content is not
  // compared again.
  EXPECT_EQ(parsePropertyFile(properties, &propertyBuilder, &errors), 0);
  std::fclose(properties);
  // The second number follows the line of the property, 1 for the first and 2 for the second, so
  // lines are counted across the whole file.
  EXPECT_EQ(propertyBuilder.log(), "exprId(a) property(60,1) exprId(b) property(63,2)");
}

}  // namespace
}  // namespace Quill

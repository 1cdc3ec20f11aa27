/*
 * Checks which builder callbacks the grammar issues, in which order and with which arguments. Each
 * test feeds a piece of text to the parser together with a recording builder, then compares the
 * log of calls with an expected string. Expressions are reported in postfix order, so the place of
 * an operator in the log shows how tightly it binds. The start part and the syntax flag choose
 * which rules apply; properties have an entry point of their own. Nearly all texts are valid, so
 * the error list must be empty.
 */
#include "parser/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parser/ast/error_handler.h"
#include "parser/tests/recording_builder.h"

namespace Quill {
namespace {

// All that one parse produced, copied out so that it outlives the builder and the error handler.
struct Parsed {
  // What the parse function returned: 0 in most cases, but the number of parameters when a
  // parameter list was parsed.
  int32_t result;
  // The callbacks in the order they came, separated by blanks, each with its arguments in
  // parentheses if it has some.
  std::string calls;
  std::string errors;
};

// The part says which rule the text must match, so a fragment such as a lone guard can be parsed
// without a model around it.
Parsed parseModel(const char* text, int32_t part, bool newSyntax = true) {
  // A new builder for each text, so that type names declared by one case are unknown to the next.
  RecordingBuilder builder;
  ErrorHandler errors;
  const int32_t result = parseModelText(text, &builder, &errors, newSyntax, part);
  return {result, builder.log(), errorList(errors)};
}

// Properties take neither a part nor a syntax flag.
Parsed parseProperties(const char* text) {
  RecordingBuilder builder;
  ErrorHandler errors;
  const int32_t result = parsePropertyText(text, &builder, &errors);
  return {result, builder.log(), errorList(errors)};
}

// One text and the complete log expected for it; a missing, extra or reordered call makes the
// strings differ.
struct Case {
  const char* text;
  const char* calls;
};

// Serves the tables whose texts must all parse with result 0. Parameter lists return a count and
// so need a loop of their own.
void expectCalls(int32_t part, bool newSyntax, const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->text);
    const Parsed parsed = parseModel(c->text, part, newSyntax);
    // Compared before the log, so that a syntax error shows its message first.
    EXPECT_EQ(parsed.errors, "");
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.calls, c->calls);
  }
}

// To read a log, replay it as a stack: "1 + 2 * 3" pushes 1, 2 and 3, then exprBinary(2)
// multiplies the upper two and exprBinary(0) adds. In "a - b - c" the first subtraction comes
// before c is pushed, so it groups to the left, while "a = b = c" has both assignments at the end
// and groups to the right.
TEST(Grammar, ExpressionPrecedence) {
  // The word and sign forms bind differently: "not a == b" negates the comparison, since
  // exprUnary(30) comes after exprBinary(22), but "!a && b" negates a alone. The minimum and
  // maximum operators bind tighter than comparisons. There is no callback for imply: "a imply b"
  // is sent as "not a or b", with the negation issued before b is read. As imply and or group from
  // the left on one level, "a imply b or c" becomes "(not a or b) or c".
  const Case cases[] = {
      {"1 + 2 * 3", "exprNat(1) exprNat(2) exprNat(3) exprBinary(2) exprBinary(0)"},
      {"a - b - c", "exprId(a) exprId(b) exprBinary(1) exprId(c) exprBinary(1)"},
      {"(a + b) * c", "exprId(a) exprId(b) exprBinary(0) exprId(c) exprBinary(2)"},
      {"a = b = c", "exprId(a) exprId(b) exprId(c) exprAssignment(40) exprAssignment(40)"},
      {"x = a || b", "exprId(x) exprId(a) exprId(b) exprBinary(11) exprAssignment(40)"},
      {"not a == b", "exprId(a) exprId(b) exprBinary(22) exprUnary(30)"},
      {"a < b <? c", "exprId(a) exprId(b) exprId(c) exprBinary(12) exprBinary(20)"},
      {"a imply b or c",
       "exprId(a) exprUnary(30) exprId(b) exprBinary(11) exprId(c) exprBinary(11)"},
      {"a and b or c", "exprId(a) exprId(b) exprBinary(10) exprId(c) exprBinary(11)"},
      {"a or b and c", "exprId(a) exprId(b) exprId(c) exprBinary(10) exprBinary(11)"},
      {"-a[1]++", "exprId(a) exprNat(1) exprArray exprPostIncrement exprUnary(1)"},
      {"!a && b", "exprId(a) exprUnary(30) exprId(b) exprBinary(10)"},
      {"+a", "exprId(a) exprUnary(0)"},
      {"++i", "exprId(i) exprPreIncrement"},
      {"--i--", "exprId(i) exprPostDecrement exprPreDecrement"},
      {"c ? x : y ? 1 : 2",
       "exprId(c) exprId(x) exprId(y) exprNat(1) exprNat(2) exprInlineIf exprInlineIf"},
      {"f(1, g())",
       "exprCallBegin(f) exprNat(1) exprArg(0) exprCallBegin(g) exprCallEnd(0) exprArg(1) "
       "exprCallEnd(2)"},
      {"r.x'", "exprId(r) exprDot(x) exprUnary(14)"},
      {"a & b | c ^ d",
       "exprId(a) exprId(b) exprBinary(5) exprId(c) exprId(d) exprBinary(7) exprBinary(6)"},
      {"a << 1 >= b", "exprId(a) exprNat(1) exprBinary(8) exprId(b) exprBinary(24)"},
      {"a == b < c", "exprId(a) exprId(b) exprId(c) exprBinary(20) exprBinary(22)"},
      {"a % b / c", "exprId(a) exprId(b) exprBinary(4) exprId(c) exprBinary(3)"},
      {"a != b >? c >> 1",
       "exprId(a) exprId(b) exprId(c) exprNat(1) exprBinary(9) exprBinary(13) exprBinary(23)"},
      {"a <= b - -c", "exprId(a) exprId(b) exprId(c) exprUnary(1) exprBinary(1) exprBinary(21)"},
      {"a += b *= 2", "exprId(a) exprId(b) exprNat(2) exprAssignment(45) exprAssignment(41)"},
      {"a -= 1", "exprId(a) exprNat(1) exprAssignment(42)"},
      {"a /= 1", "exprId(a) exprNat(1) exprAssignment(43)"},
      {"a %= 1", "exprId(a) exprNat(1) exprAssignment(44)"},
      {"a &= 1", "exprId(a) exprNat(1) exprAssignment(46)"},
      {"a |= 1", "exprId(a) exprNat(1) exprAssignment(47)"},
      {"a ^= 1", "exprId(a) exprNat(1) exprAssignment(48)"},
      {"a <<= 1", "exprId(a) exprNat(1) exprAssignment(49)"},
      {"a >>= 1", "exprId(a) exprNat(1) exprAssignment(50)"},
      {"true > false", "exprTrue exprFalse exprBinary(25)"},
      // Keywords of another syntax are identifiers with a leading underscore.
      {"deadlock + quit", "exprId(_deadlock) exprId(_quit) exprBinary(0)"},
  };
  expectCalls(S_EXPRESSION, true, std::begin(cases), std::end(cases));
}

// Expressions that belong to a type or declarator come before the callback that uses them, which
// is told how many to take from the stack. For "int[0,10] x[2][3]" the two bounds precede
// typeName(0,int,2), and the two sizes precede declVar(x,2,0).
TEST(Grammar, Declarations) {
  // The first argument of typeName adds up prefixes: const is 1, urgent 2, broadcast 4 and meta 8,
  // so "urgent broadcast" gives 6. The last argument of declVar tells whether an initialiser is on
  // the stack. One typeName serves all declarators up to declVarEnd. In a braced list every value
  // is followed by declFieldInit, with an empty name if none was given, and nested lists are
  // finished before the outer one. Parameters are reported before declFuncBegin, which gets their
  // number.
  const Case cases[] = {
      {"", ""},
      {"int x;", "typeName(0,int,0) declVar(x,0,0) declVarEnd"},
      {"const int N = 5, M[2] = {1, 2};",
       "typeName(1,int,0) exprNat(5) declVar(N,0,1) exprNat(2) exprNat(1) declFieldInit() "
       "exprNat(2) declFieldInit() declInitialiserList(2) declVar(M,1,1) declVarEnd"},
      {"int[0,10] x[2][3];",
       "exprNat(0) exprNat(10) typeName(0,int,2) exprNat(2) exprNat(3) declVar(x,2,0) "
       "declVarEnd"},
      {"int[5] y;", "exprNat(5) typeName(0,int,1) declVar(y,0,0) declVarEnd"},
      {"urgent broadcast chan c; urgent chan d; broadcast chan e;",
       "typeName(6,chan,0) declVar(c,0,0) declVarEnd typeName(2,chan,0) declVar(d,0,0) "
       "declVarEnd typeName(4,chan,0) declVar(e,0,0) declVarEnd"},
      {"meta int m;", "typeName(8,int,0) declVar(m,0,0) declVarEnd"},
      {"typedef struct { int a; bool b[2], c; } S; S s = { a: 1, b: {true, false}, 0 };",
       "typeName(0,int,0) structField(a,0) structFieldEnd typeName(0,bool,0) exprNat(2) "
       "structField(b,1) structField(c,0) structFieldEnd typeStruct(0,3) declTypeDef(S,0) "
       "declTypeDefEnd typeName(0,S,0) exprNat(1) declFieldInit(a) exprTrue declFieldInit() "
       "exprFalse declFieldInit() declInitialiserList(2) declFieldInit(b) exprNat(0) "
       "declFieldInit() declInitialiserList(3) declVar(s,0,1) declVarEnd"},
      {"typedef int[0,3] T, U[2];",
       "exprNat(0) exprNat(3) typeName(0,int,2) declTypeDef(T,0) exprNat(2) declTypeDef(U,1) "
       "declTypeDefEnd"},
      // A type name may be declared again as a variable.
      {"typedef int T; T T;",
       "typeName(0,int,0) declTypeDef(T,0) declTypeDefEnd typeName(0,T,0) declVar(T,0,0) "
       "declVarEnd"},
      {"int f(int &a, bool b[2], int c) { return a; }",
       "typeName(0,int,0) typeName(0,int,0) declParameter(a,1,0) declParameterEnd "
       "typeName(0,bool,0) exprNat(2) declParameter(b,0,1) declParameterEnd typeName(0,int,0) "
       "declParameter(c,0,0) declParameterEnd declFuncBegin(f,3) exprId(a) "
       "returnStatement(1) declFuncEnd"},
      {"void g() { }", "typeName(0,void,0) declFuncBegin(g,0) declFuncEnd"},
      {"before_update { x = 1, y = 2 } after_update { y++ }",
       "exprId(x) exprNat(1) exprAssignment(40) exprId(y) exprNat(2) exprAssignment(40) "
       "exprComma beforeUpdate exprId(y) exprPostIncrement afterUpdate"},
  };
  // These texts start at the declaration part, so no log ends in done.
  expectCalls(S_DECLARATION, true, std::begin(cases), std::end(cases));
}

// Covers the order inside a process: parameters, local declarations, states, commit and urgent
// marks, the initial state, then edges.
TEST(Grammar, Templates) {
  // An edge without a source takes the source of the edge before it: after "s0 -> s1", the text
  // "-> s0" gives procEdgeBegin(s0,s0), and after "s1 -> s2" it gives procEdgeBegin(s1,s0). The
  // second argument of procState is 1 when an invariant was pushed first, as for "x <= 2".
  // procSync gets 1 for "!" and 0 for "?". Every procSelect follows the typeName of its own
  // variable. The section of transitions may be left out altogether.
  const Case cases[] = {
      {"process P(int a) { clock x; state s0 { x <= 2 }, s1, s2; commit s1; urgent s2; "
       "init s0; trans s0 -> s1 { select i : int[0,1], j : bool; guard x > 1; sync c[i]!; "
       "assign x = 0; }, -> s0 { sync d?; }, s1 -> s2 { }, -> s0 { }; }",
       "typeName(0,int,0) declParameter(a,0,0) declParameterEnd procBegin(P,1) "
       "typeName(0,clock,0) declVar(x,0,0) declVarEnd exprId(x) exprNat(2) exprBinary(21) "
       "procState(s0,1) procState(s1,0) procState(s2,0) procStateCommit(s1) "
       "procStateUrgent(s2) procStateInit(s0) procEdgeBegin(s0,s1) exprNat(0) exprNat(1) "
       "typeName(0,int,2) procSelect(i) typeName(0,bool,0) procSelect(j) exprId(x) exprNat(1) "
       "exprBinary(25) procGuard exprId(c) exprId(i) exprArray procSync(1) exprId(x) "
       "exprNat(0) exprAssignment(40) procUpdate procEdgeEnd(s0,s1) procEdgeBegin(s0,s0) "
       "exprId(d) procSync(0) procEdgeEnd(s0,s0) procEdgeBegin(s1,s2) procEdgeEnd(s1,s2) "
       "procEdgeBegin(s1,s0) procEdgeEnd(s1,s0) procEnd"},
      {"process Q() { state a; init a; }",
       "procBegin(Q,0) procState(a,0) procStateInit(a) procEnd"},
      {"process R() { void f() { } int v; state a; commit a; urgent a; init a; }",
       "procBegin(R,0) typeName(0,void,0) declFuncBegin(f,0) declFuncEnd typeName(0,int,0) "
       "declVar(v,0,0) declVarEnd procState(a,0) procStateCommit(a) procStateUrgent(a) "
       "procStateInit(a) procEnd"},
  };
  expectCalls(S_DECLARATION, true, std::begin(cases), std::end(cases));
}

// The moment of the opening callback differs between loops, and a builder has to rely on it. A for
// loop reports all three header expressions before forBegin, whereas whileBegin and ifBegin come
// before their condition. A do loop reports its condition after the body, just before doWhileEnd.
TEST(Grammar, Statements) {
  // The arguments of ifEnd and returnStatement are flags: 1 if there was an else branch or a
  // returned value, 0 if not. A function body opens no block of its own, so blockBegin stands only
  // for inner braces, which may declare types and variables themselves.
  const Case cases[] = {
      {"void f() { int i; for (i = 0; i < 3; i++) { } for (j : int[0,2]) ; }",
       "typeName(0,void,0) declFuncBegin(f,0) typeName(0,int,0) declVar(i,0,0) declVarEnd "
       "exprId(i) exprNat(0) exprAssignment(40) exprId(i) exprNat(3) exprBinary(20) exprId(i) "
       "exprPostIncrement forBegin blockBegin blockEnd forEnd exprNat(0) exprNat(2) "
       "typeName(0,int,2) iterationBegin(j) emptyStatement iterationEnd(j) declFuncEnd"},
      {"void f() { while (i) i--; do { typedef int T; T t; } while (false); return; }",
       "typeName(0,void,0) declFuncBegin(f,0) whileBegin exprId(i) exprId(i) "
       "exprPostDecrement exprStatement whileEnd doWhileBegin blockBegin typeName(0,int,0) "
       "declTypeDef(T,0) declTypeDefEnd typeName(0,T,0) declVar(t,0,0) declVarEnd blockEnd "
       "exprFalse doWhileEnd returnStatement(0) declFuncEnd"},
      // The else belongs to the inner if.
      {"void f() { if (a) if (b) ; else ; if (c) x = 1; else { } }",
       "typeName(0,void,0) declFuncBegin(f,0) ifBegin exprId(a) ifBegin exprId(b) "
       "emptyStatement ifElse emptyStatement ifEnd(1) ifEnd(0) ifBegin exprId(c) exprId(x) "
       "exprNat(1) exprAssignment(40) exprStatement ifElse blockBegin blockEnd ifEnd(1) "
       "declFuncEnd"},
      // No word produces break, continue or switch: they are identifiers.
      {"void f() { break; }",
       "typeName(0,void,0) declFuncBegin(f,0) exprId(break) exprStatement declFuncEnd"},
  };
  expectCalls(S_DECLARATION, true, std::begin(cases), std::end(cases));
}

// Parses each kind of fragment on its own, as needed when a model keeps its guards, updates and
// declarations in separate texts.
TEST(Grammar, PartsOfANewSyntaxModel) {
  struct PartCase {
    int32_t part;
    const char* text;
    const char* calls;
    // Expected return value; only the row with the parameter list has one other than 0.
    int32_t result;
  };
  // Only the whole model, S_XTA, ends with done; the system part alone does not. A guard,
  // synchronisation or update is closed by its own callback, but an invariant is merely left on
  // the stack for the caller to use. The parameter row returns 3, one for each of a, b and c. In
  // the progress section, declProgress(1) means that a guard came before the measure, as in "x :
  // y".
  const PartCase cases[] = {
      {S_XTA, "int x; P1 = P(1, x); Q1 = Q(); system P1, Q1; progress { x : y; z; }",
       "typeName(0,int,0) declVar(x,0,0) declVarEnd instantiationBegin(P1,P) exprNat(1) "
       "exprArg(0) exprId(x) exprArg(1) instantiationEnd(P1,P,2) instantiationBegin(Q1,Q) "
       "instantiationEnd(Q1,Q,0) process(P1) process(Q1) exprId(x) exprId(y) declProgress(1) "
       "exprId(z) declProgress(0) done",
       0},
      {S_SYSTEM, "chan_priority a < b == c; proc_priority P; system P;",
       "firstPriority(a) higherPriority(b) samePriority(c) firstPriority(P) process(P)", 0},
      {S_INST, "A = P(); B = P(2);",
       "instantiationBegin(A,P) instantiationEnd(A,P,0) instantiationBegin(B,P) exprNat(2) "
       "exprArg(0) instantiationEnd(B,P,1)",
       0},
      {S_LOCAL_DECL, "int x; void f() { }",
       "typeName(0,int,0) declVar(x,0,0) declVarEnd typeName(0,void,0) declFuncBegin(f,0) "
       "declFuncEnd",
       0},
      {S_PARAMETERS, "int &a, const int b[3], chan c",
       "typeName(0,int,0) declParameter(a,1,0) declParameterEnd typeName(1,int,0) exprNat(3) "
       "declParameter(b,0,1) declParameterEnd typeName(0,chan,0) declParameter(c,0,0) "
       "declParameterEnd",
       3},
      {S_INVARIANT, "x <= 3", "exprId(x) exprNat(3) exprBinary(21)", 0},
      {S_SELECT, "i : int[0,2], c : S",
       "exprNat(0) exprNat(2) typeName(0,int,2) procSelect(i) typeName(0,S,0) procSelect(c)", 0},
      {S_GUARD, "x > 1 && y",
       "exprId(x) exprNat(1) exprBinary(25) exprId(y) exprBinary(10) "
       "procGuard",
       0},
      {S_SYNC, "c[1]?", "exprId(c) exprNat(1) exprArray procSync(0)", 0},
      {S_ASSIGN, "x = 1, y++",
       "exprId(x) exprNat(1) exprAssignment(40) exprId(y) exprPostIncrement exprComma "
       "procUpdate",
       0},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingBuilder builder;
    // The select row uses S without declaring it. The lexer asks the builder whether a name is a
    // type, so S must be known beforehand.
    builder.typeNames.insert("S");
    ErrorHandler errors;
    EXPECT_EQ(parseModelText(c.text, &builder, &errors, true, c.part), c.result);
    EXPECT_EQ(errorList(errors), "");
    EXPECT_EQ(builder.log(), c.calls);
  }
}

// The old syntax must yield the same callbacks as the new one, so that builders need not know
// which was read.
TEST(Grammar, OldSyntax) {
  struct PartCase {
    int32_t part;
    const char* text;
    const char* calls;
    int32_t result;
  };
  // Constants have neither type nor equals sign, yet "const N 5" is reported as a const int with
  // an initialiser. A comma between conditions means "and" and becomes exprBinary(10). In
  // parameter lists a semicolon separates the groups: plain int parameters are marked as
  // references, but constants and the array a[2] are not. Both ":=" and "=<" give the same
  // operator numbers as "=" and "<=" do in the new syntax.
  const PartCase cases[] = {
      {S_XTA,
       "const N 5; int x; process P(int a, b; const c) { state s0 {x < 2, x > 0}, s1; "
       "init s0; trans s0 -> s1 { guard x > 1, x < 3; sync c?; assign x := 0; }, -> s0 {}; } "
       "system P;",
       "typeName(1,int,0) exprNat(5) declVar(N,0,1) declVarEnd typeName(0,int,0) "
       "declVar(x,0,0) declVarEnd typeName(0,int,0) declParameter(a,1,0) "
       "declParameter(b,1,0) declParameterEnd typeName(1,int,0) declParameter(c,0,0) "
       "declParameterEnd procBegin(P,3) exprId(x) exprNat(2) exprBinary(20) exprId(x) "
       "exprNat(0) exprBinary(25) exprBinary(10) procState(s0,1) procState(s1,0) "
       "procStateInit(s0) procEdgeBegin(s0,s1) exprId(x) exprNat(1) exprBinary(25) "
       "exprId(x) exprNat(3) exprBinary(20) exprBinary(10) procGuard exprId(c) procSync(0) "
       "exprId(x) exprNat(0) exprAssignment(40) procUpdate procEdgeEnd(s0,s1) "
       "procEdgeBegin(s0,s0) procEdgeEnd(s0,s0) procEnd process(P) done",
       0},
      {S_DECLARATION, "const A[2] {1, 2}; process Q { state a; init a; }",
       "typeName(1,int,0) exprNat(2) exprNat(1) declFieldInit() exprNat(2) declFieldInit() "
       "declInitialiserList(2) declVar(A,1,1) declVarEnd procBegin(Q,0) procState(a,0) "
       "procStateInit(a) procEnd",
       0},
      {S_PARAMETERS, "int a[2], b; const c, d",
       "typeName(0,int,0) exprNat(2) declParameter(a,0,1) declParameter(b,1,0) "
       "declParameterEnd typeName(1,int,0) declParameter(c,0,0) declParameter(d,0,0) "
       "declParameterEnd",
       4},
      {S_INVARIANT, "x < 1, y < 2",
       "exprId(x) exprNat(1) exprBinary(20) exprId(y) exprNat(2) exprBinary(20) exprBinary(10)", 0},
      {S_GUARD, "x >= 1, y =< 2",
       "exprId(x) exprNat(1) exprBinary(24) exprId(y) exprNat(2) exprBinary(21) exprBinary(10) "
       "procGuard",
       0},
      {S_ASSIGN, "x := 1", "exprId(x) exprNat(1) exprAssignment(40) procUpdate", 0},
      {S_LOCAL_DECL, "const k 1; int v;",
       "typeName(1,int,0) exprNat(1) declVar(k,0,1) declVarEnd typeName(0,int,0) "
       "declVar(v,0,0) declVarEnd",
       0},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.text);
    // False selects the old syntax; the rest of the path is the one used by the tests above.
    const Parsed parsed = parseModel(c.text, c.part, false);
    EXPECT_EQ(parsed.result, c.result);
    EXPECT_EQ(parsed.errors, "");
    EXPECT_EQ(parsed.calls, c.calls);
  }
}

// A line break ends a property here, unlike in models, where it is mere white space. The last
// property needs none.
TEST(Grammar, Properties) {
  const Case cases[] = {
      {"E<> a\n\nA[] not deadlock\nquit\n",
       "exprId(a) property(60,1) exprDeadlock exprUnary(30) property(63,3) quit"},
      {"E[] a\r\nA<> b", "exprId(a) property(61,1) exprId(b) property(62,2)"},
      {"a --> b", "exprId(a) exprId(b) property(64,1)"},
      {"i-->0", "exprId(i) exprNat(0) property(64,1)"},
      {"\n\n", ""},
      {"E<> a and \\\n b", "exprId(a) exprId(b) exprBinary(10) property(60,1)"},
      // Model keywords are identifiers in properties.
      {"E<> P.state", "exprId(P) exprDot(_state) property(60,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Parsed parsed = parseProperties(c.text);
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.errors, "");
    EXPECT_EQ(parsed.calls, c.calls);
  }
}

}  // namespace
}  // namespace Quill

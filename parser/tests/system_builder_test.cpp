/*
 * Feeds a SystemBuilder the callbacks that a declaration, process or function would cause, then
 * compares the collected messages and the system that results. Each h(&B::callback, arguments)
 * makes one call and hands back the harness, so a chain reads in call order. That order matters:
 * bounds, sizes, initialisers and types are pushed first and consumed by the callback that follows
 * them. Messages are compared as one string with a semicolon after each, which checks their number
 * and order too.
 */
#include "parser/system_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "parser/ast/statement.h"
#include "parser/tests/builder_harness.h"

namespace Quill {
namespace {

using B = SystemBuilder;
using H = test::BuilderHarness;

// The first argument of declare and typeName is a set of prefix bits: 1 is const, 2 urgent, 4
// broadcast and 8 meta. An unknown type name gives two messages, because the declaration goes on
// with a type that no variable can have.
TEST(SystemBuilder, DeclarationMessages) {
  struct Case {
    const char* text;  // the declaration the calls stand for
    std::function<void(H&)> calls;
    // The whole expected text; an empty string means that the declaration is accepted without a
    // message.
    const char* messages;
  };
  const Case cases[] = {
      {"int x;", [](H& h) { h.declare(0, "int", "x"); }, ""},
      {"const int[0,3] k = 1;",
       [](H& h) {
         // The bounds 0 and 3 go before the type, whose last argument 2 says how many expressions
         // belong to it. The 1 pushed afterwards is the initialiser, which the final true of
         // declVar announces.
         h(&B::exprNat, 0)(&B::exprNat, 3)(&B::typeName, 1, "int", 2)(&B::exprNat, 1)(
             &B::declVar, "k", 0u, true)(&B::declVarEnd);
       },
       "Constant must not have a range specification;"},
      {"const int k;", [](H& h) { h.declare(1, "int", "k"); },
       "Constants must have an initialiser;"},
      {"clock c = 1;",
       [](H& h) {
         // Spelled out instead of using declare, because the initialiser has to be pushed between
         // the type and declVar.
         h(&B::typeName, 0, "clock", 0)(&B::exprNat, 1)(&B::declVar, "c", 0u, true)(&B::declVarEnd);
       },
       "Clocks cannot have initialisers;"},
      {"chan c = 1;",
       [](H& h) {
         h(&B::typeName, 0, "chan", 0)(&B::exprNat, 1)(&B::declVar, "c", 0u, true)(&B::declVarEnd);
       },
       "Channels cannot have initialisers;"},
      {"void v;", [](H& h) { h.declare(0, "void", "v"); }, "Cannot declare variable of this type;"},
      {"urgent int x;", [](H& h) { h.declare(2, "int", "x"); }, "Invalid prefix;"},
      {"const chan c;", [](H& h) { h.declare(1, "chan", "c"); }, "Invalid prefix;"},
      {"urgent clock c;", [](H& h) { h.declare(2, "clock", "c"); }, "Invalid prefix;"},
      {"foo x;", [](H& h) { h.declare(0, "foo", "x"); },
       "Identifier is undeclared or not a type name;Cannot declare variable of this type;"},
      {"bool[0,1] b;",
       [](H& h) {
         // The same two bounds that int accepts, given to a type that takes none.
         h(&B::exprNat, 0)(&B::exprNat, 1)(&B::typeName, 0, "bool", 2)(&B::declVar, "b", 0u,
                                                                       false)(&B::declVarEnd);
       },
       "Invalid number of arguments for this type.;"},
      {"int x; bool x;", [](H& h) { h.declare(0, "int", "x").declare(0, "bool", "x"); },
       "Duplicate definition of identifier x;"},
      {"chan_priority a;", [](H& h) { h(&B::firstPriority, "a"); }, "Priority syntax disabled;"},
      {"x = 1; (x unknown)",
       [](H& h) { h(&B::exprId, "x")(&B::exprNat, 1)(&B::exprAssignment, ASSIGN); },
       "Unknown identifier: x;"},
  };
  for (const Case& c : cases) {
    // All rows share the one EXPECT below, so the row's text is what tells a failing case apart.
    SCOPED_TRACE(c.text);
    // A new harness for each row keeps names apart: x is declared in earlier rows and still has to
    // be unknown in the last one.
    H h;
    c.calls(h);
    EXPECT_EQ(h.messages(), c.messages);
  }
}

TEST(SystemBuilder, ConstantWithoutInitialiserIsNotDeclared) {
  H h;
  // The lookup follows the refused declaration, and its own message proves that k was not entered
  // in the scope.
  h.declare(1, "int", "k")(&B::exprId, "k");
  EXPECT_EQ(h.messages(), "Constants must have an initialiser;Unknown identifier: k;");
}

TEST(SystemBuilder, IntegersWithoutRangeGetTheDefaultRange) {
  H h;
  // The 0 after the type name says that no bounds were pushed, so the builder has to supply them.
  // They are symmetric around zero, which leaves out -32768.
  h(&B::typeName, 8, "int", 0)(&B::declVar, "m", 0u, false)(&B::declVarEnd);
  const type_t type = h.resolve("m").getType();
  // Stops the test here if the type is no integer, since the range is read from it below.
  ASSERT_TRUE(type.is(type_t::INT));
  EXPECT_TRUE(type.hasPrefix(type_t::META));
  EXPECT_EQ(type.getRange().first.toString(), "-32767");
  EXPECT_EQ(type.getRange().second.toString(), "32767");
}

TEST(SystemBuilder, LastDimensionIsInnermost) {
  H h;  // int a[2][3];
  // The sizes are pushed in source order, 2 then 3, followed by the initialiser 0; the 2 in
  // declVar counts the dimensions. The result is an array of 2 elements, each an array of 3
  // integers.
  h(&B::typeName, 1, "int",
    0)(&B::exprNat, 2)(&B::exprNat, 3)(&B::exprNat, 0)(&B::declVar, "a", 2u, true)(&B::declVarEnd);
  const type_t outer = h.resolve("a").getType();
  ASSERT_TRUE(outer.is(type_t::ARRAY));
  EXPECT_EQ(outer.getArraySize().getValue(), 2);
  // The const was given with the element type, but it has to show on the array as a whole.
  EXPECT_TRUE(outer.hasPrefix(type_t::CONSTANT));
  EXPECT_EQ(outer.getSub().getArraySize().getValue(), 3);
  EXPECT_TRUE(outer.getSub().getSub().is(type_t::INT));
}

TEST(SystemBuilder, RefusedStructFieldsKeepTheFieldCount) {
  // struct { clock c; const int k; int i; } s; bool after;
  H h;
  // Each field pushes its own type, and typeStruct then collects the last 3 fields. The refused
  // clock and const fields must still leave an entry, or the count of 3 would reach past what was
  // pushed.
  h(&B::typeName, 0, "clock", 0)(&B::structField, "c", 0u) (&B::structFieldEnd)(
      &B::typeName, 1, "int", 0)(&B::structField, "k", 0u) (&B::structFieldEnd)(
      &B::typeName, 0, "int", 0)(&B::structField, "i", 0u) (&B::structFieldEnd)(
      &B::typeStruct, 0, 3u)(&B::declVar, "s", 0u, false)(&B::declVarEnd);
  // One more declaration shows that the refused fields do not disturb what comes after the struct.
  h.declare(0, "bool", "after");
  EXPECT_EQ(h.messages(), "Invalid type in structure;Constant fields not allowed in struct;");
  const type_t record = h.resolve("s").getType();
  ASSERT_TRUE(record.is(type_t::RECORD));
  EXPECT_EQ(record.getFrame().getSize(), 3);
  // The field i is third in the source and stays at index 2, although both fields before it were
  // refused.
  EXPECT_EQ(record.getFrame()[2].getName(), "i");
  EXPECT_TRUE(h.resolve("after").getType().is(type_t::BOOL));
}

TEST(SystemBuilder, ChannelPrefixes) {
  H h;
  // 6 is 2 + 4 and has to set both prefixes, while 4 alone must leave urgent unset.
  h.declare(6, "chan", "ub").declare(4, "chan", "b");
  EXPECT_TRUE(h.resolve("ub").getType().hasPrefix(type_t::URGENT));
  EXPECT_TRUE(h.resolve("ub").getType().hasPrefix(type_t::BROADCAST));
  EXPECT_FALSE(h.resolve("b").getType().hasPrefix(type_t::URGENT));
  EXPECT_EQ(h.messages(), "");
}

// declParameter gets the name, whether the parameter was written with &, and the number of array
// dimensions. The prefix is checked in the rows with a message as well, because a refused
// parameter is still added to the template.
TEST(SystemBuilder, ParameterMessages) {
  struct Case {
    const char* text;
    std::function<void(H&)> calls;
    const char* messages;
    uint32_t prefix;  // of the parameter's type
  };
  const Case cases[] = {
      {"int &a[2]",
       [](H& h) { h(&B::typeName, 0, "int", 0)(&B::exprNat, 2)(&B::declParameter, "a", true, 1u); },
       "declaration of array of references;", type_t::REFERENCE},
      {"int a[2]",
       [](H& h) {
         // There is no & here, yet the reference prefix is expected: an array parameter gets it by
         // itself.
         h(&B::typeName, 0, "int", 0)(&B::exprNat, 2)(&B::declParameter, "a", false, 1u);
       },
       "", type_t::REFERENCE},
      {"chan c", [](H& h) { h(&B::typeName, 0, "chan", 0)(&B::declParameter, "c", false, 0u); },
       "Value parameters of this type are not allowed;", 0},
      {"clock &x", [](H& h) { h(&B::typeName, 0, "clock", 0)(&B::declParameter, "x", true, 0u); },
       "", type_t::REFERENCE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H h;
    c.calls(h);
    // A parameter can be inspected only once something owns it, so a process that claims one
    // parameter follows each row.
    h (&B::declParameterEnd)(&B::procBegin, "P", 1u)(&B::procEnd);
    EXPECT_EQ(h.messages(), c.messages);
    const template_t& templ = h.system.getTemplates().front();
    ASSERT_EQ(templ.parameters.getSize(), 1);
    // The mask drops other prefix bits, so both sides are either 0 or REFERENCE.
    EXPECT_EQ(templ.parameters[0].getType().getPrefix() & type_t::REFERENCE, c.prefix);
  }
}

// process P() { state a, b; commit a; urgent a; init a; trans a -> b { select i : bool; }; }
TEST(SystemBuilder, TemplateMessages) {
  H h;
  // The calls mix in errors in the order of the messages below: a second a, urgent on a committed
  // state, an unknown state, a select over bool, a select over int without a range, and an edge to
  // an unknown state.
  h(&B::procBegin, "P", 0u)(&B::procState, "a", false)(&B::procState, "b", false)(
      &B::procState, "a", false)(&B::procStateCommit, "a")(&B::procStateUrgent, "a")(
      &B::procStateCommit, "nowhere")(&B::procStateInit, "a")(&B::procEdgeBegin, "a", "b")(
      &B::typeName, 0, "bool", 0)(&B::procSelect, "i")(&B::typeName, 0, "int", 0)(
      &B::procSelect, "j")(&B::procEdgeEnd, "a", "b")(&B::procEdgeBegin, "a", "zz") (&B::exprTrue) (
      &B::procGuard)(&B::procEdgeEnd, "a", "zz")(&B::procEnd);
  EXPECT_EQ(h.messages(), "Duplicate definition of a;"
                          "States cannot be committed and urgent at the same time.;"
                          "Location expected here;"
                          "Integer type expected here;Range must be specified;"
                          "No such location (destination);");
  const template_t& templ = h.system.getTemplates().front();
  // Both states named a are kept: the first at index 0, b at 1 and the second a at 2.
  EXPECT_EQ(templ.states.size(), 3u);
  // The second "a" shadows the first, so the flags and the initial location go to it.
  EXPECT_TRUE(templ.states[2].uid.getType().hasPrefix(type_t::COMMITTED));
  // The commit came first and stays; the later urgent is reported but not applied.
  EXPECT_FALSE(templ.states[2].uid.getType().hasPrefix(type_t::URGENT));
  // The edge to zz is reported and not stored.
  ASSERT_EQ(templ.edges.size(), 1u);
  EXPECT_EQ(templ.edges[0].guard.toString(), "1");  // the guard after the bad edge went nowhere
  EXPECT_EQ(templ.init, templ.states[2].uid);
}

TEST(SystemBuilder, NestedTemplateIsReportedAndTheOuterOneKept) {
  H h;
  // Inner begins while Outer is still open. Its state x must not end up in Outer, and the first
  // procEnd must close only Inner, or b and the edge would be lost.
  h(&B::procBegin, "Outer", 0u)(&B::procState, "a", false)(&B::procBegin, "Inner", 0u)(
      &B::procState, "x", false) (&B::procEnd)(&B::procState, "b", false)(
      &B::procEdgeBegin, "a", "b")(&B::procEdgeEnd, "a", "b")(&B::procEnd);
  h.declare(0, "int", "g");
  EXPECT_EQ(h.messages(), "Process definitions are not allowed inside templates;");
  const template_t& outer = h.system.getTemplates()[0];
  EXPECT_EQ(outer.states.size(), 2u);
  EXPECT_EQ(outer.edges.size(), 1u);
  // Back at the global level after both ends.
  EXPECT_EQ(h.system.getGlobals().variables.back().uid.getName(), "g");
}

TEST(SystemBuilder, EdgeLabelsWithoutAnEdgeBuildNothing) {
  H h;
  // The labels arrive inside a process but with no edge begun, each with its operand pushed as
  // usual. Only the absence of edges is checked; messages are left open.
  h(&B::procBegin, "P", 0u)(&B::procState, "a", false) (&B::exprTrue) (&B::procGuard)(
      &B::exprId, "a")(&B::procSync, 1)(&B::exprNat, 1) (&B::procUpdate)(&B::procEnd);
  EXPECT_TRUE(h.system.getTemplates()[0].edges.empty());
}

TEST(SystemBuilder, InstantiationArguments) {
  struct Case {
    const char* text;
    uint32_t arguments;
    const char* messages;
    // The number of parameters that get a value: never more than the two of P, so 3 arguments map
    // 2 and 1 argument maps 1.
    size_t mapped;
  };
  const Case cases[] = {
      {"I = P(1, 2);", 2, "", 2},
      {"I = P(1, 2, 3);", 3, "Too many arguments;", 2},
      {"I = P(1);", 1, "Too few arguments;", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H h;  // process P(const int a, const int b) { state s; init s; }
    // Each parameter is closed before the next one starts, and the 2 in procBegin says how many of
    // them belong to P.
    h(&B::typeName, 1, "int", 0)(&B::declParameter, "a", false, 0u) (&B::declParameterEnd)(
        &B::typeName, 1, "int", 0)(&B::declParameter, "b", false, 0u) (&B::declParameterEnd)(
        &B::procBegin, "P", 2u)(&B::procState, "s", false)(&B::procStateInit, "s")(&B::procEnd);
    h(&B::instantiationBegin, "I", "P");
    // The values 1, 2, 3 equal their positions, so a mapped value shows which argument it came
    // from.
    for (uint32_t i = 0; i < c.arguments; ++i) h(&B::exprNat, static_cast<int32_t>(i + 1));
    h(&B::instantiationEnd, "I", "P", c.arguments)(&B::process, "I");
    EXPECT_EQ(h.messages(), c.messages);
    ASSERT_EQ(h.system.getInstances().size(), 1u);
    const instance_t& instance = h.system.getInstances().front();
    EXPECT_EQ(instance.mapping.size(), c.mapped);
    EXPECT_EQ(instance.mapping.begin()->second.getValue(), 1);  // a is bound to the first
    // A wrong number of arguments is reported, but the instance and its process are still created.
    EXPECT_EQ(h.system.getProcesses().size(), 1u);
  }
}

TEST(SystemBuilder, SystemLineMessages) {
  H h;
  h(&B::procBegin, "P", 0u)(&B::procState, "s", false)(&B::procEnd);
  h.declare(0, "int", "x");
  // P is accepted, Q is not known at all and x is known but is a variable, which is why the last
  // two get different messages.
  h(&B::process, "P")(&B::process, "Q")(&B::process, "x");
  EXPECT_EQ(h.messages(), "No such template: Q;Not a template: x;");
}

// void f(int n) { int i; if (n > 0) f(n - 1); for (k : int[0,3]) { i = k; } for (v : void) ; }
TEST(SystemBuilder, FunctionBodies) {
  H h;
  // The parameter comes first, then the return type, and declFuncBegin takes both.
  h(&B::typeName, 0, "int", 0)(&B::declParameter, "n", false, 0u) (&B::declParameterEnd)(
      &B::typeName, 0, "void", 0)(&B::declFuncBegin, "f", 1u);
  h.declare(0, "int", "i");
  // The call names f while its body is still open, which is what the recursion message is about.
  // The false in ifEnd goes with the missing else.
  h (&B::ifBegin)(&B::exprId, "n")(&B::exprNat, 0)(&B::exprBinary, GT)(&B::exprCallBegin, "f")(
      &B::exprId, "n")(&B::exprNat, 1)(&B::exprBinary, MINUS)(&B::exprArg, 0u)(
      &B::exprCallEnd, 1u) (&B::exprStatement)(&B::ifEnd, false);
  // iterationBegin takes the ranged type and makes k known, so the body can use k until
  // iterationEnd.
  h(&B::exprNat, 0)(&B::exprNat, 3)(&B::typeName, 0, "int", 2)(&B::iterationBegin, "k") (
      &B::blockBegin)(&B::exprId, "i")(&B::exprId, "k")(&B::exprAssignment, ASSIGN) (
      &B::exprStatement) (&B::blockEnd)(&B::iterationEnd, "k");
  // void can neither be a variable's type nor carry a range, so this one loop gives two messages.
  h(&B::typeName, 0, "void", 0)(&B::iterationBegin, "v") (&B::emptyStatement)(&B::iterationEnd,
                                                                              "v");
  h(&B::declFuncEnd);
  h.declare(0, "int", "after");
  EXPECT_EQ(h.messages(), "recursion is not allowed;Cannot declare variable of this type;"
                          "Iterator is limited to integer types with a specified range.;");
  const function_t& f = h.system.getGlobals().functions.front();
  ASSERT_TRUE(f.body);
  // The if, the loop over k and the loop over v: the last one is kept in spite of its messages.
  ASSERT_EQ(f.body->statements.size(), 3u);
  EXPECT_NE(dynamic_cast<IfStatement*>(f.body->statements[0].get()), nullptr);
  auto* loop = dynamic_cast<IterationStatement*>(f.body->statements[1].get());
  ASSERT_NE(loop, nullptr);
  EXPECT_NE(dynamic_cast<BlockStatement*>(loop->stat.get()), nullptr);
  EXPECT_EQ(f.variables.size(), 2u);                          // i and k
  // k counts as a variable of the function but is not in the frame of its body, as it belongs to
  // the loop.
  EXPECT_EQ(f.body->frame.getSize(), 2);                      // n and i
  EXPECT_TRUE(h.resolve("after").getType().is(type_t::INT));  // declared globally again
}

TEST(SystemBuilder, UnfinishedFunctionIsClosedBeforeTheNextText) {
  H h;
  // Neither the block nor the function gets its end call, as when a text breaks off.
  h(&B::typeName, 0, "void", 0)(&B::declFuncBegin, "f", 0u)(&B::blockBegin);
  h.builder.setErrorHandler(&h.errors);  // the next text starts
  h.declare(0, "int", "g");
  EXPECT_TRUE(h.resolve("g").getType().is(type_t::INT));
}

TEST(SystemBuilder, TypesNestedTooDeeplyAreCutOff) {
  H h;  // int a[1][1]...[1] with one dimension too many, then a chain of record typedefs
  // One step past the limit of 256.
  const uint32_t dimensions = SystemBuilder::MAX_TYPE_DEPTH + 1;
  h(&B::typeName, 0, "int", 0);
  // Every size is 1, so the array has a single cell however many dimensions it gets.
  for (uint32_t i = 0; i < dimensions; ++i) h(&B::exprNat, 1);
  h(&B::declVar, "a", dimensions, false)(&B::declVarEnd);
  EXPECT_EQ(h.messages(), "Type nested too deeply (more than 256 levels);");
  // The variable still exists after the message, with its type cut to the permitted depth.
  EXPECT_LE(h.resolve("a").getType().getDepth(), SystemBuilder::MAX_TYPE_DEPTH);

  H chain;  // typedef struct { T<k-1> f; } T<k>;
  chain(&B::typeName, 0, "int", 0)(&B::declTypeDef, "T0", 0u)(&B::declTypeDefEnd);
  // Each pass wraps the previous typedef in a record with one field. No single declaration is deep
  // by itself, so the depth must be counted through the type names.
  for (uint32_t k = 1; k <= SystemBuilder::MAX_TYPE_DEPTH + 1; ++k) {
    const std::string previous = "T" + std::to_string(k - 1);
    const std::string name = "T" + std::to_string(k);
    chain(&B::typeName, 0, previous.c_str(), 0)(&B::structField, "f", 0u) (&B::structFieldEnd)(
        &B::typeStruct, 0, 1u)(&B::declTypeDef, name.c_str(), 0u)(&B::declTypeDefEnd);
  }
  // Asks only that the message appears, not how often or what else is reported.
  EXPECT_NE(chain.messages().find("Type nested too deeply"), std::string::npos);
}

}  // namespace
}  // namespace Quill

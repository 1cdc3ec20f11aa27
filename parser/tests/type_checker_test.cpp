/*
 * Checks what TypeChecker makes of single expressions and of whole systems: the types it assigns,
 * the messages it reports with their columns or paths, and the constant values it stores. The
 * fixture tests put expression trees together directly from declared symbols; the later tests let
 * SystemBuilder callbacks build a system, which then accepts the checker. In those, building has
 * to end without errors before the check runs, so that the messages compared are the checker's
 * own.
 */
#include "parser/type_checker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "parser/expression_builder.h"
#include "parser/tests/builder_harness.h"

namespace Quill {
namespace {

using B = SystemBuilder;
using H = test::BuilderHarness;

// clock x, y; int[0,5] i; bool b; int a[3]; chan c; urgent chan u; broadcast chan bc;
// const int N = 3;
void declareGlobals(H& h) {
  h.declare(0, "clock", "x").declare(0, "clock", "y");
  // The bounds 0 and 5 are pushed before the type that takes them. Later rows depend on this exact
  // range when i is passed by reference.
  h(&B::exprNat, 0)(&B::exprNat, 5)(&B::typeName, 0, "int", 2)(&B::declVar, "i", 0u,
                                                               false)(&B::declVarEnd);
  h.declare(0, "bool", "b");
  // The 3 is the array size, so 2 is the last valid index and a[3] is the first one out of range.
  h(&B::typeName, 0, "int", 0)(&B::exprNat, 3)(&B::declVar, "a", 1u, false)(&B::declVarEnd);
  // The prefix numbers are 0 for a plain channel, 2 for urgent and 4 for broadcast.
  h.declare(0, "chan", "c").declare(2, "chan", "u").declare(4, "chan", "bc");
  // N needs a value known to the checker: with 3, the index N - 4 is -1 and can be refused without
  // running anything.
  h(&B::typeName, 1, "int", 0)(&B::exprNat, 3)(&B::declVar, "N", 0u, true)(&B::declVarEnd);
}

// Gives each test the declared globals and short makers for expression trees. The makers take a
// column, so that a message shows which node of the tree it was raised for.
class TypeCheckerTest : public ::testing::Test {
protected:
  // The globals must exist before a test builds its first tree, because id() looks symbols up by
  // name.
  void SetUp() override { declareGlobals(h); }

  position_t at(int32_t column) { return position_t(1, column, 1, column + 1); }
  expression_t id(const char* name, int32_t column = 1) {
    return expression_t::createIdentifier(at(column), h.resolve(name));
  }
  expression_t num(int32_t v, int32_t column = 1) {
    return expression_t::createConstant(at(column), v);
  }
  // The type given here is only a starting value copied from the left operand, and the check
  // replaces it: x < 5 is created as a clock and comes out as an invariant.
  expression_t op(int32_t kind, const expression_t& l, const expression_t& r, int32_t column = 1) {
    return expression_t::createBinary(at(column), kind, l, r, l.getType());
  }
  expression_t op(int32_t kind, const expression_t& e, int32_t column = 1) {
    return expression_t::createUnary(at(column), kind, e, e.getType());
  }
  // op() would give the access the type of the whole array, so the element type is taken from the
  // array here.
  expression_t index(const expression_t& array, const expression_t& i) {
    return expression_t::createBinary(at(1), ARRAY_ACCESS, array, i, array.getType().getSub());
  }
  std::string errors() const {
    std::string all;
    for (const error_t& e : h.errors.getErrors()) {
      all += e.msg + "@" + std::to_string(e.first_column) + ";";
    }
    return all;
  }

  H h;
};

TEST_F(TypeCheckerTest, ExpressionTypesAndMessages) {
  struct Case {
    const char* text;
    expression_t e;
    // The text decides which outcome is expected: a type name if the check succeeds, otherwise
    // messages in the form message@column;.
    const char* result;  // the type printed, or the messages with their columns
  };
  // The clock rows show three result types. An upper bound such as x < 5 is an invariant, a lower
  // bound or an equality is a guard, and != or a negated comparison is just a constraint. Joining
  // with an integer or bool condition keeps the type of the clock part. Where an operand fails,
  // the message carries its column and the node above stays silent: the product at column 7 is
  // reported, the comparison at column 3 is not.
  const Case cases[] = {
      {"x < 5", op(LT, id("x"), num(5)), "invariant"},
      {"5 < x", op(LT, num(5), id("x")), "guard"},
      {"x >= 3", op(GE, id("x"), num(3)), "guard"},
      {"x == 5", op(EQ, id("x"), num(5)), "guard"},
      {"x != 5", op(NEQ, id("x"), num(5)), "constraint"},
      {"x - y < 3", op(LT, op(MINUS, id("x"), id("y")), num(3)), "invariant"},
      {"x < 5 && i > 2", op(AND, op(LT, id("x"), num(5)), op(GT, id("i"), num(2))), "invariant"},
      {"b || 5 < x", op(OR, id("b"), op(LT, num(5), id("x"))), "guard"},
      {"!(x < 5)", op(NOT, op(LT, id("x"), num(5))), "constraint"},
      {"x * 2 < 3 reports once, at the product", op(LT, op(MULT, id("x"), num(2), 7), num(3), 3),
       "Invalid operands to binary operator@7;"},
      {"x >= (y < 3) has no clock meaning", op(GE, id("x"), op(LT, id("y"), num(3))),
       "Invalid operands to binary operator@1;"},
      {"i = true", op(ASSIGN, id("i"), num(1)), "int"},
      {"x = 1", op(ASSIGN, id("x"), num(1)), "clock"},
      {"a = a", op(ASSIGN, id("a"), id("a")), "Incompatible types@1;"},
      {"N = 1", op(ASSIGN, id("N", 4), num(1)), "Left hand side value expected@4;"},
      {"i += x", op(ASSPLUS, id("i"), id("x")),
       "Non-integer types must use regular assignment operator.@1;"},
      {"b++", op(POSTINCREMENT, id("b")), "Argument must be an integer value@1;"},
      {"i++", op(POSTINCREMENT, id("i")), "int"},
      {"(i++)++", op(POSTINCREMENT, op(POSTINCREMENT, id("i"), 2), 9),
       "Left hand side value expected@2;"},
      {"-x", op(UNARY_MINUS, id("x")), "Invalid operation for type@1;"},
      {"x'", op(RATE, id("x")), "Rate expressions are not supported@1;"},
      {"a[2]", index(id("a"), num(2)), "int"},
      {"a[3]", index(id("a"), num(3, 3)), "Array index out of range@3;"},
      {"a[N - 4]", index(id("a"), op(MINUS, id("N"), num(4), 5)), "Array index out of range@5;"},
      {"a[x]", index(id("a"), id("x", 3)), "Integer expected here@3;"},
      {"i[0]", index(id("i"), num(0)), "Array expected here@1;"},
      {"b ? x : i",
       expression_t::createTernary(at(1), INLINEIF, id("b"), id("x"), id("i"), type_t::CLOCK),
       "Incompatible arguments to inline if@1;"},
      {"x, c", expression_t::createBinary(at(1), COMMA, id("x"), id("c"), type_t::CHANNEL),
       "Arguments must be of integer, clock or record type@1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H& harness = h;
    // The harness is shared by all rows, so messages pile up. Remembering the count lets a row
    // look only at those it added.
    const size_t before = harness.errors.getErrors().size();
    TypeChecker checker(&harness.system, &harness.errors);
    // The check writes the type into the tree itself, although the row is const, and the line
    // below reads it back from there.
    const bool ok = checker.checkExpression(c.e);
    std::string result;
    if (ok) {
      result = c.e.getType().toString();
    } else {
      const auto& all = harness.errors.getErrors();
      for (size_t k = before; k < all.size(); ++k) {
        result += all[k].msg + "@" + std::to_string(all[k].first_column) + ";";
      }
    }
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(TypeCheckerTest, TreesAsDeepAsTheBuilderAllowsAreChecked) {
  expression_t sum = id("i");
  // Counting starts at 1 because the identifier is already one level; the sum ends up exactly
  // MAX_EXPRESSION_DEPTH levels deep. It grows on the left, so descending into the first operand
  // goes through all of them.
  for (uint32_t k = 1; k < ExpressionBuilder::MAX_EXPRESSION_DEPTH; ++k) {
    sum = op(PLUS, sum, num(1));
  }
  // The comparison adds one more level on top of the deepest sum.
  const expression_t guard = op(LT, id("x"), sum);
  TypeChecker checker(&h.system, &h.errors);
  EXPECT_TRUE(checker.checkExpression(guard));
  // However long it is, the right side is still an integer, so this remains an upper bound on a
  // clock.
  EXPECT_EQ(guard.getType().toString(), "invariant");
}

// Runs the whole type check over the harness's system; the errors, each with its path.
std::string typeCheckErrors(H& h) {
  TypeChecker checker(&h.system, &h.errors);
  // The system leads the checker through its declarations, templates and processes; the results
  // are left in the error handler.
  h.system.accept(checker);
  std::string all;
  // This collects everything in the handler, including errors from building. Callers therefore
  // rule those out before they call.
  for (const error_t& e : h.errors.getErrors()) all += e.msg + " at " + e.xpath + ";";
  return all;
}

// Builds "process P() { state s0 {inv}, s1; init s0; trans s0 -> s1 {guard; sync; assign} }"
// with each label given as callbacks (an empty function leaves the label out), then runs the
// whole check.
struct Labels {
  // The sync function calls procSync itself, because the direction is an argument of that
  // callback: 1 for sending, 0 for receiving. The other three only push an expression, and
  // checkModel adds the callback that takes it.
  std::function<void(H&)> invariant, guard, sync, assign;
};

std::string checkModel(H& h, const Labels& labels) {
  h(&B::procBegin, "P", 0u);
  bool hasInvariant = static_cast<bool>(labels.invariant);
  // The expression has to be pushed before procState, whose last argument says whether there is an
  // invariant to take.
  if (hasInvariant) labels.invariant(h);
  h(&B::procState, "s0", hasInvariant)(&B::procState, "s1", false)(&B::procStateInit, "s0")(
      &B::procEdgeBegin, "s0", "s1");
  // The comma keeps both calls under the if: first the label pushes its expression, then procGuard
  // takes it. Calling procGuard without a label would leave it with nothing to take.
  if (labels.guard) labels.guard(h), h(&B::procGuard);
  if (labels.sync) labels.sync(h);
  if (labels.assign) labels.assign(h), h(&B::procUpdate);
  h(&B::procEdgeEnd, "s0", "s1") (&B::procEnd)(&B::process, "P");
  // No expected text starts with this prefix, so a row whose callbacks already fail while building
  // cannot pass by accident.
  if (h.errors.hasErrors()) return "build: " + h.messages();
  std::string all = typeCheckErrors(h);
  // Warnings are put after all errors, whatever order they were raised in, and expected texts have
  // to follow that.
  for (const error_t& e : h.errors.getWarnings()) {
    all += "warning " + e.msg + " at " + e.xpath + ";";
  }
  return all;
}

TEST(TypeCheckerModel, LabelChecks) {
  // The guard x > 3 is valid by itself; the first three rows differ only in the channel and
  // direction that go with it.
  auto clockGuard = [](H& h) { h(&B::exprId, "x")(&B::exprNat, 3)(&B::exprBinary, GT); };
  // Positions in the path count from 1, and P with its single edge is template 1, transition 1.
  // Each row adds the label kind and the closing quote and bracket.
  const std::string edge = "/nta/template[1]/transition[1]/label[@kind=\"";
  struct Case {
    const char* text;
    Labels labels;
    std::string messages;
  };
  // A clock guard is refused with an urgent channel and for the receiver of a broadcast, but not
  // for the sender, and the message points at the synchronisation label instead of the guard. The
  // guard i = 1 has an integer type and fails only for its side effect, while x = 1 has clock type
  // and is no guard at all. As an invariant, x = 1 gets both messages.
  const Case cases[] = {
      {"x > 3 with u!",
       {{}, clockGuard, [](H& h) { h(&B::exprId, "u")(&B::procSync, 1); }, {}},
       "Clock guards are not allowed on urgent edges. at " + edge + "synchronisation\"];"},
      {"x > 3 with bc?",
       {{}, clockGuard, [](H& h) { h(&B::exprId, "bc")(&B::procSync, 0); }, {}},
       "Clock guards are not allowed on broadcast receivers. at " + edge + "synchronisation\"];"},
      {"x > 3 with bc!",
       {{}, clockGuard, [](H& h) { h(&B::exprId, "bc")(&B::procSync, 1); }, {}},
       ""},
      {"sync on an integer",
       {{}, {}, [](H& h) { h(&B::exprId, "i")(&B::procSync, 1); }, {}},
       "Channel expected at " + edge + "synchronisation\"];"},
      {"guard i = 1",
       {{}, [](H& h) { h(&B::exprId, "i")(&B::exprNat, 1)(&B::exprAssignment, ASSIGN); }, {}, {}},
       "Guard must be side effect free at " + edge + "guard\"];"},
      {"guard x = 1 is no guard",
       {{}, [](H& h) { h(&B::exprId, "x")(&B::exprNat, 1)(&B::exprAssignment, ASSIGN); }, {}, {}},
       "Invalid guard at " + edge + "guard\"];"},
      {"assignment i + 1",
       {{}, {}, {}, [](H& h) { h(&B::exprId, "i")(&B::exprNat, 1)(&B::exprBinary, PLUS); }},
       "warning Expression does not have any effect at " + edge + "assignment\"];"},
      {"assignment x < 3",
       {{}, {}, {}, [](H& h) { h(&B::exprId, "x")(&B::exprNat, 3)(&B::exprBinary, LT); }},
       "Invalid assignment expression at " + edge +
           "assignment\"];warning Expression does "
           "not have any effect at " +
           edge + "assignment\"];"},
      {"invariant x = 1",
       {[](H& h) { h(&B::exprId, "x")(&B::exprNat, 1)(&B::exprAssignment, ASSIGN); }, {}, {}, {}},
       "Invalid invariant expression at /nta/template[1]/location[1]/label[@kind=\"invariant\"];"
       "Invariant must be side effect free at "
       "/nta/template[1]/location[1]/label[@kind=\"invariant\"];"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H h;
    declareGlobals(h);
    // An empty expected text means that the model both builds and checks without errors or
    // warnings.
    EXPECT_EQ(checkModel(h, c.labels), c.messages);
  }
}

// Runs the whole check over global declarations made by `calls`.
std::string checkDeclarations(const std::function<void(H&)>& calls) {
  H h;
  declareGlobals(h);
  // The rows add names to the globals that are already there, so a row that reused one of them
  // would come back as a build error.
  calls(h);
  if (h.errors.hasErrors()) return "build: " + h.messages();
  return typeCheckErrors(h);
}

TEST(TypeCheckerModel, DeclarationChecks) {
  // int v[3] = {elements...};
  auto arrayOf = [](int32_t count) {
    // The count is captured by value because the returned function runs long after arrayOf has
    // ended.
    return [count](H& h) {
      h(&B::typeName, 0, "int", 0)(&B::exprNat, 3);
      // Each element is pushed and then closed as a field without a name, so it is matched by
      // position.
      for (int32_t k = 0; k < count; ++k) h(&B::exprNat, k)(&B::declFieldInit, "");
      // The list length is the count given, while the array size stays 3. That difference is what
      // the rows with 2 and 4 elements test.
      h(&B::declInitialiserList, static_cast<uint32_t>(count))(&B::declVar, "v", 1u,
                                                               true)(&B::declVarEnd);
    };
  };
  const std::string at = " at /nta/declaration;";
  struct Case {
    const char* text;
    std::function<void(H&)> calls;
    std::string messages;
  };
  // The texts fix how often a message appears as well: the reversed range is expected to be
  // reported twice.
  const Case cases[] = {
      {"int v[3] = {0, 1, 2};", arrayOf(3), ""},
      {"int v[3] = {0, 1};", arrayOf(2), "Missing fields in initialiser" + at},
      {"int v[3] = {0, 1, 2, 3};", arrayOf(4), "Excess elements in array initialiser" + at},
      {"int[0,5] v = 7;",
       [](H& h) {
         // typeName takes 0 and 5 as bounds, which leaves 7 for declVar as the initialiser, two
         // above the upper bound.
         h(&B::exprNat, 0)(&B::exprNat, 5)(&B::typeName, 0, "int", 2)(&B::exprNat, 7)(
             &B::declVar, "v", 0u, true)(&B::declVarEnd);
       },
       "Initialiser is out of range" + at},
      {"int g = i;",
       [](H& h) {
         // i is a variable, so its value is not known when the global g is initialised.
         h(&B::typeName, 0, "int", 0)(&B::exprId, "i")(&B::declVar, "g", 0u, true)(&B::declVarEnd);
       },
       "Constant expression expected" + at},
      {"int[5,0] v;",
       [](H& h) {
         h(&B::exprNat, 5)(&B::exprNat, 0)(&B::typeName, 0, "int", 2)(&B::declVar, "v", 0u,
                                                                      false)(&B::declVarEnd);
       },
       "Invalid integer range" + at + "Invalid integer range" + at},
      {"int v[0];",
       [](H& h) {
         h(&B::typeName, 0, "int", 0)(&B::exprNat, 0)(&B::declVar, "v", 1u, false)(&B::declVarEnd);
       },
       "Invalid array size" + at},
      {"struct { int f; bool g; } s = { h: 1 };",
       [](H& h) {
         // The name h matches no field, which gives the first message; f and g then have no value,
         // which gives the second.
         h(&B::typeName, 0, "int", 0)(&B::structField, "f", 0u) (&B::structFieldEnd)(
             &B::typeName, 0, "bool", 0)(&B::structField, "g", 0u) (&B::structFieldEnd)(
             &B::typeStruct, 0, 2u)(&B::exprNat, 1)(&B::declFieldInit, "h")(
             &B::declInitialiserList, 1u)(&B::declVar, "s", 0u, true)(&B::declVarEnd);
       },
       "Unknown field" + at + "Incomplete initialiser" + at},
      {"struct { int f; bool g; } s = { g: 1, f: 0 };",
       [](H& h) {
         // The values come in the order g, f while the struct declares f, g. No message is
         // expected, so named values are matched by name and not by position.
         h(&B::typeName, 0, "int", 0)(&B::structField, "f", 0u) (&B::structFieldEnd)(
             &B::typeName, 0, "bool", 0)(&B::structField, "g", 0u) (&B::structFieldEnd)(
             &B::typeStruct, 0, 2u)(&B::exprNat, 1)(&B::declFieldInit, "g")(&B::exprNat, 0)(
             &B::declFieldInit, "f")(&B::declInitialiserList, 2u)(&B::declVar, "s", 0u,
                                                                  true)(&B::declVarEnd);
       },
       ""},
      {"bool w = x;",
       [](H& h) {
         // x does not fit a bool either, but a clock is no constant expression, and that is the
         // one message expected.
         h(&B::typeName, 0, "bool", 0)(&B::exprId, "x")(&B::declVar, "w", 0u, true)(&B::declVarEnd);
       },
       "Constant expression expected" + at},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(checkDeclarations(c.calls), c.messages);
  }
}

TEST(TypeCheckerModel, ConstantsGetTheirCheckedValues) {
  H h;
  declareGlobals(h);
  // const int k[2] = {N, N + 1};
  h(&B::typeName, 1, "int", 0)(&B::exprNat, 2)(&B::exprId, "N")(&B::declFieldInit, "")(
      &B::exprId, "N")(&B::exprNat, 1)(&B::exprBinary, PLUS)(&B::declFieldInit, "")(
      &B::declInitialiserList, 2u)(&B::declVar, "k", 1u, true)(&B::declVarEnd);
  // The check also fills the constant valuation, so it has to run before the values are read
  // below.
  TypeChecker checker(&h.system, &h.errors);
  h.system.accept(checker);
  // The values are of use only if the check succeeded; otherwise the test stops and prints the
  // messages.
  ASSERT_FALSE(h.errors.hasErrors()) << h.messages();
  const expression_t value = h.system.getConstantValuation()[h.resolve("k")];
  // The initialiser is stored as a list that carries the array type, not as separate values for
  // each element.
  EXPECT_EQ(value.getKind(), LIST);
  EXPECT_TRUE(value.getType().is(type_t::ARRAY));
  Interpreter interpreter(h.system.getConstantValuation());
  std::vector<int32_t> cells;
  // Evaluating the array appends its elements as plain integers: N gives 3 and N + 1 gives 4.
  interpreter.evaluate(expression_t::createIdentifier({}, h.resolve("k")), cells);
  EXPECT_EQ(cells, (std::vector<int32_t>{3, 4}));
}

TEST(TypeCheckerModel, TemplateParametersAsBounds) {
  struct Case {
    const char* text;
    bool inRecord;
    std::string messages;
  };
  // A constant parameter may bound a plain integer, but not an integer inside a record. The
  // expected text for the record holds the message twice.
  const Case cases[] = {
      {"process P(const int n) { int[0,n] v; }", false, ""},
      {"process P(const int n) { struct { int[0,n] f; } v; }", true,
       "Parameterised types not allowed in records. at /nta/template[1]/declaration;"
       "Parameterised types not allowed in records. at /nta/template[1]/declaration;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H h;
    // The parameter is declared before the process begins, and its name is then used as the upper
    // bound within it. The finished integer type is left for the calls below.
    h(&B::typeName, 1, "int", 0)(&B::declParameter, "n", false, 0u) (&B::declParameterEnd)(
        &B::procBegin, "P", 1u)(&B::exprNat, 0)(&B::exprId, "n")(&B::typeName, 0, "int", 2);
    if (c.inRecord) {
      // The integer type becomes that of the field f, and typeStruct leaves a record in its place,
      // so the declVar below serves both rows.
      h(&B::structField, "f", 0u) (&B::structFieldEnd)(&B::typeStruct, 0, 1u);
    }
    h(&B::declVar, "v", 0u, false) (&B::declVarEnd)(&B::procState, "s", false)(&B::procStateInit,
                                                                               "s")(&B::procEnd);
    ASSERT_FALSE(h.errors.hasErrors()) << h.messages();
    EXPECT_EQ(typeCheckErrors(h), c.messages);
  }
}

// void f(int[0,5] &r) {}  and a call f(w) with w declared int[0,3]: the ranges differ.
TEST(TypeCheckerModel, FunctionArguments) {
  struct Case {
    const char* text;
    std::function<void(H&)> argument;
    // The number of arguments the row pushes; exprCallEnd is told the same number.
    uint32_t arguments;
    std::string messages;
  };
  // The parameter is a reference to int[0,5]. i has exactly that range and is accepted, while w
  // with 0 to 3 is refused although all its values would fit: behind a reference the ranges have
  // to be equal.
  const Case cases[] = {
      {"f(w)", [](H& h) { h(&B::exprId, "w"); }, 1,
       "Range of argument does not match range of formal parameter at /nta/declaration;"},
      {"f(i)", [](H& h) { h(&B::exprId, "i"); }, 1, ""},
      {"f(1)", [](H& h) { h(&B::exprNat, 1); }, 1,
       "Reference parameter requires left value argument at /nta/declaration;"},
      {"f(c)", [](H& h) { h(&B::exprId, "c"); }, 1, "Incompatible argument at /nta/declaration;"},
      {"f()", [](H&) {}, 0, "Too few arguments at /nta/declaration;"},
      {"f(i, i)", [](H& h) { h(&B::exprId, "i")(&B::exprId, "i"); }, 2,
       "Too many arguments at /nta/declaration;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H h;
    declareGlobals(h);
    // w is declared in addition to the shared globals because none of them has a different integer
    // range.
    h(&B::exprNat, 0)(&B::exprNat, 3)(&B::typeName, 0, "int", 2)(&B::declVar, "w", 0u,
                                                                 false)(&B::declVarEnd);
    h(&B::exprNat, 0)(&B::exprNat, 5)(&B::typeName, 0, "int", 2)(&B::declParameter, "r", true, 0u) (
        &B::declParameterEnd)(&B::typeName, 0, "void", 0)(&B::declFuncBegin, "f",
                                                          1u)(&B::declFuncEnd);
    // A call needs a function body to stand in, so g is opened after f has been completed.
    h(&B::typeName, 0, "void", 0)(&B::declFuncBegin, "g", 0u)(&B::exprCallBegin, "f");
    c.argument(h);
    h(&B::exprCallEnd, c.arguments) (&B::exprStatement)(&B::declFuncEnd);
    ASSERT_FALSE(h.errors.hasErrors()) << h.messages();
    EXPECT_EQ(typeCheckErrors(h), c.messages);
  }
}

TEST(TypeCheckerModel, BadInitialiserInAFunctionBodyIsReported) {
  // void f() { int v[2] = {1}; v[0] = 1; }
  H h;
  // The array has two elements and the list only one. The builder accepts this, so the mismatch is
  // left for the checker to find.
  h(&B::typeName, 0, "void", 0)(&B::declFuncBegin, "f", 0u)(&B::typeName, 0, "int", 0)(
      &B::exprNat, 2)(&B::exprNat, 1)(&B::declFieldInit, "")(&B::declInitialiserList, 1u)(
      &B::declVar, "v", 1u, true) (&B::declVarEnd)(&B::exprId, "v")(&B::exprNat, 0) (&B::exprArray)(
      &B::exprNat, 1)(&B::exprAssignment, ASSIGN) (&B::exprStatement)(&B::declFuncEnd);
  ASSERT_FALSE(h.errors.hasErrors()) << h.messages();
  TypeChecker checker(&h.system, &h.errors);
  // A bad initialiser in a function body has to end as a message in the handler and not as an
  // exception out of the walk.
  EXPECT_NO_THROW(h.system.accept(checker));
  EXPECT_EQ(h.messages(), "Missing fields in initialiser;");
  // The function assigns only its local, which is not part of the state.
  const function_t& f = h.system.getGlobals().functions.front();
  // The assignment to v[0] is still recorded as a change of f, as its single entry.
  EXPECT_EQ(f.changes.size(), 1u);
}

TEST(TypeCheckerModel, Instances) {
  struct Case {
    const char* text;
    // Chooses the header of P: int &n if true, const int n if false.
    bool reference;
    std::function<void(H&)> argument;
    std::string messages;
  };
  // A constant parameter needs an argument that is itself constant, so 2 is accepted and the
  // variable i is not. A reference needs a fixed variable: i is accepted, the constant N is not,
  // and neither is a[i], where the element depends on the value of i.
  const Case cases[] = {
      {"P(const int n) with 2", false, [](H& h) { h(&B::exprNat, 2); }, ""},
      {"P(const int n) with i", false, [](H& h) { h(&B::exprId, "i"); },
       "Incompatible argument at /nta/instantiation;"},
      {"P(int &n) with i", true, [](H& h) { h(&B::exprId, "i"); }, ""},
      {"P(int &n) with N", true, [](H& h) { h(&B::exprId, "N"); },
       "Incompatible argument at /nta/instantiation;"},
      {"P(int &n) with a[i]", true,
       [](H& h) { h(&B::exprId, "a")(&B::exprId, "i")(&B::exprArray); },
       "Incompatible argument at /nta/instantiation;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H h;
    declareGlobals(h);
    // The const prefix 1 goes with passing by value and 0 with the reference, so the one flag sets
    // both arguments.
    h(&B::typeName, c.reference ? 0 : 1, "int", 0)(&B::declParameter, "n", c.reference, 0u) (
        &B::declParameterEnd)(&B::procBegin, "P", 1u)(&B::procState, "s", false)(
        &B::procStateInit, "s") (&B::procEnd)(&B::instantiationBegin, "I", "P");
    // The argument has to be pushed between the begin and the end of the instantiation, which
    // takes one.
    c.argument(h);
    h(&B::instantiationEnd, "I", "P", 1u)(&B::process, "I");
    ASSERT_FALSE(h.errors.hasErrors()) << h.messages();
    EXPECT_EQ(typeCheckErrors(h), c.messages);
  }
}

// void f(<parameter>) {} and void g() { f(<argument>); }
TEST(TypeCheckerModel, ArgumentKinds) {
  struct Case {
    const char* text;
    std::function<void(H&)> parameter;
    // The name of a shared global, which is looked up when the call is built.
    const char* argument;
    std::string messages;
  };
  // Captures the prefix by value, since the inner function is called only in the loop below. The
  // parameter is a reference because channels cannot be passed by value.
  auto channel = [](int32_t prefix) {
    return [prefix](H& h) { h(&B::typeName, prefix, "chan", 0)(&B::declParameter, "p", true, 0u); };
  };
  auto record = [](H& h) {
    h(&B::typeName, 0, "int", 0)(&B::structField, "f", 0u) (&B::structFieldEnd)(
        &B::typeStruct, 0, 1u)(&B::declParameter, "p", true, 0u);
  };
  auto array = [](int32_t size) {
    return [size](H& h) {
      // The size is pushed after the element type, and the 1 in declParameter says that there is
      // one dimension to take.
      h(&B::typeName, 0, "int", 0)(&B::exprNat, size)(&B::declParameter, "p", false, 1u);
    };
  };
  const std::string at = " at /nta/declaration;";
  // For channels the direction counts: a plain channel may be passed where an urgent one is
  // expected, but the urgent u fits neither a plain nor a broadcast parameter. For arrays the
  // sizes must be equal, so a with 3 elements does not fit a parameter of 2.
  const Case cases[] = {
      {"urgent chan &p with c", channel(2), "c", ""},
      {"chan &p with u", channel(0), "u", "Incompatible channel type" + at},
      {"broadcast chan &p with u", channel(4), "u", "Incompatible channel type" + at},
      {"struct { int f; } &p with i", record, "i", "Incompatible argument" + at},
      {"int a[2] with a (three elements)", array(2), "a",
       "Parameter array size does not match argument array size" + at},
      {"int a[3] with i", array(3), "i", "Incompatible argument to array parameter" + at},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H h;
    declareGlobals(h);
    // Leaves one parameter declared but not closed; the next line ends it and gives it to f.
    c.parameter(h);
    h (&B::declParameterEnd)(&B::typeName, 0, "void", 0)(&B::declFuncBegin, "f",
                                                         1u)(&B::declFuncEnd);
    // exprArg comes after each argument with its index, here 0, and before exprCallEnd closes the
    // call with the count of 1.
    h(&B::typeName, 0, "void", 0)(&B::declFuncBegin, "g", 0u)(&B::exprCallBegin, "f")(
        &B::exprId, c.argument)(&B::exprArg, 0u)(&B::exprCallEnd,
                                                 1u) (&B::exprStatement)(&B::declFuncEnd);
    ASSERT_FALSE(h.errors.hasErrors()) << h.messages();
    EXPECT_EQ(typeCheckErrors(h), c.messages);
  }
}

}  // namespace
}  // namespace Quill

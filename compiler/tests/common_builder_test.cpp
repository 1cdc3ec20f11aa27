// The compiler end to end on small models: registry names, initial values, the code of the
// assignment family, functions and their calls, select expansion, clock constraints and the
// errors a type-checked model can still meet.

#include "compiler/common_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "compiler/compile_error.h"
#include "compiler/tests/compiled_model.h"
#include "property/and_or_expr.h"
#include "property/clock_expr.h"
#include "property/deadlock_hook.h"
#include "state/runtime_error.h"
#include "state/variable.h"

namespace compiler::test {
namespace {

// One process P with one edge from a to b carrying `labels` (guard, sync, assign, select).
std::string oneEdge(const std::string& globals, const std::string& locals,
                    const std::string& labels) {
  return globals + "\nprocess P() { " + locals + " state l0, l1; init l0; trans l0 -> l1 { " +
         labels + " }; }\nsystem P;";
}

// Arrays and records become one entry for each scalar, in declaration order, and a template's own
// variables are repeated for each instance under its name. With N = 2, v[N] gives P1.v[0] and
// P1.v[1], then the same pair for P2.
TEST(CommonBuilder, RegistersVariablesWithTheirNames) {
  CompiledModel m("int a[3]; struct { int x; bool y[2]; } r; meta int m; clock c;\n"
                  "bool flag = true; const int N = 2; int[1,5] low;\n"
                  "process P(const int id) { clock x; int[0,N] v[N]; state s; init s; }\n"
                  "P1 = P(1); P2 = P(2); system P1, P2;");
  ASSERT_TRUE(m.ok()) << m.errors();
  // The constant N and the constant parameter id have no entry, because constants take no place in
  // the state. The meta variable m is listed apart, after the bar.
  EXPECT_EQ(m.integerNames(),
            "a[0] a[1] a[2] r.x r.y[0] r.y[1] flag low P1.v[0] P1.v[1] P2.v[0] P2.v[1] | m");
  // The reference clock t(0) comes first, so the first declared clock has index 1.
  EXPECT_EQ(m.clockNames(), "t(0) c P1.x P2.x");
  StateHandle s = m.initial();
  EXPECT_EQ(CompiledModel::value(*s, "flag"), 1);
  EXPECT_EQ(CompiledModel::value(*s, "low"), 1);  // 0 is outside [1,5]: the lower bound
  EXPECT_EQ(CompiledModel::value(*s, "a[2]"), 0);
}

TEST(CommonBuilder, UpdatesComputeTheirValues) {
  struct Case {
    const char* update;
    const char* variable;
    int32_t expected;
  };
  // Parts separated by commas run left to right, and n starts at 0 in each case because each
  // compiles its own model. Where n++ is read, the old value is used: a[0] gets 3 while a later
  // read of n gives 4. Division truncates towards zero, so -7 % 2 is -1. The || and && cases would
  // divide by zero if their right side ran.
  const Case cases[] = {
      {"a[1] = 5", "a[1]", 5},
      {"b = 7", "b", 1},  // a boolean stores 1
      {"n = 3, n += 4", "n", 7},
      {"n = 3, n -= 4", "n", -1},
      {"n = 7, n *= 3", "n", 21},
      {"n = 7, n /= 2", "n", 3},
      {"n = 7, n %= 4", "n", 3},
      {"n = 6, n &= 3", "n", 2},
      {"n = 6, n |= 1", "n", 7},
      {"n = 6, n ^= 3", "n", 5},
      {"n = 3, n <<= 2", "n", 12},
      {"n = 12, n >>= 2", "n", 3},
      {"n = 3, ++n", "n", 4},
      {"n = 3, --n", "n", 2},
      {"n = 3, a[0] = n++", "a[0]", 3},
      {"n = 3, a[0] = n++, a[1] = n", "a[1]", 4},
      {"n = 3, a[0] = n--", "a[0]", 3},
      {"n = 1, a[n > 0 ? n : 2] = 9", "a[1]", 9},
      {"n = 2, a[0] = (n > 1 ? n : 5) + 1", "a[0]", 3},  // id branch read, value branch
      {"n = 0, a[0] = (n > 1 ? 5 : n) + 1", "a[0]", 1},  // value branch, id branch read
      {"n = 1, (n > 0 ? a[0] : a[1]) = 4", "a[0]", 4},   // both branches are ids
      {"n = 0, b = n == 0 || a[5 / n] > 0", "b", 1},     // || does not evaluate its right side
      {"n = 1, b = n == 0 && 1 / (n - 1) > 0", "b", 0},  // nor && when the left fails
      {"r.y = 3, s = r", "s.y", 3},
      {"n = -7 % 2", "n", -1},
      {"n = 5 <? 3", "n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    // All cases share these globals. r and s have the same record type, so s = r exercises the
    // copy of a whole aggregate.
    CompiledModel m(oneEdge("int n; bool b; int a[3]; struct { int x; int y; } r, s;", "",
                            std::string("assign ") + c.update + ";"));
    ASSERT_TRUE(m.ok()) << m.errors();
    // The arguments are the process and the edge within it; the result is the state after that
    // edge's update.
    StateHandle s = m.after(0, 0);
    EXPECT_EQ(CompiledModel::value(*s, c.variable), c.expected);
  }
}

TEST(CommonBuilder, AssignmentCodeSequences) {
  CompiledModel m(oneEdge("int x[3];", "", "assign x[1] = 5;"));
  ASSERT_TRUE(m.ok()) << m.errors();
  // The cast gives access to the byte code, and a null result means the update was compiled to
  // something other than a program expression.
  const auto* update = dynamic_cast<const ProgramExpression*>(m.edge(0, 0).update.get());
  ASSERT_NE(update, nullptr);
  const std::vector<int32_t>& code = update->program->getCode();
  // The search is for the array itself, which holds its elements as children. The -1 stays if no
  // variable has that name, and the check after the loop stops the test before it is used as an
  // id.
  int32_t x = -1;
  for (uint32_t id = 0; id < update->program->getVariables().size(); ++id) {
    if (update->program->getVariables().get(static_cast<int32_t>(id))->name == "x")
      x = static_cast<int32_t>(id);
  }
  ASSERT_GE(x, 0);
  // The constant index names the element itself: no array instruction is left.
  const int32_t x1 = update->program->getVariables().get(x)->child(1)->id;
  // The program is shared by the whole model, so the listing starts at this expression's entry. It
  // runs to the end of the code, which means the comparison also requires that nothing was emitted
  // after this update.
  std::vector<int32_t> listing(code.begin() + update->entry, code.end());
  // The l-value is pushed as an id and the right side as a value. There is no OP_POP before the
  // halt, since the assignment's result is left on the stack as the value of the expression.
  const std::vector<int32_t> expected{OP_PUSH, x1, OP_PUSH, 5, OP_ASSIGN, OP_HALT};
  EXPECT_EQ(listing, expected);
  EXPECT_TRUE(update->isStraightLine());
}

TEST(CommonBuilder, FunctionsAndCalls) {
  struct Case {
    const char* declarations;
    const char* update;
    int32_t expected;  // of n
  };
  // Parameters are static variables, so a nested call shares them with the outer one. In f(1, f(2,
  // 3)) the inner call gives -1 and the outer must still see a = 1, for 1 - (-1) = 2; storing the
  // 1 before the inner call ran would leave a = 2 and give 3. In loops(), the while adds 0 + 1 + 2
  // + 3 = 6, the do loop counts up to 10 and the for adds 300. Locals restart on each call, so
  // fresh() gives 1 both times, and ranged() starts at 5 because 0 is outside its range.
  const Case cases[] = {
      {"int f(int a, int b) { return a - b; }", "n = f(1, f(2, 3))", 2},
      {"int max2(int a, int b) { return a > b ? a : b; }", "n = max2(4, max2(9, 2))", 9},
      {"void inc(int &v) { v++; }", "n = 4, inc(n)", 5},
      {"int twice(const int &v) { return 2 * v; }", "n = twice(3 + 4)", 14},
      {"int sum(int v[3]) { int s = 0; for (i : int[0,2]) { s += v[i]; } return s; }",
       "a[0] = 1, a[1] = 2, a[2] = 3, n = sum(a)", 6},
      {"int loops() { int i = 0; int s = 0; while (i < 4) { s += i; i++; } "
       "do { s++; } while (s < 10); for (i = 0; i < 3; i++) s += 100; return s; }",
       "n = loops()", 310},
      {"int fresh() { int v; v++; return v; }", "n = fresh() + fresh()", 2},
      {"int ranged() { int[5,9] v; return v; }", "n = ranged()", 5},
      {"bool odd(int v) { return v % 2; }", "n = odd(7) + odd(9)", 2},
      {"int early(int v) { if (v > 0) { return 1; } else { return 2; } }",
       "n = early(1) * 10 + early(0)", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    CompiledModel m(oneEdge(std::string("int n; int a[3];\n") + c.declarations, "",
                            std::string("assign ") + c.update + ";"));
    ASSERT_TRUE(m.ok()) << m.errors();
    StateHandle s = m.after(0, 0);
    EXPECT_EQ(CompiledModel::value(*s, "n"), c.expected);
  }
}

// Whether the code of the program expression from its entry to its halt holds a call.
bool callsAFunction(const ProgramExpression& expression) {
  // The scan is linear and does not follow jumps, so calls in both branches of a conditional are
  // found.
  const std::vector<int32_t>& code = expression.program->getCode();
  for (auto pc = static_cast<size_t>(expression.entry); pc < code.size();) {
    if (code[pc] == OP_CALL) return true;
    // Stopping here keeps the scan out of code that belongs to whatever was emitted next in the
    // shared program.
    if (code[pc] == OP_HALT) return false;
    // Operands must be stepped over, or an operand that happens to equal OP_CALL or OP_HALT would
    // be taken for an instruction.
    pc += hasOperand(code[pc]) ? 2 : 1;
  }
  return false;
}

TEST(CommonBuilder, BodiesThatRunStraightAreCopiedIntoTheirCalls) {
  struct Case {
    const char* declarations;
    const char* update;
    bool called;
  };
  // A body qualifies when it is short and reaches its return without branching. loops() jumps back
  // and early() has a conditional return, so both stay real calls. For h(), finding no call shows
  // that g() was copied into h() and the result was copied again into the update.
  const Case cases[] = {
      {"int front() { return a[0]; }", "n = front()", false},
      {"void put(int v) { a[n++] = v; }", "put(4)", false},
      {"int f(int a, int b) { return a - b; }", "n = f(1, f(2, 3))", false},
      {"int g() { return 2; } int h() { return g() + 1; }", "n = h()", false},
      {"int loops() { int s = 0; while (s < 4) { s++; } return s; }", "n = loops()", true},
      {"int early(int v) { if (v > 0) { return 1; } return 2; }", "n = early(1)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    CompiledModel m(oneEdge(std::string("int n; int a[3];\n") + c.declarations, "",
                            std::string("assign ") + c.update + ";"));
    ASSERT_TRUE(m.ok()) << m.errors();
    const auto* update = dynamic_cast<const ProgramExpression*>(m.edge(0, 0).update.get());
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(callsAFunction(*update), c.called);
  }
}

// A value parameter that is not constant becomes a variable of each instance, initialised from its
// argument, so the edge can assign it. The constant parameter c is replaced by its value and does
// not appear among the names.
TEST(CommonBuilder, AssignedValueParametersAreProcessVariables) {
  CompiledModel m("process P(int v, const int c) { state l0; init l0; "
                  "trans l0 -> l0 { assign v = v + c; }; }\n"
                  "P1 = P(3, 2); P2 = P(5, 1); system P1, P2;");
  ASSERT_TRUE(m.ok()) << m.errors();
  EXPECT_EQ(m.integerNames(), "P1.v P2.v");
  // This takes the edge of P2 only: its v goes from 5 to 5 + 1 = 6, while P1.v keeps its argument
  // 3.
  StateHandle s = m.after(1, 0);
  EXPECT_EQ(CompiledModel::value(*s, "P1.v"), 3);
  EXPECT_EQ(CompiledModel::value(*s, "P2.v"), 6);
}

TEST(CommonBuilder, SelectExpandsEdgesFirstVariableFastest) {
  CompiledModel m(
      oneEdge("int n; int k;", "", "select i : int[0,2], j : int[0,1]; assign n = i, k = j;"));
  ASSERT_TRUE(m.ok()) << m.errors();
  const model::Process& p = *m.system->getProcess(0);
  // Three values of i times two of j give six copies of the one written edge.
  ASSERT_EQ(p.edges.size(), 6u);
  std::string order;
  for (uint32_t k = 0; k < 6; ++k) {
    // The copies keep the number of the edge they came from, so the number does not tell them
    // apart; their position in p.edges does.
    EXPECT_EQ(p.edges[k]->number, 0);
    StateHandle s = m.after(0, k);
    order += std::to_string(CompiledModel::value(*s, "n")) +
             std::to_string(CompiledModel::value(*s, "k")) + " ";
  }
  // Each pair is i then j, and copy k has i = k % 3 and j = k / 3. For k = 4 that is i = 1 and j =
  // 1, printed as 11.
  EXPECT_EQ(order, "00 10 20 01 11 21 ");
}

TEST(CommonBuilder, EdgeWithoutSynchronisationIsTau) {
  CompiledModel m(oneEdge("chan c[2];", "", ""));
  ASSERT_TRUE(m.ok()) << m.errors();
  // The declared channels must not show up here, since the edge names none of them.
  EXPECT_EQ(m.edge(0, 0).syncText, "tau");
  EXPECT_TRUE(m.edge(0, 0).syncChannels.empty());
}

TEST(CommonBuilder, SynchronisationsListTheirChannels) {
  CompiledModel m("chan c[3]; int[0,2] n;\n"
                  "process P() { state a; init a; trans a -> a { sync c[1]!; }, "
                  "a -> a { sync c[n]?; }; }\nsystem P;");
  ASSERT_TRUE(m.ok()) << m.errors();
  // Channels are counted from 1, which lets the sign carry the direction: positive for sending,
  // negative for receiving. c[1] is the second element, hence 2.
  EXPECT_EQ(m.edge(0, 0).syncChannels, (std::set<int32_t>{2}));
  // The index n is a variable, so the channel is not known when the edge is compiled, and every
  // element of c is listed.
  EXPECT_EQ(m.edge(0, 1).syncChannels, (std::set<int32_t>{-1, -2, -3}));
}

// The items of a single clock relation in the clock guard.
std::vector<std::string> items(const verifier::TCTLExpressionRef& guard,
                               model::GlobalState& state) {
  std::vector<std::string> out;
  const auto* clocks = dynamic_cast<const verifier::ClockExpr*>(guard.get());
  // A marker is returned instead of dereferencing null, so the mismatch shows up as readable text
  // in the failed comparison.
  if (clocks == nullptr) return {"not a clock expression"};
  for (const auto& item : clocks->items) {
    out.push_back(std::to_string(item.first->evaluate(state)) + " " +
                  std::to_string(item.second->evaluate(state)) + " " +
                  std::to_string(item.bound->evaluate(state)) + (item.strict ? " <" : " <="));
  }
  return out;
}

TEST(CommonBuilder, ClockRelationsNormalise) {
  struct Case {
    const char* guard;
    std::vector<std::string> items;  // first clock, second clock, bound, relation
  };
  // Each relation is brought to the form first - second < bound or <= bound, with clock 0 as the
  // reference, x as 1 and y as 2. A lower bound swaps the clocks and negates the number: x > 3
  // becomes 0 - x < -3. An equality needs two items, one for each direction. In the last case n ==
  // 4 is an integer test, so it is left out of the clock guard.
  const Case cases[] = {
      {"x > 3", {"0 1 -3 <"}},
      {"x >= 3", {"0 1 -3 <="}},
      {"x < 3", {"1 0 3 <"}},
      {"3 < x", {"0 1 -3 <"}},
      {"x == y + 2", {"2 1 -2 <=", "1 2 2 <="}},
      {"x - y <= n + 1", {"1 2 5 <="}},
      {"x + 2 <= y", {"1 2 -2 <="}},
      {"x > 3 && y < 4 && n == 4", {"0 1 -3 <", "2 0 4 <"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guard);
    CompiledModel m(oneEdge("clock x, y; int n = 4;", "", std::string("guard ") + c.guard + ";"));
    ASSERT_TRUE(m.ok()) << m.errors();
    // Bounds such as n + 1 are evaluated in a state; here n is 4, which gives the 5 expected
    // above.
    StateHandle s = m.initial();
    EXPECT_EQ(items(m.edge(0, 0).clockGuard, *s), c.items);
  }
}

TEST(CommonBuilder, ConstantClockBoundsOutOfRangeAreModelErrors) {
  CompiledModel m("clock x;\nprocess P() { state a { x <= 2000000 }; init a; }\nsystem P;");
  EXPECT_FALSE(m.ok());
  EXPECT_EQ(m.errors(), "Clock bound out of range: 2000000 (the limit is 1048575)@2:25\n");
  ASSERT_EQ(m.handler.getErrors().size(), 1u);
  EXPECT_EQ(m.handler.getErrors()[0].xpath,
            "/nta/template[1]/location[1]/label[@kind=\"invariant\"]");
}

// The message names the bound as the guard writes it, whichever way it was normalised.
TEST(CommonBuilder, ClockBoundOutOfRangeKeepsTheWrittenSign) {
  struct Case {
    const char* guard;
    const char* bound;  // as the message gives it
  };
  // Lower bounds such as x >= 2000000 are stored negated, as -2000000, yet the message must show
  // the positive number. For x - y >= -2000000 it is the other way round, and the written minus
  // sign has to survive.
  const Case cases[] = {
      {"x <= 2000000", "2000000"},       {"x >= 2000000", "2000000"},
      {"x > 2000000", "2000000"},        {"2000000 <= x", "2000000"},
      {"2000000 > x", "2000000"},        {"x - y >= -2000000", "-2000000"},
      {"x == 2000000", "2000000"},       {"-2000000 <= x - y", "-2000000"},
      {"x >= 2000000000", "2000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guard);
    CompiledModel m(oneEdge("clock x, y;", "", std::string("guard ") + c.guard + ";"));
    // Only the text before the limit in parentheses is compared. If there were no error at all,
    // the substring would be empty and the comparison would fail, so no separate check is needed.
    EXPECT_EQ(m.errors().substr(0, m.errors().find(" (")),
              std::string("Clock bound out of range: ") + c.bound);
  }
}

TEST(CommonBuilder, ComputedClockBoundsOutOfRangeFailWhenEvaluated) {
  struct Case {
    const char* guard;
    const char* message;
  };
  // The bound is a variable, so the model compiles and the range can only be checked once a state
  // supplies the value. For x >= n the message again shows the value of n, without the sign of the
  // normalised form.
  const Case cases[] = {
      {"x < n", "Clock bound 2000000 out of range at line 2"},
      {"x >= n", "Clock bound 2000000 out of range at line 2"},
      {"n < x", "Clock bound 2000000 out of range at line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guard);
    CompiledModel m(
        oneEdge("clock x; int[0,2000000] n = 2000000;", "", std::string("guard ") + c.guard + ";"));
    ASSERT_TRUE(m.ok()) << m.errors();
    StateHandle s = m.initial();
    // The exception is caught by hand so that its text can be compared. The failure inside the try
    // is reached only when evaluation returns normally.
    try {
      m.edge(0, 0).clockGuard->evaluate(*s);
      ADD_FAILURE() << "no evaluation error";
    } catch (const model::CannotEvaluateExpression& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// An increment statement whose value nobody reads is compiled without keeping the old value;
// it still assigns through the range check, so stepping past the bound fails as before.
TEST(CommonBuilder, DiscardedIncrementsStillCheckTheRange) {
  struct Case {
    const char* body;
    int32_t expected;  // of n, or -1 when the update must fail
  };
  // Stepping from 3 to 4 or from 0 to -1 leaves [0,3] and must fail. The loop case ends normally:
  // the step that makes v 3 is allowed, and the condition v < 3 then stops the loop before another
  // step.
  const Case cases[] = {
      {"int[0,3] v = 2; v++; return v;", 3},
      {"int[0,3] v = 3; v++; return v;", -1},
      {"int[0,3] v = 0; v--; return v;", -1},
      {"int[0,3] v = 1; for (v = 0; v < 3; v++) {} return v;", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    CompiledModel m(
        oneEdge(std::string("int n;\nint f() {\n") + c.body + "\n}", "", "assign n = f();"));
    ASSERT_TRUE(m.ok()) << m.errors();
    StateHandle s = m.initial();
    if (c.expected >= 0) {
      m.edge(0, 0).update->evaluate(*s);
      EXPECT_EQ(CompiledModel::value(*s, "n"), c.expected);
      continue;
    }
    try {
      m.edge(0, 0).update->evaluate(*s);
      ADD_FAILURE() << "no evaluation error";
    } catch (const model::CannotEvaluateExpression& e) {
      EXPECT_STREQ(e.what(), "Assignment to variable v at line 3 is out of range");
    }
  }
}

TEST(CommonBuilder, FieldOfAProcessResolvesByName) {
  // The typedef and the parameter come before the location in the template's frame.
  CompiledModel m("process P(const int id) { typedef int[0,3] small; small v = id; "
                  "state first, second; init second; }\nP1 = P(2); system P1;");
  ASSERT_TRUE(m.ok()) << m.errors();
  const Quill::symbol_t process = m.global("P1");
  // The symbol's data is untyped, so this cast is valid only because P1 names a process instance.
  const auto* instance = static_cast<const Quill::process_t*>(process.getData());
  const Quill::position_t here;
  auto field = [&](const char* name) {
    // The index counts every symbol of the template's frame, the parameter and the typedef
    // included, so it is not the location's index among the locations.
    const int32_t index = instance->templ->frame.getIndexOf(name);
    // The type is given as BOOL even for the integer v; the comparison with 2 further down still
    // has to read its full value.
    return Quill::expression_t::createDot(
        here, Quill::expression_t::createIdentifier(here, process), index, Quill::type_t::BOOL);
  };
  StateHandle s = m.initial();
  // Used as a property, a location is true while the process is in it, and the init clause names
  // second.
  EXPECT_FALSE(m.builder->compileProperty(field("first"))->evaluate(*s));
  EXPECT_TRUE(m.builder->compileProperty(field("second"))->evaluate(*s));
  auto value = Quill::expression_t::createBinary(here, Quill::EQ, field("v"),
                                                 Quill::expression_t::createConstant(here, 2),
                                                 Quill::type_t::BOOL);
  EXPECT_TRUE(m.builder->compileProperty(value)->evaluate(*s));
}

TEST(CommonBuilder, DeadlockNeedsAFactory) {
  CompiledModel m(oneEdge("", "", ""));
  ASSERT_TRUE(m.ok()) << m.errors();
  EXPECT_THROW(m.builder->compileProperty(Quill::expression_t::createDeadlock({})), CompileError);
  // The factory's result is only tested for being non-null and is not evaluated, so an expression
  // without operands is enough here.
  m.builder->setDeadlockFactory([](model::System*) -> verifier::TCTLExpressionRef {
    return new verifier::AndExpr(nullptr, nullptr);
  });
  EXPECT_NE(m.builder->compileProperty(Quill::expression_t::createDeadlock({})), nullptr);
}

TEST(CommonBuilder, ClockResets) {
  struct Case {
    const char* update;
    bool resets;
  };
  const Case cases[] = {{"x = 0", false}, {"x = 3", true}, {"x = Z", false}, {"set(x)", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    CompiledModel m(oneEdge("clock x; const int Z = 0; void set(clock &c) { c = 2; }", "",
                            std::string("assign ") + c.update + ";"));
    ASSERT_TRUE(m.ok()) << m.errors();
    // set() is declared in every case and gives a clock 2.
    EXPECT_TRUE(m.builder->hasClockResets());
  }
  // Z is a constant 0, so x = Z counts as an ordinary reset to zero. Without the function that
  // gives a clock 2, nothing in this model sets the flag.
  CompiledModel plain(oneEdge("clock x; const int Z = 0;", "", "assign x = Z;"));
  ASSERT_TRUE(plain.ok());
  EXPECT_FALSE(plain.builder->hasClockResets());
}

TEST(CommonBuilder, DeepExpressionsCompileWithoutDeepRecursion) {
  std::string sum = "n = 0";
  // Addition groups to the left, so this builds a tree about 5000 levels deep, which recursion
  // over each level would have to follow on the call stack.
  for (int k = 0; k < 5000; ++k) sum += " + 1";
  CompiledModel m(oneEdge("int[0,10000] n;", "", "assign " + sum + ";"));
  ASSERT_TRUE(m.ok()) << m.errors();
  StateHandle s = m.after(0, 0);
  EXPECT_EQ(CompiledModel::value(*s, "n"), 5000);
}

// A file that cannot be opened yields an empty string rather than an error, so the failure shows
// up in the caller's checks.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The wire form of a state: locations, then the minimal zone with every clock at zero (a
// cycle of x_i - x_(i+1) <= 0), then the values.
std::string zeroState(int processes, int clocks, int values) {
  std::string text;
  // Every process is taken to start in its location 0, so the helper only fits models where that
  // holds.
  for (int k = 0; k < processes; ++k) text += "0\n";
  text += ".\n";
  // The count includes the reference clock at index 0. The modulo closes the cycle: with 3 clocks
  // the pairs are 0 1, 1 2 and 2 0, each with bound 0, which forces all clocks to be equal to the
  // reference.
  for (int k = 0; k < clocks; ++k) {
    text += std::to_string(k) + "\n" + std::to_string((k + 1) % clocks) + "\n0\n.\n";
  }
  text += ".\n";
  for (int k = 0; k < values; ++k) text += "0\n";
  return text + ".\n";
}

TEST(CommonBuilder, CompilesTheExampleModels) {
  struct Case {
    const char* file;
    std::string initialState;
  };
  // The numbers are processes, clocks and stored values, so a change in how many variables or
  // clocks a model registers breaks the comparison even when all of them are zero.
  const Case cases[] = {
      {"fischer.xml", zeroState(4, 5, 1)},
      {"train-gate.xml", zeroState(7, 7, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CompiledModel m(readFile(std::string(ZK_EXAMPLES_DIR) + "/" + c.file));
    ASSERT_TRUE(m.ok()) << m.errors();
    StateHandle s = m.initial();
    EXPECT_EQ(CompiledModel::print(*s, true), c.initialState);
  }
}

}  // namespace
}  // namespace compiler::test

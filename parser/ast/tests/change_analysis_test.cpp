/*
 * Checks which symbols an expression or a function body may write or depend on. The fixture builds
 * two functions by hand: one assigns a global, the other calls it from inside a branch. A visitor
 * collects the writes of a body into the function's own set of changes, and a call to that
 * function is then judged by this set, so a callee has to be analysed before its caller. The
 * second test puts single expressions to three queries and expects two of them to agree about g.
 */
#include "parser/ast/change_analysis.h"

#include <gtest/gtest.h>

#include <memory>

#include "parser/ast/statement.h"
#include "parser/ast/system.h"

namespace Quill {
namespace {

position_t nowhere;

expression_t number(int32_t v) { return expression_t::createConstant(nowhere, v); }
expression_t id(const symbol_t& s) { return expression_t::createIdentifier(nowhere, s); }
expression_t assign(const expression_t& l, const expression_t& r) {
  return expression_t::createBinary(nowhere, ASSIGN, l, r, l.getType());
}
// The callee's identifier becomes operand 0 and the arguments follow it, so call(f, {x}) builds a
// node with two operands.
expression_t call(const symbol_t& f, std::vector<expression_t> arguments = {}) {
  arguments.insert(arguments.begin(), id(f));
  return expression_t::createNary(nowhere, FUNCALL, arguments, type_t::VOID);
}

// void setG() { g = 1; }   void callsSetG(int& r) { int l; l = 2; setG(); r++; }
class ChangeAnalysisTest : public ::testing::Test {
protected:
  // The body built for caller is l = 2; if (h) { setG(); } else r++; so the call sits in a nested
  // block and the write to r in an else branch. A visitor that skips either branch loses g or r
  // from the result.
  void SetUp() override {
    declarations_t* globals = &system.getGlobals();
    g = system.addVariable(globals, type_t::INT, "g", {})->uid;
    h = system.addVariable(globals, type_t::INT, "h", {})->uid;
    setG = makeFunction("setG", frame_t::createFrame());
    setG->body->push(std::make_unique<ExprStatement>(assign(id(g), number(1))));

    // The parameter has to be in this frame before makeFunction runs, because that call builds the
    // function type from the frame and adds its symbols to the scope of the body.
    frame_t parameters = frame_t::createFrame();
    r = parameters.addSymbol("r", type_t::INT.setPrefix(true, type_t::REFERENCE));
    caller = makeFunction("caller", parameters);
    l = caller->body->frame.addSymbol("l", type_t::INT);
    caller->body->push(std::make_unique<ExprStatement>(assign(id(l), number(2))));
    auto body = std::make_unique<BlockStatement>(frame_t::createFrame(caller->body->frame));
    body->push(std::make_unique<ExprStatement>(call(setG->uid)));
    caller->body->push(
        std::make_unique<IfStatement>(id(h), std::move(body),
                                      std::make_unique<ExprStatement>(expression_t::createUnary(
                                          nowhere, POSTINCREMENT, id(r), type_t::INT))));
  }
  // Registers a function without return value and gives it an empty body, to which the caller
  // pushes statements. The scope of the body has the globals as its parent and holds the
  // parameters. The function itself comes back through the last argument of addFunction.
  function_t* makeFunction(const char* name, const frame_t& parameters) {
    function_t* f = nullptr;
    system.addFunction(&system.getGlobals(), type_t::createFunction(parameters, type_t::VOID), name,
                       f);
    frame_t scope = frame_t::createFrame(system.getGlobals().frame);
    scope.add(parameters);
    f->body = std::make_shared<BlockStatement>(scope);
    return f;
  }
  // The visitor gets f->changes itself as its target, so the result stays with the function for
  // later analyses.
  void analyse(function_t* f) {
    CollectChangesVisitor visitor(f->changes);
    f->body->accept(visitor);
  }

  TimedAutomataSystem system;
  symbol_t g, h, r, l;
  function_t* setG = nullptr;
  function_t* caller = nullptr;
};

TEST_F(ChangeAnalysisTest, CallersInheritTheChangesOfCallees) {
  // This must come first: g reaches the changes of caller through setG->changes, which is empty
  // until setG is analysed.
  analyse(setG);
  analyse(caller);
  EXPECT_EQ(setG->changes, (symbol_set_t{g}));
  // The local l and the reference parameter r are written too; the then-branch inside the
  // if statement is reached.
  EXPECT_EQ(caller->changes, (symbol_set_t{g, l, r}));
}

TEST_F(ChangeAnalysisTest, EffectsOfExpressions) {
  // The case "setG()" expects a write to g, which is known from this analysis and not from the
  // call expression alone.
  analyse(setG);
  const symbol_set_t onlyG{g};
  const symbol_set_t onlyH{h};
  // In h[g] the written symbol is h, while g is merely read as the index.
  const expression_t element =
      expression_t::createBinary(nowhere, ARRAY_ACCESS, id(h), id(g), type_t::INT);
  frame_t refParameters = frame_t::createFrame();
  refParameters.addSymbol("p", type_t::INT.setPrefix(true, type_t::REFERENCE));
  // Both functions taking a reference keep an empty body and are not analysed, so their cases rest
  // on the parameter type: a plain reference counts as a possible write to the argument, a
  // constant one does not.
  function_t* byReference = makeFunction("byReference", refParameters);
  frame_t constParameters = frame_t::createFrame();
  constParameters.addSymbol("p", type_t::INT.setPrefix(true, type_t::REFERENCE | type_t::CONSTANT));
  function_t* byConstReference = makeFunction("byConstReference", constParameters);
  struct Case {
    const char* text;
    expression_t e;
    bool changesG;
    bool dependsOnH;
  };
  // In the last case either branch can be the target of the assignment, so g counts as written,
  // and the condition makes the whole depend on h.
  const Case cases[] = {
      {"g = h", assign(id(g), id(h)), true, true},
      {"h[g] = 1 writes h, not g", assign(element, number(1)), false, true},
      {"setG()", call(setG->uid), true, false},
      {"byReference(g)", call(byReference->uid, {id(g)}), true, false},
      {"byConstReference(g)", call(byConstReference->uid, {id(g)}), false, false},
      {"g++ inside a sum",
       expression_t::createBinary(
           nowhere, PLUS, expression_t::createUnary(nowhere, POSTINCREMENT, id(g), type_t::INT),
           number(1), type_t::INT),
       true, false},
      {"(h ? g : g) = 1",
       assign(expression_t::createTernary(nowhere, INLINEIF, id(h), id(g), id(g), type_t::INT),
              number(1)),
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(changesVariable(c.e, onlyG), c.changesG);
    EXPECT_EQ(dependsOn(c.e, onlyH), c.dependsOnH);
    // A new set for each case keeps the writes of one case out of the next.
    symbol_set_t writes;
    collectPossibleWrites(c.e, writes);
    EXPECT_EQ(writes.count(g) > 0, c.changesG);
  }
}

}  // namespace
}  // namespace Quill

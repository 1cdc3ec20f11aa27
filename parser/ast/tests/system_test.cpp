/*
 * Builds system models by hand, declaring variables, templates, locations, edges, functions,
 * instances and processes, and checks what was recorded and in which order a visitor meets it.
 * Each test starts from a new TimedAutomataSystem, whose global frame already holds the type names
 * and a hidden clock, so counts of global variables are one higher than the test's own
 * declarations. Symbols tie the parts together: the data of a variable's or template's symbol
 * leads back to the object, and later declarations shadow earlier ones of the same name.
 */
#include "parser/ast/system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/ast/exceptions.h"

namespace Quill {
namespace {

position_t nowhere;

TEST(TimedAutomataSystem, StartsWithTypeNamesAndTheHiddenClock) {
  TimedAutomataSystem system;
  const frame_t globals = system.getGlobals().frame;
  // The two arrays run in parallel and follow the order of the global frame, so index i must give
  // names[i] and kinds[i].
  const char* names[] = {"bool", "int", "chan", "clock", "void"};
  const type_t kinds[] = {type_t::BOOL, type_t::INT, type_t::CHANNEL, type_t::CLOCK, type_t::VOID};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    const symbol_t s = globals[i];
    EXPECT_EQ(s.getName(), names[i]);
    // A type name is a symbol of kind NTYPE that wraps the type it names, so the symbol "int" is
    // not itself of type INT. ExpressionBuilder::isType relies on this to tell type names from
    // variables.
    EXPECT_TRUE(s.getType().is(type_t::NTYPE));
    EXPECT_EQ(s.getType().getSub(), kinds[i]);
    EXPECT_EQ(s.getData(), nullptr);
  }
  ASSERT_EQ(system.getGlobals().variables.size(), 1u);
  // The parentheses keep this name apart from anything the lexer can return as an identifier, so a
  // declaration in a model text cannot collide with it.
  EXPECT_EQ(system.getGlobals().variables[0].uid.getName(), "t(0)");
  EXPECT_TRUE(system.getGlobals().variables[0].uid.getType().is(type_t::CLOCK));
  EXPECT_FALSE(globals.hasParent());
}

TEST(TimedAutomataSystem, DuplicateGlobalIsAddedThenReported) {
  TimedAutomataSystem system;
  declarations_t* globals = &system.getGlobals();
  variable_t* first = system.addVariable(globals, type_t::INT, "x", expression_t());
  try {
    system.addVariable(globals, type_t::BOOL, "x", expression_t());
    FAIL() << "no exception";
  } catch (const TypeException& e) {
    EXPECT_STREQ(e.what(), "Duplicate definition of identifier x");
  }
  symbol_t found;
  ASSERT_TRUE(globals->frame.resolve("x", found));
  // The second x went into the frame despite the exception, so a caller that catches it and
  // carries on sees the newer definition.
  EXPECT_TRUE(found.getType().is(type_t::BOOL));
  // The first variable is shadowed, not replaced: its pointer and its symbol still refer to each
  // other.
  EXPECT_EQ(first->uid.getData(), first);
  // The hidden clock plus both variables called x.
  EXPECT_EQ(globals->variables.size(), 3u);
}

TEST(TimedAutomataSystem, ConstantsAreRecordedWithTheirValue) {
  TimedAutomataSystem system;
  const expression_t five = expression_t::createConstant(nowhere, 5);
  variable_t* n = system.addVariable(&system.getGlobals(),
                                     type_t::INT.setPrefix(true, type_t::CONSTANT), "N", five);
  // Both lookups are keyed by the variable's symbol, not its name, so constants of the same name
  // in different scopes stay apart.
  EXPECT_EQ(system.getConstants().count(n->uid), 1u);
  EXPECT_EQ(system.getConstantValuation()[n->uid], five);
}

TEST(TimedAutomataSystem, LocationsAndEdges) {
  TimedAutomataSystem system;
  system.addVariable(&system.getGlobals(), type_t::INT, "a", expression_t());
  template_t* t = system.addTemplate("P", frame_t::createFrame());
  // Only a name already in the template's own frame counts as a duplicate, so the global a causes
  // no exception.
  state_t* a = system.addLocation(t, "a", expression_t());  // shadows the global a
  state_t* b = system.addLocation(t, "b", expression_t());
  EXPECT_EQ(a->locNr, 0);
  EXPECT_EQ(b->locNr, 1);
  EXPECT_TRUE(a->uid.getType().is(type_t::LOCATION));
  EXPECT_THROW(system.addLocation(t, "b", expression_t()), TypeException);
  // The rejected second b was appended all the same, as with variables, which makes three.
  EXPECT_EQ(t->states.size(), 3u);
  edge_t* e0 = system.addEdge(t, a->uid, b->uid);
  edge_t* e1 = system.addEdge(t, b->uid, a->uid);
  // Edges are numbered from 0 independently of the locations. ContextVisitor adds 1 to these
  // numbers to form XPath indices, so they must follow the order in which the edges were added.
  EXPECT_EQ(e0->nr, 0);
  EXPECT_EQ(e1->nr, 1);
  EXPECT_EQ(e0->src, a);
  EXPECT_EQ(e0->dst, b);
  EXPECT_EQ(a, &t->states[0]);  // pointers stay valid as the lists grow
  symbol_t found;
  ASSERT_TRUE(t->frame.resolve("a", found));
  EXPECT_EQ(found, a->uid);
  ASSERT_TRUE(system.getGlobals().frame.resolve("P", found));
  EXPECT_EQ(found.getData(), t);
  EXPECT_TRUE(found.getType().is(type_t::TEMPLATE));
  EXPECT_EQ(system.addTemplate("Q", frame_t::createFrame())->templNr, 1);
}

TEST(TimedAutomataSystem, ProcessesFromInstancesAndPlainTemplates) {
  TimedAutomataSystem system;
  frame_t parameters = frame_t::createFrame();
  parameters.addSymbol("p", type_t::INT);
  template_t* withParameters = system.addTemplate("T", parameters);
  template_t* plain = system.addTemplate("U", frame_t::createFrame());
  instance_t* instance = system.addInstance("I", withParameters);
  // Binds the template's parameter p to 3. The key is the parameter symbol from the frame the
  // template was made with.
  instance->mapping[parameters[0]] = expression_t::createConstant(nowhere, 3);
  symbol_t symbol;

  struct Case {
    const char* name;
    const char* error;  // nullptr: a process is made
    template_t* templ;
  };
  system.addVariable(&system.getGlobals(), type_t::INT, "v", expression_t());
  const Case cases[] = {
      {"I", nullptr, withParameters},
      {"U", nullptr, plain},
      {"T", "Invalid use of parameterised template: T", nullptr},
      {"v", "Not a template: v", nullptr},
  };
  int32_t expectedNr = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(system.getGlobals().frame.resolve(c.name, symbol));
    if (c.error) {
      try {
        system.addProcess(symbol);
        ADD_FAILURE() << "no exception";
      } catch (const TypeException& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
      continue;
    }
    process_t* process = system.addProcess(symbol);
    EXPECT_EQ(process->procNr, expectedNr++);
    EXPECT_EQ(process->templ, c.templ);
    // The process symbol now shadows the instance or template of that name.
    ASSERT_TRUE(system.getGlobals().frame.resolve(c.name, symbol));
    EXPECT_EQ(symbol, process->uid);
    EXPECT_TRUE(symbol.getType().is(type_t::PROCESS));
    // The process type carries the template's frame, which is where exprDot looks up the member in
    // an expression such as I.p.
    EXPECT_EQ(symbol.getType().getFrame(), c.templ->frame);
  }
  // The binding p = 3 has passed from the instance to its process.
  EXPECT_EQ(system.getProcesses()[0].mapping.size(), 1u);
}

TEST(TimedAutomataSystem, MappingFollowsParameterOrder) {
  frame_t parameters = frame_t::createFrame();
  for (const char* name : {"p0", "p1", "p2", "p3"}) parameters.addSymbol(name, type_t::INT);
  std::map<symbol_t, expression_t, ParameterOrder> mapping;
  // Inserted as 3, 0, 2, 1, with each argument equal to its parameter's index. The walk below must
  // then read 0, 1, 2, 3, whatever the order of insertion was.
  for (int32_t i : {3, 0, 2, 1}) mapping[parameters[i]] = expression_t::createConstant(nowhere, i);
  int32_t expected = 0;
  for (const auto& [parameter, argument] : mapping) {
    EXPECT_EQ(parameter, parameters[expected]);
    EXPECT_EQ(argument.getValue(), expected);
    ++expected;
  }
}

// Logs each callback as a short string, so that a whole traversal can be compared with one list.
class RecordingVisitor : public SystemVisitor {
public:
  std::vector<std::string> log;
  bool enterTemplates = true;
  void visitSystemBefore(TimedAutomataSystem*) override { log.push_back("before"); }
  void visitSystemAfter(TimedAutomataSystem*) override { log.push_back("after"); }
  void visitVariable(variable_t& v) override { log.push_back("var " + v.uid.getName()); }
  bool visitTemplateBefore(template_t& t) override {
    log.push_back("templ " + t.uid.getName());
    // False makes the traversal pass over the template's variables, locations and edges, and also
    // leaves out the matching visitTemplateAfter.
    return enterTemplates;
  }
  void visitTemplateAfter(template_t& t) override { log.push_back("end " + t.uid.getName()); }
  void visitState(state_t& s) override { log.push_back("state " + s.uid.getName()); }
  void visitEdge(edge_t& e) override { log.push_back("edge " + std::to_string(e.nr)); }
  void visitInstance(instance_t& i) override { log.push_back("inst " + i.uid.getName()); }
  void visitProcess(process_t& p) override { log.push_back("proc " + p.uid.getName()); }
  void visitFunction(function_t& f) override { log.push_back("fun " + f.uid.getName()); }
};

TEST(TimedAutomataSystem, VisitOrder) {
  TimedAutomataSystem system;
  function_t* f = nullptr;
  // Unlike addVariable, addFunction tells of a duplicate through its return value and hands the
  // new function back in f.
  EXPECT_TRUE(system.addFunction(&system.getGlobals(), type_t::VOID, "f", f));
  system.addVariable(&system.getGlobals(), type_t::INT, "x", expression_t());
  template_t* t = system.addTemplate("P", frame_t::createFrame());
  system.addVariable(t, type_t::INT, "y", expression_t());
  state_t* s = system.addLocation(t, "s", expression_t());
  system.addEdge(t, s->uid, s->uid);
  system.addInstance("I", t);
  // Resolved before the process exists; afterwards the name P would give the process symbol.
  symbol_t p;
  system.getGlobals().frame.resolve("P", p);
  system.addProcess(p);
  // The duplicate returns false but is still added, so "fun f" is expected twice.
  EXPECT_FALSE(system.addFunction(&system.getGlobals(), type_t::VOID, "f", f));

  RecordingVisitor visitor;
  system.accept(visitor);
  // The order goes by kind, not by declaration: f was declared before x, yet variables are visited
  // before functions. Templates follow, then instances, then processes.
  const std::vector<std::string> expected = {"before",  "var t(0)", "var x",   "fun f",  "fun f",
                                             "templ P", "var y",    "state s", "edge 0", "end P",
                                             "inst I",  "proc P",   "after"};
  EXPECT_EQ(visitor.log, expected);

  RecordingVisitor skipping;
  skipping.enterTemplates = false;
  system.accept(skipping);
  const std::vector<std::string> skipped = {"before",  "var t(0)", "var x",  "fun f", "fun f",
                                            "templ P", "inst I",   "proc P", "after"};
  EXPECT_EQ(skipping.log, skipped);
}

}  // namespace
}  // namespace Quill

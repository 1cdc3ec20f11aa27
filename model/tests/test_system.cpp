/*
 * Assembles a small System in two phases. Clocks, variables and channels go into the shared
 * context as soon as they are declared, clocks and variables into the table too, while processes
 * and edges are kept as plain descriptions. Expressions are appended to one shared program, and
 * each keeps the label where its own code begins. build() then turns the descriptions into
 * objects, so declarations and edges have to come before it.
 */
#include "model/tests/test_system.h"

#include "bytecode/expression.h"
#include "property/clock_expr.h"

namespace model::test {

// Members are initialised in declaration order: the context exists before the table that takes it,
// and the table before the program.
TestSystem::TestSystem()
    : table(new VariableTable(context)), program(new compiler::Program(table)) {
  // Declared before the caller can add a clock, so the reference clock takes the first slot of
  // clockIds.
  clock("t(0)");
}

int32_t TestSystem::clock(const std::string& name) {
  const int32_t index = context->clocks.addClock(name);
  // clockVariable() looks ids up by clock index, so they must be pushed in index order.
  clockIds.push_back(table->addClock(nullptr, name, index)->id);
  return index;
}

int32_t TestSystem::integer(const std::string& name, int32_t lower, int32_t upper,
                            int32_t initial) {
  const int32_t index = context->integers.add(name, lower, upper, initial);
  // The table's id is returned, not the storage index; compare() and assign() expect that id.
  return table->addRegular(nullptr, name, index)->id;
}

int32_t TestSystem::meta(const std::string& name, int32_t lower, int32_t upper, int32_t initial) {
  const int32_t index = context->metas.add(name, lower, upper, initial);
  return table->addMeta(nullptr, name, index)->id;
}

int32_t TestSystem::channel(const std::string& name, bool urgent, bool broadcast) {
  return context->channels.addChannel(urgent, broadcast, name, 0);
}

uint32_t TestSystem::process(const std::string& name, std::vector<LocationDesc> locations,
                             uint32_t initial) {
  processes.push_back(ProcessDesc{name, std::move(locations), initial, {}});
  // The number is the position in the list: the third process gets 2.
  return static_cast<uint32_t>(processes.size() - 1);
}

void TestSystem::edge(uint32_t process, EdgeDesc desc) {
  // The process number is not checked, so process() must have returned it before.
  processes[process].edges.push_back(std::move(desc));
}

compiler::ExpressionRef TestSystem::code(const std::vector<Instr>& listing) {
  const int32_t entry = program->label();
  for (const Instr& i : listing) program->emit(1, i.op, i.operand);
  // The halt keeps a run from going on into the next listing; an empty listing is just this halt.
  program->emit(1, compiler::OP_HALT);
  program->label();
  return new compiler::ProgramExpression(program, entry);
}

compiler::ExpressionRef TestSystem::compare(int32_t variableId, compiler::Opcode op,
                                            int32_t value) {
  // compare(v, OP_LT, 5) gives LID v, PUSH 5, LT, HALT.
  return code({{compiler::OP_LID, variableId}, {compiler::OP_PUSH, value}, {op}});
}

compiler::ExpressionRef TestSystem::assign(int32_t variableId, int32_t value) {
  // The id itself is pushed, as the target, where compare() uses OP_LID to get the value.
  return code({{compiler::OP_PUSH, variableId}, {compiler::OP_PUSH, value}, {compiler::OP_ASSIGN}});
}

verifier::TCTLExpressionRef TestSystem::clockBound(int32_t i, int32_t j, int32_t bound,
                                                   bool strict) {
  // With r the reference clock, which stays at 0, (x, r, 5, false) means x <= 5 and (r, x, -3,
  // false) means x >= 3.
  return new verifier::ClockExpr(new compiler::Constant(i), new compiler::Constant(j),
                                 new compiler::Constant(bound), strict);
}

base::Ref<System> TestSystem::build() {
  uint32_t locationCount = 0;
  // The constructor of System needs the total up front: processes of 2 and 3 locations give 5.
  for (const ProcessDesc& p : processes) locationCount += static_cast<uint32_t>(p.locations.size());
  base::Ref<System> system =
      new System(context, static_cast<uint32_t>(processes.size()), locationCount);
  for (uint32_t p = 0; p < processes.size(); ++p) {
    const ProcessDesc& desc = processes[p];
    base::Ref<Process> process =
        new Process(desc.name, static_cast<uint32_t>(desc.locations.size()));
    process->index = static_cast<int32_t>(p);
    std::vector<ControlState*> locations;
    for (uint32_t n = 0; n < desc.locations.size(); ++n) {
      const LocationDesc& l = desc.locations[n];
      ControlState* location = system->addLocation(static_cast<int32_t>(p), static_cast<int32_t>(n),
                                                   l.name, l.committed, l.urgent);
      if (l.invariant) location->setInvariant(l.invariant, "");
      process->setLocation(static_cast<int32_t>(n), location);
      // Edges name their ends by position in this list.
      locations.push_back(location);
    }
    // An initial number must be below the location count, so a process needs at least one
    // location.
    process->initial = locations[desc.initial];
    for (uint32_t e = 0; e < desc.edges.size(); ++e) {
      const EdgeDesc& ed = desc.edges[e];
      base::Ref<Edge> edge =
          new Edge(locations[ed.from], locations[ed.to], static_cast<int32_t>(e));
      edge->process = static_cast<int32_t>(p);
      // One guard is enough; the other is then passed as a null reference.
      if (ed.guard || ed.clockGuard) edge->setGuard(ed.guard, ed.clockGuard, "");
      if (ed.sync != 0) edge->setSync(new compiler::Constant(ed.sync), ed.sync, "");
      if (ed.update) edge->setUpdate(ed.update, "");
      process->addEdge(edge);
    }
    system->setProcess(p, process);
  }
  // Comes last, when the processes are registered with their locations and edges.
  system->prepareProcesses();
  return system;
}

}  // namespace model::test

// The byte-code interpreter on typical guards and updates, and the invariant check of a
// network, on hand-built systems.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bytecode/expression.h"
#include "bytecode/program.h"
#include "dbm/dbm.h"
#include "model/system.h"
#include "property/clock_expr.h"
#include "state/model_context.h"

namespace {

// `processes` processes with one location each and invariant x_p <= 10 on their own clock, five
// integers v0..v4 in [0, 100] with values 0..4, and an array a of `arrayLength` integers in
// [0, 100] (none when 0).
struct Network {
  // Builds the parts in the order they depend on each other: clocks and variables in the context,
  // then the system with its processes, then prepareProcesses, and last the state. The integers v0
  // to v4 are added before the array, so a[k] lies at offset 5 + k of the state's integers, which
  // BM_runLoop relies on.
  explicit Network(uint32_t processes, uint32_t arrayLength = 0) {
    // Added before the process clocks so that it takes index 0, the reference clock that the
    // invariants below name as their second clock.
    context->clocks.addClock("t(0)");
    table = new model::VariableTable(context);
    for (uint32_t v = 0; v < 5; ++v) {
      const std::string name = std::string("v").append(std::to_string(v));
      table->addRegular(nullptr, name, context->integers.add(name, 0, 100, 0));
    }
    array = table->addAggregate(nullptr, "a");
    for (uint32_t k = 0; k < arrayLength; ++k) {
      const std::string name = "a[" + std::to_string(k) + "]";
      table->addRegular(array, name, context->integers.add(name, 0, 100, 0));
    }
    // The last argument is the number of locations in the whole system; with one location per
    // process it equals the number of processes.
    system = new model::System(context, processes, processes);
    for (uint32_t p = 0; p < processes; ++p) {
      const int32_t clock = context->clocks.addClock(std::string("x").append(std::to_string(p)));
      base::Ref<model::Process> process =
          new model::Process(std::string("P").append(std::to_string(p)), 1);
      model::ControlState* location =
          system->addLocation(static_cast<int32_t>(p), 0, "A", false, false);
      // Reads as x_p - t(0) <= 10; the false makes the bound non-strict.
      location->setInvariant(new verifier::ClockExpr(new compiler::Constant(clock),
                                                     new compiler::Constant(0),
                                                     new compiler::Constant(10), false),
                             "");
      process->setLocation(0, location);
      process->initial = location;
      process->index = static_cast<int32_t>(p);
      system->setProcess(p, process);
    }
    system->prepareProcesses();
    state = system->createInitialState();
    for (int32_t v = 0; v < 5; ++v) state->getIntegers()[v] = v;
    // Lets time pass, which lifts the clocks' upper bounds. The invariants then have something to
    // cut off when BM_checkInvariants applies them.
    state->delay();
  }
  // The state is given back while the system and the context still exist. The members then go in
  // reverse order, so the context, declared first, is destroyed last.
  ~Network() {
    state->release();
    system = nullptr;
  }

  base::Ref<model::ModelContext> context{new model::ModelContext};
  base::Ref<model::VariableTable> table;
  model::Variable* array;
  base::Ref<model::System> system;
  model::GlobalState* state;
};

// v0 < 5 && v1 <= 3 && v2 == 2 && v3 < 7 && v4 <= 9, all true.
void BM_runGuard(benchmark::State& state) {
  Network net(1);
  base::Ref<compiler::Program> program = new compiler::Program(net.table);
  const compiler::Opcode compare[] = {compiler::OP_LT, compiler::OP_LE, compiler::OP_EQ,
                                      compiler::OP_LT, compiler::OP_LE};
  const int32_t bound[] = {5, 3, 2, 7, 9};
  // Emits the guard in postfix order. From the second comparison on, an AND folds the new result
  // into the one below it, so a single value is left at the end. With v = 0..4 the tests are 0 <
  // 5, 1 <= 3, 2 == 2, 3 < 7 and 4 <= 9.
  for (int32_t v = 0; v < 5; ++v) {
    program->emit(1, compiler::OP_LID, v);
    program->emit(1, compiler::OP_PUSH, bound[v]);
    program->emit(1, compare[v]);
    if (v > 0) program->emit(1, compiler::OP_AND);
  }
  program->emit(1, compiler::OP_HALT);
  for (auto _ : state) benchmark::DoNotOptimize(program->run(*net.state, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_runGuard);

// v0 := 1, v1 := v1 + 2 - 2, v2 := v3: three assignments.
void BM_runUpdate(benchmark::State& state) {
  Network net(1);
  base::Ref<compiler::Program> program = new compiler::Program(net.table);
  // An assignment takes the target's variable number and the value, and leaves a result that POP
  // removes; the last one stays for HALT. The state is not reset between runs, but the work stays
  // the same: v1 goes 1, 3, 1 and v2 becomes 3 each time.
  const std::vector<std::pair<compiler::Opcode, int32_t>> listing = {
      {compiler::OP_PUSH, 0}, {compiler::OP_PUSH, 1},   {compiler::OP_ASSIGN, 0},
      {compiler::OP_POP, 0},  {compiler::OP_PUSH, 1},   {compiler::OP_LID, 1},
      {compiler::OP_PUSH, 2}, {compiler::OP_PLUS, 0},   {compiler::OP_PUSH, -2},
      {compiler::OP_PLUS, 0}, {compiler::OP_ASSIGN, 0}, {compiler::OP_POP, 0},
      {compiler::OP_PUSH, 2}, {compiler::OP_LID, 3},    {compiler::OP_ASSIGN, 0},
      {compiler::OP_HALT, 0}};
  for (const auto& [op, operand] : listing) program->emit(1, op, operand);
  for (auto _ : state) benchmark::DoNotOptimize(program->run(*net.state, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_runUpdate);

// v := a[n - 1] over an integer array a of n elements: the indexed read that guards and updates
// over arrays make, at the last element.
void BM_runArrayAccess(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Network net(1, static_cast<uint32_t>(n));
  base::Ref<compiler::Program> program = new compiler::Program(net.table);
  program->emit(1, compiler::OP_PUSH, 0);  // v0
  program->emit(1, compiler::OP_PUSH, net.array->id);
  program->emit(1, compiler::OP_PUSH, n - 1);
  // Combines the array's number and the index into the element's variable, which LOADVAR then
  // reads. For n = 4 this is a[3].
  program->emit(1, compiler::OP_ARRAY);
  program->emit(1, compiler::OP_LOADVAR);
  program->emit(1, compiler::OP_ASSIGN);
  program->emit(1, compiler::OP_HALT);
  for (auto _ : state) benchmark::DoNotOptimize(program->run(*net.state, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_runArrayAccess)->Arg(4)->Arg(16)->Arg(64);

// v1 := sum of a[0..n-1] (every element 1) by a loop over v0: compare, index, add, increment,
// jump back. The loops of model functions (queues, sums) cost this per turn.
void BM_runLoop(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Network net(1, static_cast<uint32_t>(n));
  base::Ref<compiler::Program> program = new compiler::Program(net.table);
  using compiler::Opcode;
  // Sets v0 and v1 back to 0 at the start of each run; otherwise the second run would find v0 at n
  // and skip the loop.
  const std::vector<std::pair<Opcode, int32_t>> head = {
      {compiler::OP_PUSH, 0},   {compiler::OP_PUSH, 0}, {compiler::OP_ASSIGN, 0},
      {compiler::OP_POP, 0},    {compiler::OP_PUSH, 1}, {compiler::OP_PUSH, 0},
      {compiler::OP_ASSIGN, 0}, {compiler::OP_POP, 0}};
  for (const auto& [op, operand] : head) program->emit(1, op, operand);
  const int32_t start = program->label();
  program->emit(1, compiler::OP_LID, 0);
  program->emit(1, compiler::OP_PUSH, n);
  program->emit(1, compiler::OP_LT);
  // The jump target is not known yet, so a 0 is emitted and the position of the operand, one past
  // the opcode, is kept for patch() once the body is complete.
  const int32_t exit = program->emit(1, compiler::OP_JMPZ, 0) + 1;
  // Adds a[v0] to v1, then 1 to v0. For n = 16 the body runs 16 times and the comparison 17 times,
  // and v1 ends at 16.
  const std::vector<std::pair<Opcode, int32_t>> body = {
      {compiler::OP_PUSH, 1},    {compiler::OP_PUSH, net.array->id},
      {compiler::OP_LID, 0},     {compiler::OP_ARRAY, 0},
      {compiler::OP_LOADVAR, 0}, {compiler::OP_INCREMENT, 0},
      {compiler::OP_POP, 0},     {compiler::OP_PUSH, 0},
      {compiler::OP_PUSH, 1},    {compiler::OP_INCREMENT, 0},
      {compiler::OP_POP, 0}};
  for (const auto& [op, operand] : body) program->emit(1, op, operand);
  program->emit(1, compiler::OP_JMP, start);
  program->patch(exit, program->label());
  program->emit(1, compiler::OP_LID, 1);
  program->emit(1, compiler::OP_HALT);
  for (int32_t k = 0; k < n; ++k) net.state->getIntegers()[5 + k] = 1;  // the sum stays <= 100
  for (auto _ : state) benchmark::DoNotOptimize(program->run(*net.state, 0));
  // Counts turns of the loop, not runs, so the rates for 16 and 64 elements can be compared.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_runLoop)->Arg(16)->Arg(64);

// Checking the invariants narrows the zone of the state it is given, so the work is done on a
// clone that is restored before each check. Without the copy, later iterations would measure a
// zone already cut to x_p <= 10. The copy is part of the measured time.
void BM_checkInvariants(benchmark::State& state) {
  Network net(static_cast<uint32_t>(state.range(0)));
  model::GlobalState* work = net.state->clone();
  for (auto _ : state) {
    work->copyFrom(*net.state);  // restores the unbounded zone: one block copy
    benchmark::DoNotOptimize(net.system->checkInvariants(*work));
  }
  work->release();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_checkInvariants)->Arg(2)->Arg(8)->Arg(16);

}  // namespace

BENCHMARK_MAIN();

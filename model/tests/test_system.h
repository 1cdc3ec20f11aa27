// Test helper: assembles a small compiled System by hand. Declare clocks, variables and
// channels, then processes with their locations and edges, with guards and updates written as
// short byte-code listings or with the shortcuts below; build() creates the System and prepares
// it. Each TestSystem has a model context of its own, so any number may exist at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytecode/expression.h"
#include "bytecode/program.h"
#include "model/system.h"
#include "property/tctl_expression.h"
#include "state/model_context.h"
#include "state/variable_table.h"

namespace model::test {

struct Instr {
  compiler::Opcode op;
  int32_t operand = 0;
};

struct LocationDesc {
  LocationDesc(std::string name = "", bool committed = false, bool urgent = false,
               verifier::TCTLExpressionRef invariant = {})
      : name(std::move(name)), committed(committed), urgent(urgent),
        invariant(std::move(invariant)) {}

  std::string name;
  bool committed;
  bool urgent;
  verifier::TCTLExpressionRef invariant;
};

struct EdgeDesc {
  EdgeDesc(uint32_t from, uint32_t to, compiler::ExpressionRef guard = {},
           verifier::TCTLExpressionRef clockGuard = {}, int32_t sync = 0,
           compiler::ExpressionRef update = {})
      : from(from), to(to), guard(std::move(guard)), clockGuard(std::move(clockGuard)), sync(sync),
        update(std::move(update)) {}

  uint32_t from;
  uint32_t to;
  compiler::ExpressionRef guard;
  verifier::TCTLExpressionRef clockGuard;
  int32_t sync;  // signed channel number: +c sends, -c receives, 0 none
  compiler::ExpressionRef update;
};

class TestSystem {
public:
  // Registers the reference clock "t(0)".
  TestSystem();

  // Each returns the variable's id in `table`, except clock() (the clock index; its variable
  // id is clockVariable(index)) and channel() (the channel number).
  int32_t clock(const std::string& name);
  int32_t clockVariable(int32_t clockIndex) const {
    return clockIds[static_cast<size_t>(clockIndex)];
  }
  int32_t integer(const std::string& name, int32_t lower, int32_t upper, int32_t initial);
  int32_t meta(const std::string& name, int32_t lower, int32_t upper, int32_t initial);
  int32_t channel(const std::string& name, bool urgent = false, bool broadcast = false);

  // A process with its locations; the first is initial unless another is named. Returns the
  // process number.
  uint32_t process(const std::string& name, std::vector<LocationDesc> locations,
                   uint32_t initial = 0);
  // An edge of a process; edges are numbered per process in the order they are added.
  void edge(uint32_t process, EdgeDesc desc);

  // The listing, followed by `halt`, as an expression over the shared program.
  compiler::ExpressionRef code(const std::vector<Instr>& listing);
  // variable `op` value, with op one of OP_LT, OP_LE, OP_EQ.
  compiler::ExpressionRef compare(int32_t variableId, compiler::Opcode op, int32_t value);
  // variable := value.
  compiler::ExpressionRef assign(int32_t variableId, int32_t value);
  // x_i - x_j < bound (strict) or <= bound, as a clock guard or invariant.
  static verifier::TCTLExpressionRef clockBound(int32_t i, int32_t j, int32_t bound, bool strict);

  // Creates the System, its processes, locations and edges, and prepares it.
  base::Ref<System> build();

  base::Ref<model::ModelContext> context{new model::ModelContext};
  base::Ref<VariableTable> table;
  base::Ref<compiler::Program> program;

private:
  struct ProcessDesc {
    std::string name;
    std::vector<LocationDesc> locations;
    uint32_t initial;
    std::vector<EdgeDesc> edges;
  };
  std::vector<ProcessDesc> processes;
  std::vector<int32_t> clockIds;
};

}  // namespace model::test

// Test helper for the liveness elements: a model written in the declaration language, compiled
// without extra clocks or meta variables (which also sets up the diagram package for its
// clocks), states of it with hand-set zones, clock properties, and a sink that collects
// reported trace identifier pairs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytecode/expression.h"
#include "dbm/dbm.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "pipeline/roles.h"
#include "property/and_or_expr.h"
#include "property/clock_expr.h"
#include "property/filter_configuration.h"
#include "property/tctl_expression_adaptor.h"
#include "state/model_context.h"
#include "storage/normalisation_registration.h"
#include "successor/successor_filters.h"
#include "successor/zelkova_system.h"
#include "trace/trace_stop_sink.h"
#include "trace/trace_store_filter.h"

namespace verifier::test {

struct CompiledModel {
  explicit CompiledModel(const std::string& text) {
    EXPECT_TRUE(Quill::parseXTABuffer(text.c_str(), &handler, &parsed, true)) << text;
    compiled = new ZelkovaSystem(parsed, false, false, false, 0, nullptr);
    storage::registerNormalisationFilters(*configuration);
    registerSuccessorFilters(*configuration);
    registerTraceStoreFilter(*configuration);
  }
  model::System& system() const { return *compiled->getSystem(); }

  // The initial state with its zone replaced: every clock non-negative and otherwise free,
  // then tightened by x_i - x_j <= bound (or < bound) for each given constraint.
  model::GlobalState* state(const std::vector<ClockConstraint>& constraints = {}) const {
    model::GlobalState* s = system().createInitialState();
    dbmMakeUnconstrained(s->getZone(), s->getDim());
    for (const ClockConstraint& c : constraints) {
      EXPECT_TRUE(dbmTighten(s->getZone(), s->getDim(), static_cast<uint32_t>(c.i),
                             static_cast<uint32_t>(c.j), c.b));
    }
    return s;
  }
  uint32_t outstandingStates() const { return system().getPool().outstandingStates(); }

  Quill::TimedAutomataSystem parsed;
  Quill::ErrorHandler handler;
  base::Ref<ZelkovaSystem> compiled;
  // The filters a liveness search is built from, as the checker registers them.
  base::Ref<FilterConfiguration> configuration = new FilterConfiguration();
};

// Clock constraints for states: x_clock <= c, x_clock >= c, x_clock == c.
inline ClockConstraint atMost(int32_t clock, int32_t c) { return {clock, 0, dbmWeakBound(c)}; }
inline ClockConstraint atLeast(int32_t clock, int32_t c) { return {0, clock, dbmWeakBound(-c)}; }

// Properties over clocks given by their index.
inline TCTLExpressionRef clockAtMost(int32_t clock, int32_t c, bool strict = false) {
  return new ClockExpr(new compiler::Constant(clock), new compiler::Constant(0),
                       new compiler::Constant(c), strict, compiler::Interval{c, c});
}
inline TCTLExpressionRef clockAtLeast(int32_t clock, int32_t c, bool strict = false) {
  return new ClockExpr(new compiler::Constant(0), new compiler::Constant(clock),
                       new compiler::Constant(-c), strict, compiler::Interval{-c, -c});
}
inline TCTLExpressionRef always() { return new TCTLExpressionAdaptor(new compiler::Constant(1)); }
inline TCTLExpressionRef either(TCTLExpressionRef a, TCTLExpressionRef b) {
  return new OrExpr(std::move(a), std::move(b));
}
inline TCTLExpressionRef both(TCTLExpressionRef a, TCTLExpressionRef b) {
  return new AndExpr(std::move(a), std::move(b));
}

// Collects every reported pair.
class PairRecorder : public pipeline::Sink<TraceIdPair> {
public:
  bool put(TraceIdPair* ids) override {
    pairs.push_back(*ids);
    return true;
  }
  std::vector<TraceIdPair> pairs;
};

}  // namespace verifier::test

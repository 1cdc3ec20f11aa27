// Test helper: a job for one property given as text, checked by a checker in process, with a
// limit on the transitions a search may generate so that a search that does not end fails the
// test instead of hanging it (the limit counts progress reports, so the checker needs the
// option `progress`).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "checker/model_checker.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/expression_builder.h"
#include "parser/parser.h"
#include "parser/type_checker.h"
#include "property/abstract_job.h"
#include "successor/zelkova_system.h"
#include "trace/trace.h"

namespace verifier::test {

// Reads and type checks the one property of a text.
class PropertyReader : public Quill::ExpressionBuilder {
public:
  explicit PropertyReader(Quill::TimedAutomataSystem& system)
      : ExpressionBuilder(system), checker(&system, &errors) {}

  void property(int32_t quantifier, int32_t) override {
    formula = pop();
    if (quantifier == Quill::LEADSTO) {
      Quill::expression_t left = pop();
      formula = Quill::expression_t::createBinary(Quill::position_t(), Quill::LEADSTO, left,
                                                  formula, Quill::type_t());
    }
    checker.checkProperty(formula);
    static const int32_t KINDS[] = {PROPERTY_POSSIBLY, PROPERTY_POTENTIALLY_ALWAYS,
                                    PROPERTY_EVENTUALLY, PROPERTY_INVARIANTLY, PROPERTY_LEADS_TO};
    kind = KINDS[quantifier - Quill::EF];
  }

  Quill::ErrorHandler errors;
  Quill::TypeChecker checker;
  Quill::expression_t formula;
  int32_t kind = -1;
};

class TestJob final : public AbstractJob {
public:
  TestJob(Quill::TimedAutomataSystem& model, const char* text) {
    PropertyReader reader(model);
    Quill::parsePropertyText(text, &reader, &reader.errors);
    EXPECT_FALSE(reader.errors.hasErrors()) << text;
    formula = reader.formula;
    kind = reader.kind;
    system = &model;
  }
  void setTraces(const base::Ref<Trace>& first, const base::Ref<Trace>&) override { trace = first; }
  void setStatus(int32_t value) override { status = value; }
  int32_t getType() override { return kind; }
  Quill::expression_t getFormula() override { return formula; }
  StatisticsCollector* getStatistics() override { return nullptr; }
  // A job that fails while the search runs, as a client's cancellation would, or once the
  // search has gone on for longer than `stepLimit` states.
  void progress() override {
    if (failInProgress) throw std::runtime_error("cancelled");
    if (++steps > stepLimit) throw std::runtime_error("the search does not end");
  }
  void initialState(model::GlobalState* state) override {
    model::GlobalState* initial = state->getSystem()->createInitialState();
    state->copyFrom(*initial);
    initial->release();
  }
  [[noreturn]] void error(const char* message) override { throw std::runtime_error(message); }

  Quill::TimedAutomataSystem* system;
  Quill::expression_t formula;
  int32_t kind;
  int32_t status = 0;
  base::Ref<Trace> trace;
  bool failInProgress = false;
  uint64_t steps = 0;
  uint64_t stepLimit = UINT64_MAX;
};

// The verdict letter the server would write.
inline std::string verdict(ModelChecker& checker, Quill::TimedAutomataSystem& model,
                           const char* text, base::Ref<Trace>* trace = nullptr,
                           uint64_t stepLimit = UINT64_MAX) {
  base::Ref<TestJob> job = new TestJob(model, text);
  job->stepLimit = stepLimit;
  checker.check(*job);
  if (trace != nullptr) *trace = job->trace;
  switch (job->status) {
  case JOB_SATISFIED: return "T";
  case JOB_NOT_SATISFIED: return "F";
  case JOB_MAYBE_SATISFIED: return "M";
  default: return "?";
  }
}

}  // namespace verifier::test

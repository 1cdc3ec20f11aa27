// A job for one property of a property text: the front ends (the protocol server and the
// command-line verifier) hand it to the checker, which stores the verdict and the traces here.
// Made per property by the front end and released once the answer is written; front ends
// derive from it to say how a refused job is reported and whether they watch the search.
#pragma once

#include <cstdint>

#include "base/object.h"
#include "checker/property_builder.h"
#include "model/system.h"
#include "property/abstract_job.h"
#include "property/tctl_expression.h"
#include "trace/trace.h"

namespace verifier {

class PropertyJob : public AbstractJob {
public:
  PropertyJob(base::Ref<model::System> system, const PropertyRecord& record)
      : system(std::move(system)), record(record) {}

  void setTraces(const TraceRef& first, const TraceRef& second) override {
    firstTrace = first;
    secondTrace = second;
  }
  void setStatus(int32_t value) override { status = value; }
  int32_t getType() override { return record.kind; }
  Quill::expression_t getFormula() override { return record.formula; }
  // No statistics and no progress reports unless a front end asks for them.
  StatisticsCollector* getStatistics() override { return nullptr; }
  void progress() override {}
  // The model's initial state.
  void initialState(model::GlobalState* state) override;

  const PropertyRecord& getRecord() const { return record; }
  int32_t getKind() const { return record.kind; }
  const TCTLExpressionRef& getCompiled() const { return record.compiled; }
  const TraceRef& getFirstTrace() const { return firstTrace; }
  const TraceRef& getSecondTrace() const { return secondTrace; }
  int32_t getStatus() const { return status; }

private:
  base::Ref<model::System> system;
  PropertyRecord record;
  TraceRef firstTrace;
  TraceRef secondTrace;
  int32_t status = 0;
};

}  // namespace verifier

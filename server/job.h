// The server's job: one property of a `modelCheck` request, handed to the checker, which
// stores the verdict and the traces here for the reply. Made per request and released when the
// reply is written.
#pragma once

#include <cstdint>

#include "base/object.h"
#include "model/system.h"
#include "parser/ast/expression.h"
#include "verifier/core/abstract_job.h"
#include "verifier/core/tctl_expression.h"
#include "verifier/trace.h"

namespace server {

class Job final : public verifier::AbstractJob {
public:
  Job(base::Ref<model::System> system, int32_t line, int32_t index, int32_t kind,
      Quill::expression_t formula, verifier::TCTLExpressionRef compiled)
      : system(std::move(system)), line(line), index(index), kind(kind),
        formula(std::move(formula)), compiled(std::move(compiled)) {}

  void setTraces(const base::Ref<verifier::Trace>& first,
                 const base::Ref<verifier::Trace>& second) override {
    firstTrace = first;
    secondTrace = second;
  }
  void setStatus(int32_t value) override { status = value; }
  int32_t getType() override { return kind; }
  int32_t getKind() const { return kind; }
  Quill::expression_t getFormula() override { return formula; }
  // The server collects no statistics.
  verifier::StatisticsCollector* getStatistics() override { return nullptr; }
  // The server reports no progress.
  void progress() override {}
  // The model's initial state.
  void initialState(model::GlobalState* state) override;
  // Throws base::ProtocolError with the message: the client gets an error reply.
  [[noreturn]] void error(const char* message) override;

  const base::Ref<verifier::Trace>& getFirstTrace() const { return firstTrace; }
  const base::Ref<verifier::Trace>& getSecondTrace() const { return secondTrace; }
  int32_t getStatus() const { return status; }
  const verifier::TCTLExpressionRef& getCompiled() const { return compiled; }

private:
  base::Ref<model::System> system;
  int32_t line;
  int32_t index;
  int32_t kind;
  Quill::expression_t formula;
  verifier::TCTLExpressionRef compiled;
  base::Ref<verifier::Trace> firstTrace;
  base::Ref<verifier::Trace> secondTrace;
  int32_t status = 0;
};

}  // namespace server

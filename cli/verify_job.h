// The command-line verifier's job for one property: it collects the search's live counters for
// the progress line and answers an interrupt by stopping the search. The search calls
// `progress` for every transition it expands (the checker is built with progress reports on),
// which is where both happen.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/interrupt.h"
#include "checker/property_job.h"
#include "cli/progress_meter.h"
#include "property/statistics.h"
#include "state/model_context.h"

namespace cli {

// Thrown out of the search by the job when an interrupt was requested, with the search's
// figures taken; the checker stays usable. The interpreter throws the plain base::Interrupted
// when the interrupt comes while a model function runs.
class SearchInterrupted : public base::Interrupted {};

// Thrown out of the search when the checker refuses the job (its `error`).
class JobRefused : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The evaluation errors a search absorbed: each drops what it was evaluating, which can change
// the verdict without the search failing.
struct EvaluationFailures {
  uint64_t successors = 0;     // a guard, invariant, synchronisation or update failed: no successor
  uint64_t property = 0;       // the property failed on a state, which then decides nothing
  std::string firstSuccessor;  // "Division by zero at line 1 (P: A -> B)"
  std::string firstProperty;
};

class VerifyJob final : public verifier::PropertyJob, public model::EvaluationFailureListener {
public:
  // `meter` (not owned, may be null) is fed while the search runs.
  VerifyJob(base::Ref<model::System> system, const verifier::PropertyRecord& record,
            ProgressMeter* meter);

  verifier::StatisticsCollector* getStatistics() override { return statistics.get(); }
  // Throws SearchInterrupted once an interrupt was requested; hands the progress line fresh
  // figures when it wants them.
  void progress() override;
  [[noreturn]] void error(const char* message) override;

  // What the search's counters say now (explored, stored, waiting; -1 where none). Only while
  // the search runs: it withdraws its counters when it ends.
  SearchFigures currentFigures() const;
  // The figures taken when the search was interrupted.
  const SearchFigures& lastFigures() const { return atInterrupt; }

  // Counts the failure; install the job as the listener while its search runs.
  void evaluationFailed(const char* prefix, const std::exception& failure,
                        const std::string& where) override;
  const EvaluationFailures& getEvaluationFailures() const { return failures; }

private:
  base::Ref<verifier::DefaultStatisticsCollector> statistics;
  ProgressMeter* meter;
  SearchFigures atInterrupt;
  EvaluationFailures failures;
};

}  // namespace cli

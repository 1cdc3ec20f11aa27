// The command-line verifier's job for one property: it collects the search's live counters for
// the progress line and answers an interrupt by stopping the search. The search calls
// `progress` for every transition it expands (the checker is built with progress reports on),
// which is where both happen.
#pragma once

#include <stdexcept>

#include "base/interrupt.h"
#include "cli/progress_meter.h"
#include "verifier/core/statistics.h"
#include "verifier/property_job.h"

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

class VerifyJob final : public verifier::PropertyJob {
public:
  // `meter` (not owned, may be null) is drawn while the search runs.
  VerifyJob(base::Ref<model::System> system, const verifier::PropertyRecord& record,
            ProgressMeter* meter);

  verifier::StatisticsCollector* getStatistics() override { return statistics.get(); }
  // Throws SearchInterrupted once an interrupt was requested; draws the progress line when due.
  void progress() override;
  [[noreturn]] void error(const char* message) override;

  // What the search's counters say now (explored, stored, waiting; -1 where none). Only while
  // the search runs: it withdraws its counters when it ends.
  SearchFigures currentFigures() const;
  // The figures taken when the search was interrupted.
  const SearchFigures& lastFigures() const { return atInterrupt; }

private:
  base::Ref<verifier::DefaultStatisticsCollector> statistics;
  ProgressMeter* meter;
  uint32_t calls = 0;
  SearchFigures atInterrupt;
};

}  // namespace cli

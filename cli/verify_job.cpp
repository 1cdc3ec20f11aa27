/*
 * The search drives this code through callbacks: a progress call either stops the search with an
 * exception or feeds the meter, and failed evaluations are tallied on the side. Both outcomes of
 * progress take their numbers from currentFigures, which must run before the exception unwinds the
 * search and its counters go.
 */
#include "cli/verify_job.h"

#include <string>
#include <string_view>

#include "cli/interrupt.h"

namespace cli {

VerifyJob::VerifyJob(base::Ref<model::System> system, const verifier::PropertyRecord& record,
                     ProgressMeter* meter)
    : PropertyJob(std::move(system), record), statistics(new verifier::DefaultStatisticsCollector),
      meter(meter) {}

void VerifyJob::progress() {
  if (interruptRequested) {
    atInterrupt = currentFigures();
    throw SearchInterrupted();
  }
  if (meter != nullptr && meter->wanted()) meter->publish(currentFigures());
}

void VerifyJob::error(const char* message) { throw JobRefused(message); }

void VerifyJob::evaluationFailed(const char* prefix, const std::exception& failure,
                                 const std::string& where) {
  // The prefix is the one thing that tells the two kinds apart, and it must match exactly,
  // trailing space included. Any other prefix counts as a lost successor.
  const bool aboutProperty = std::string_view(prefix) == "Cannot evaluate property: ";
  uint64_t& count = aboutProperty ? failures.property : failures.successors;
  std::string& first = aboutProperty ? failures.firstProperty : failures.firstSuccessor;
  // Later failures raise the count but keep the first text.
  if (count++ == 0) first = std::string(failure.what()) + (where.empty() ? "" : " (" + where + ")");
}

SearchFigures VerifyJob::currentFigures() const {
  SearchFigures figures;
  // Counters are matched by group and name; a figure without a match keeps its default.
  for (const verifier::StatisticDescriptor& d : statistics->statistics) {
    if (d.group == "Search" && d.name == "Explored") {
      figures.explored = d.provider->statisticValue(d.id);
    } else if (d.group == "Passed/Waiting set" && d.name == "Size") {
      figures.stored = d.provider->statisticValue(d.id);
    } else if (d.group == "Passed/Waiting set" && d.name == "Load") {
      figures.waiting = d.provider->statisticValue(d.id);
    } else if (d.group == "Liveness" && d.name == "Explored") {
      figures.livenessExplored = d.provider->statisticValue(d.id);
    } else if (d.group == "Liveness" && d.name == "Stored") {
      figures.livenessStored = d.provider->statisticValue(d.id);
    } else if (d.group == "Liveness" && d.name == "Depth") {
      figures.livenessDepth = d.provider->statisticValue(d.id);
    }
  }
  return figures;
}

}  // namespace cli

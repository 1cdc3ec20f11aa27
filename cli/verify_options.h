// What one run of the command-line verifier is asked to do: the model, the properties, the
// checker's options and how to report. Filled from the command line by parseCommandLine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "property/checker_options.h"

namespace cli {

enum class ProgressMode { AUTOMATIC, FORCED, SILENT };
enum class TraceFormat { READABLE, WIRE };
// How states cross between the processes of a distributed run (--wire-encoding).
enum class WireEncoding { AUTOMATIC, FULL, COMPACT };

struct VerifyOptions {
  std::string modelPath;
  std::string queryPath;             // empty: the properties come from `queries`
  std::vector<std::string> queries;  // --query, in order
  verifier::CheckerOptions checker;  // its seed: --seed, when given
  bool json = false;
  // --trace given: traces are printed. The checker also records them (some trace) for a report.
  bool showTraces = false;
  std::string reportPath;  // --report: the self-contained HTML page to write; empty for none
  TraceFormat traceFormat = TraceFormat::READABLE;
  ProgressMode progress = ProgressMode::AUTOMATIC;
  uint64_t memoryLimit = 0;  // bytes the searches may charge; 0: the engine's default
  uint64_t stepLimit = 0;    // steps of one evaluation of model code; 0: the engine's default
  // --distributed: this process is one rank of an mpirun; the reachability searches are shared
  // among the ranks, one worker each, and rank 0 reads the files and reports.
  bool distributed = false;
  WireEncoding wireEncoding = WireEncoding::AUTOMATIC;
};

// Whether this build can run --distributed (it was built with MPI).
bool distributedBuild();

// The checker's defaults for a person at the command line: compact storage, breadth first,
// conservative reduction, reuse of explorations between properties of one model.
VerifyOptions defaultVerifyOptions();

// Fills `options` from the arguments. Returns the exit status when the run must end here:
// 0 after --help or --version (printed on standard output), 3 after a usage error (the
// message and a hint on standard error); nothing when the run goes on.
std::optional<int> parseCommandLine(int argc, char** argv, VerifyOptions& options);

// The option's value as the command line names it ("bfs", "compact", ...), for reports.
const char* orderName(verifier::SearchOrder order);
const char* representationName(verifier::Representation representation);
const char* reductionName(verifier::Reduction reduction);
const char* extrapolationName(verifier::Extrapolation extrapolation);
const char* traceName(verifier::TraceKind trace);

}  // namespace cli

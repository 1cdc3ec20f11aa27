// A model loaded for checking, and the check of one property against it: what the command-line
// verifier does per run and per property, shared with the browser front end. Problems with the
// model or a property come back located in their files (line, column, element path); only an
// internal fault throws.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/object.h"
#include "checker/job_trace.h"
#include "checker/session.h"
#include "cli/model_source_map.h"
#include "cli/progress_meter.h"
#include "cli/verify_job.h"
#include "property/checker_options.h"

namespace verifier {
class PropertyBuilder;
}

namespace cli {

enum class Verdict { HOLDS, DOES_NOT_HOLD, MAY_HOLD, ERROR, INTERRUPTED };

// "holds", "does not hold", "may hold under the approximation", "error", "interrupted".
const char* verdictText(Verdict verdict);

// One problem, located in a file: "FILE:LINE:COL: error: message [path]".
struct Problem {
  std::string file;
  FilePosition position;
  std::string severity;  // "error" or "warning"
  std::string message;
  std::string path;  // the element path in the model, when known

  std::string text() const;
};

// What is known about one property once it was checked (or could not be).
struct PropertyReport {
  std::string file;  // the query file, or "--query N"
  int32_t line = 0;
  std::string text;  // the property without the blanks around it
  Verdict verdict = Verdict::ERROR;
  std::vector<Problem> problems;
  SearchFigures figures;
  int64_t peakHeld = -1;
  bool reused = false;
  // The workers the search ran on (0 before a search), the states they handed to each other
  // and what each stored (with several).
  uint32_t workers = 0;
  uint64_t statesSent = 0;
  std::vector<uint32_t> storedPerWorker;
  // A distributed search: the processes (ranks) it ran on, one worker each (0 otherwise), and
  // the batches and bytes of states they sent each other.
  uint32_t ranks = 0;
  uint64_t batchesSent = 0;
  uint64_t bytesSent = 0;
  std::vector<uint64_t> sentPerRank;
  double seconds = 0;
  uint64_t peakMemory = 0;
  // The diagnostic trace replayed from the initial state, when the options ask for one and the
  // search found one; its states belong to the session's checker. When the replay failed,
  // `traceError` says why.
  std::optional<verifier::JobTrace> trace;
  std::string traceError;
  int32_t kind = -1;      // the property's PropertyKind, once it was read
  bool searched = false;  // a search ran, so `failures` holds its evaluation errors
  EvaluationFailures failures;
  // Warnings about the property (a number out of range) and about what the evaluation
  // failures mean for the verdict.
  std::vector<Problem> warnings;
};

// Created by its front end, which owns it; the parsed model, the checker and the property
// builder live as long as the session or until the next load.
class CheckSession {
public:
  CheckSession();
  ~CheckSession();
  CheckSession(const CheckSession&) = delete;
  CheckSession& operator=(const CheckSession&) = delete;

  // Reads the model file (refused when larger than `sizeLimit` bytes, 0 for no limit), parses
  // and compiles it with `options`. Returns true when properties can be checked; the problems
  // found (errors and warnings) are in getProblems() either way. A failed load leaves the
  // session without a model.
  bool load(const std::string& modelPath, const verifier::CheckerOptions& options,
            uint64_t sizeLimit = 0);
  // The same for a model document already read.
  bool loadText(const std::string& modelPath, std::string text,
                const verifier::CheckerOptions& options);

  const std::vector<Problem>& getProblems() const { return problems; }
  // The options themselves were refused (an extrapolation that cannot serve the model).
  bool hadUsageError() const { return usageError; }
  // The last load was interrupted (in a function computing an initial value).
  bool wasInterrupted() const { return interrupted; }
  bool isLoaded() const { return session.hasChecker(); }

  // Checks the property `text`, found at `line` of `file`. `meter` (may be null) is drawn
  // while the search runs. A search stopped by an interrupt reports Verdict::INTERRUPTED with
  // the figures known then. Precondition: isLoaded().
  PropertyReport check(const std::string& file, int32_t line, const std::string& text,
                       ProgressMeter* meter);

  verifier::ModelChecker& getChecker() { return session.getChecker(); }
  const std::string& getModelText() const { return modelText; }

private:
  void clear();

  std::string modelText;
  verifier::Session session;  // the parsed model and its checker
  base::Ref<verifier::PropertyBuilder> builder;
  std::vector<Problem> problems;
  bool usageError = false;
  bool interrupted = false;
  verifier::CheckerOptions options;  // those of the last load
};

}  // namespace cli

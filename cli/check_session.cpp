/*
 * Loads a timed automata model, builds a checker for it and checks properties against it one at a
 * time, turning parser errors, exceptions and search results into problems with a file position
 * and into reports. Reading from disk ends in `loadText`, which drops the former state, parses,
 * installs the model in the verifier's session and then creates the property builder on that
 * checker's compiler. `check` uses this builder and checker without testing for them, so it needs
 * a load that returned true. The options of the load are kept because `check` words its advice and
 * warnings by them.
 */
#include "cli/check_session.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <new>
#include <sstream>

#include "base/interrupt.h"
#include "base/memory_budget.h"
#include "checker/model_checker.h"
#include "checker/property_builder.h"
#include "cli/query_file.h"
#include "cli/readable_message.h"
#include "cli/verify_job.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "parser/xml_reader.h"

namespace cli {

namespace {

// Prints one decimal, so 1572864 bytes give "1.5 MiB" and a few bytes give "0.0 MiB".
std::string formatMiB(uint64_t bytes) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(1) << static_cast<double>(bytes) / (1024.0 * 1024.0)
      << " MiB";
  return out.str();
}

// The errors without those at the same place as an earlier one of the same element: the
// parser's recovery and the type checker's enclosing expressions report again where the first
// error already stands ("syntax error" then "'system' expected"; "Unknown identifier: P9" then
// "This is not a structure"), and one cause deserves one message.
std::vector<Quill::error_t> firstOfEachCause(const std::vector<Quill::error_t>& errors) {
  std::vector<Quill::error_t> kept;
  for (const Quill::error_t& e : errors) {
    bool repeated = false;
    for (const Quill::error_t& k : kept) {
      // An error without a line (-1) has no place to compare and is kept. With errors of one
      // element at 3:5, 3:5 and 3:9, the first and third remain, in their old order.
      repeated = repeated || (k.xpath == e.xpath && k.first_line == e.first_line &&
                              k.first_column == e.first_column && e.first_line != -1);
    }
    if (!repeated) kept.push_back(e);
  }
  return kept;
}

// Warnings that say what the evaluation errors of a search mean for its verdict.
void noteEvaluationFailures(PropertyReport& report, bool diagnostics) {
  const EvaluationFailures& f = report.failures;
  // The hint is pointless when the diagnostics are already on, so it is left out then.
  const std::string more = diagnostics ? "" : "; --diagnostics lists them";
  auto warn = [&](const std::string& message) {
    report.warnings.push_back(Problem{report.file, {report.line, -1}, "warning", message, ""});
  };
  if (f.successors > 0) {
    warn(std::to_string(f.successors) + (f.successors == 1 ? " successor" : " successors") +
         " discarded by evaluation errors; first: " + f.firstSuccessor + more);
  }
  if (f.property > 0) {
    // The count decides the grammar: 1 gives "1 state, which counts", 2 gives "2 states, which
    // count".
    warn("the property could not be evaluated on " + std::to_string(f.property) +
         (f.property == 1 ? " state, which counts" : " states, which count") +
         " as neither witness nor counterexample; first: " + f.firstProperty + more);
  }
}

}  // namespace

// This enum adds ERROR and INTERRUPTED to the three outcomes that `check` takes over from the
// verifier's own Verdict.
const char* verdictText(Verdict verdict) {
  switch (verdict) {
  case Verdict::HOLDS: return "holds";
  case Verdict::DOES_NOT_HOLD: return "does not hold";
  case Verdict::MAY_HOLD: return "may hold under the approximation";
  case Verdict::ERROR: return "error";
  case Verdict::INTERRUPTED: return "interrupted";
  }
  return "?";
}

// Builds "m.xml:12:5: error: message [path]" and leaves out what is unknown. A column is printed
// only after a positive line, so the position {7, -1} that `check` uses gives "file:7: error:
// ...".
std::string Problem::text() const {
  std::string out = file;
  if (position.line > 0) {
    out += ":" + std::to_string(position.line);
    if (position.column > 0) out += ":" + std::to_string(position.column);
  }
  out += ": " + severity + ": " + message;
  if (!path.empty()) out += " [" + path + "]";
  return out;
}

CheckSession::CheckSession() = default;

// Goes through `clear` so that the builder is released before the session it compiles into,
// whatever the order of the members.
CheckSession::~CheckSession() { clear(); }

// The model text and the options are not reset here; `loadText` overwrites both right after its
// call.
void CheckSession::clear() {
  // The builder compiles into the checker's system, which compiles from the parsed model.
  builder = nullptr;
  session.clear();
  problems.clear();
  usageError = false;
  interrupted = false;
}

// A limit of 0 means no limit. Each refusal calls `clear` before it records its problem, because
// `clear` empties the list; it also means that no earlier model survives a failed load.
bool CheckSession::load(const std::string& modelPath, const verifier::CheckerOptions& options,
                        uint64_t sizeLimit) {
  // The overload with an error code does not throw. A path that does not exist counts as no
  // directory and is refused further down as unreadable. Directories need their own test because
  // on some platforms opening one as a stream succeeds.
  std::error_code ignored;
  if (std::filesystem::is_directory(modelPath, ignored)) {
    clear();
    problems.push_back(Problem{modelPath, {}, "error", "is a directory, not a file", ""});
    return false;
  }
  std::ifstream file(modelPath, std::ios::binary);
  if (file) file.seekg(0, std::ios::end);
  // The position at the end is the size in bytes, which is why the file is opened in binary mode.
  // A source that cannot seek, such as a pipe, fails here and is reported as unreadable.
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (!file || size < 0) {
    clear();
    problems.push_back(Problem{modelPath, {}, "error", "cannot read the file", ""});
    return false;
  }
  // Tested before the content is read, so an oversized file takes up no memory. A file of exactly
  // the limit passes.
  if (sizeLimit != 0 && static_cast<uint64_t>(size) > sizeLimit) {
    clear();
    problems.push_back(Problem{modelPath,
                               {},
                               "error",
                               "the file is larger than the limit of " + formatMiB(sizeLimit),
                               ""});
    return false;
  }
  // The size query left the position at the end; without this step the text would come out empty.
  file.seekg(0);
  std::ostringstream content;
  content << file.rdbuf();
  return loadText(modelPath, content.str(), options);
}

// Returns whether a checker was built. Even with true, `problems` can hold warnings, so callers
// cannot take a non-empty list for a failure.
bool CheckSession::loadText(const std::string& modelPath, std::string text,
                            const verifier::CheckerOptions& options) {
  clear();
  this->options = options;
  modelText = std::move(text);
  // Built from the member, after the move: `text` no longer holds the model at this point.
  const ModelSourceMap map(modelText);
  auto model = std::make_unique<Quill::TimedAutomataSystem>();
  Quill::ErrorHandler handler;
  bool readable = true;
  try {
    Quill::parseXMLBuffer(modelText.c_str(), &handler, model.get(), true);
  } catch (const Quill::XMLReaderError& e) {
    // The XML library's own position where it gave one, else the element at fault.
    const FilePosition position = e.line > 0        ? FilePosition{e.line, e.column}
                                  : !e.path.empty() ? map.locate(e.path, -1, -1)
                                                    : FilePosition{};
    problems.push_back(Problem{modelPath, position, "error", readableXMLError(e, modelText), ""});
    readable = false;
  } catch (const std::bad_alloc&) {
    problems.push_back(Problem{modelPath, {}, "error", "out of memory", ""});
    readable = false;
  }
  // A model with parse errors is not installed; its errors are reported from the handler below.
  if (readable && !handler.hasErrors()) {
    // The same handler goes on to the build, so that errors found there join the parser's and are
    // located in the same way.
    const verifier::BuildOutcome outcome = session.install(std::move(model), options, &handler);
    switch (outcome.failure) {
    case verifier::BuildFailure::NONE:
    // Adding the outcome's message here would print the error twice, since the handler holds it
    // too.
    case verifier::BuildFailure::MODEL_ERRORS: break;  // the problems are in the handler
    case verifier::BuildFailure::INTERRUPTED:
      // No problem is recorded for an interruption; the flag alone tells the caller why the load
      // returned false.
      interrupted = true;  // in a function that computes an initial value
      break;
    case verifier::BuildFailure::MEMORY_LIMIT:
      problems.push_back(Problem{modelPath,
                                 {},
                                 "error",
                                 "the model needs more memory than the limit of " +
                                     formatMiB(base::getMemoryLimit()) + " (--memory-limit)",
                                 ""});
      break;
    case verifier::BuildFailure::OUT_OF_MEMORY:
      problems.push_back(Problem{modelPath, {}, "error", "out of memory", ""});
      break;
    case verifier::BuildFailure::INVALID_OPTIONS:
      // The options are at fault and not the model, so the problem does not carry the model's
      // path.
      usageError = true;
      problems.push_back(
          Problem{"zelkova-verify", {}, "error", readableOptionsError(outcome.message), ""});
      break;
    case verifier::BuildFailure::CANNOT_EVALUATE:
    case verifier::BuildFailure::OTHER:
      // An initial value that cannot be evaluated, a model too large for the checker.
      problems.push_back(Problem{modelPath, {}, "error", outcome.message, ""});
      break;
    }
  }

  auto locate = [&](const Quill::error_t& e) {
    return map.locate(e.xpath, e.first_line, e.first_column);
  };
  // Runs after a parser exception as well, so errors collected before it are still shown, behind
  // the exception's own problem.
  for (const Quill::error_t& e : firstOfEachCause(handler.getErrors())) {
    problems.push_back(
        Problem{modelPath, locate(e), "error", readableParserMessage(e.msg), e.xpath});
  }
  for (const Quill::error_t& e : handler.getWarnings()) {
    problems.push_back(Problem{modelPath, locate(e), "warning", e.msg, e.xpath});
  }
  // A failed install keeps an earlier checker, so this test is meaningful only because `clear`
  // emptied the session at the start.
  if (!session.hasChecker()) return false;
  builder = new verifier::PropertyBuilder(session.getModel(), session.getChecker().getCompiler());
  return true;
}

// `meter` may be null. Failures of the text or of the search come back inside the report, with the
// verdict ERROR or INTERRUPTED.
PropertyReport CheckSession::check(const std::string& file, int32_t line, const std::string& text,
                                   ProgressMeter* meter) {
  PropertyReport report;
  report.file = file;
  report.line = line;
  report.text = trimmed(text);
  // Returns a copy of the report as it stands, so `finished` has to run first wherever the time
  // and memory should be in it.
  const auto fail = [&](FilePosition position, const std::string& message) {
    report.verdict = Verdict::ERROR;
    report.problems.push_back(Problem{file, position, "error", message, ""});
    return report;
  };

  builder->parse(text.c_str());
  auto inFile = [&](const Quill::error_t& e) {
    return FilePosition{e.first_line > 0 ? line + e.first_line - 1 : line, e.first_column};
  };
  for (const Quill::error_t& e : builder->errors().getWarnings()) {
    report.warnings.push_back(Problem{file, inFile(e), "warning", e.msg, ""});
  }
  // Comes before the count of properties, so that a text that does not parse gets its real errors
  // and not "no property on this line".
  if (builder->hasErrors()) {
    for (const Quill::error_t& e : firstOfEachCause(builder->errors().getErrors())) {
      report.problems.push_back(
          Problem{file, inFile(e), "error", readableParserMessage(e.msg), ""});
    }
    report.verdict = Verdict::ERROR;
    return report;
  }
  if (builder->properties().size() != 1) {
    return fail({line, -1}, builder->properties().empty() ? "no property on this line"
                                                          : "one property per line");
  }

  verifier::ModelChecker& checker = session.getChecker();
  base::Ref<VerifyJob> job =
      new VerifyJob(checker.getSystem(), builder->properties().front(), meter);
  report.kind = job->getKind();
  // The job hears of the evaluation errors of its own search only.
  struct Listening {
    model::ModelContext& context;
    // The destructor detaches the job on each way out, the error returns included. As `listening`
    // is declared after `job`, it is destroyed first, and the context is not left pointing to a
    // released job.
    ~Listening() { context.evaluationListener = nullptr; }
  } listening{checker.getContext()};
  listening.context.evaluationListener = job.get();
  const auto started = std::chrono::steady_clock::now();
  // Each branch that ends the search calls this before it fills in its result, so the meter is
  // stopped before anything else is reported.
  const auto finished = [&] {
    if (meter) meter->stop();
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report.peakMemory = peakMemoryBytes();
  };
  // Asked for before the search because the meter needs it, and because an interrupted search
  // reports this number instead of the checker's counts.
  const uint32_t workers = checker.workersFor(report.kind);
  if (meter) meter->start(file + ":" + std::to_string(line), workers);
  try {
    checker.check(*job);
  } catch (const SearchInterrupted&) {
    finished();
    report.verdict = Verdict::INTERRUPTED;
    // The line says what the search ran on, as it does for a search that ended.
    report.workers = workers;
    if (checker.isDistributed() && workers > 1) report.ranks = workers;
    // What both searches of a leads-to property explored, and what is stored for good.
    const SearchFigures& known = job->lastFigures();
    report.figures.explored = known.totalExplored();
    // A negative `stored` means that there is no such figure, and the liveness search's own count
    // stands in for it.
    report.figures.stored = known.stored >= 0 ? known.stored : known.livenessStored;
    return report;
  } catch (const base::Interrupted&) {
    // Inside a model function: the search's figures are gone with it.
    finished();
    report.verdict = Verdict::INTERRUPTED;
    return report;
  } catch (const base::MemoryBudgetExceeded&) {
    finished();
    // Advice the user can still take: the representation in use is no remedy.
    const std::string compact = options.representation == verifier::Representation::COMPACT
                                    ? ""
                                    : "--representation compact, ";
    // A distributed search says which process ran out: each has the limit for itself.
    const int32_t rank = checker.getLastSearchCounts().failedRank;
    const std::string where = rank >= 0 ? " on rank " + std::to_string(rank) : "";
    // With the compact representation already chosen, a limit of 512 MiB and no failed rank, the
    // text ends "the limit of 512.0 MiB (--memory-limit); another --order or --sweep-line may need
    // less".
    return fail({line, -1}, "the search needs more memory than the limit of " +
                                formatMiB(base::getMemoryLimit()) + " (--memory-limit)" + where +
                                "; " + compact + "another --order or --sweep-line may need less");
  } catch (const std::bad_alloc&) {
    finished();
    return fail({line, -1}, "out of memory");
  } catch (const std::exception& e) {
    // The job refused by the checker, or options that cannot serve this model or property.
    finished();
    return fail({line, -1}, readableOptionsError(e.what()));
  }
  finished();
  // Set for a search that ran to its end; interrupted and failed searches have returned by now.
  report.searched = true;
  // Has to precede the next call, which reads the failures from the report.
  report.failures = job->getEvaluationFailures();
  noteEvaluationFailures(report, options.diagnostics);

  const verifier::SearchCounts& counts = checker.getLastSearchCounts();
  report.figures.explored = static_cast<int64_t>(counts.explored);
  report.figures.stored = counts.stored;
  report.peakHeld = counts.peakHeld;
  report.reused = counts.reused;
  report.workers = counts.workers;
  report.statesSent = counts.sent;
  report.storedPerWorker = counts.storedPerWorker;
  report.ranks = counts.ranks;
  report.batchesSent = counts.batchesSent;
  report.bytesSent = counts.bytesSent;
  report.sentPerRank = counts.sentPerRank;
  const std::optional<verifier::Verdict> verdict = verifier::verdictOf(job->getStatus());
  // A job left running or at status 0 ends up here. The figures filled in above stay in the report
  // beside the error.
  if (!verdict) return fail({line, -1}, "internal error: the checker gave no verdict");
  switch (*verdict) {
  case verifier::Verdict::HOLDS: report.verdict = Verdict::HOLDS; break;
  case verifier::Verdict::DOES_NOT_HOLD: report.verdict = Verdict::DOES_NOT_HOLD; break;
  case verifier::Verdict::MAY_HOLD: report.verdict = Verdict::MAY_HOLD; break;
  }
  if (job->getFirstTrace()) {
    // The state belongs to the checker and must be given back with `releaseState` once the replay
    // is done.
    model::GlobalState* start = checker.initialState();
    verifier::JobTrace trace = verifier::replayJobTrace(checker, *start, *job);
    checker.releaseState(start);
    if (trace.path.outcome == verifier::REPLAY_FOUND) {
      report.trace = std::move(trace);
    } else {
      // A trace that cannot be replayed does not touch the verdict; the report carries the reason
      // in place of the trace.
      report.traceError = std::string("The trace cannot be shown: ") +
                          verifier::replayFailureMessage(trace.path.outcome);
    }
  }
  return report;
}

}  // namespace cli

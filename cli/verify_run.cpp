#include "cli/verify_run.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory_budget.h"
#include "cli/interrupt.h"
#include "cli/model_source_map.h"
#include "cli/progress_meter.h"
#include "cli/query_file.h"
#include "cli/readable_message.h"
#include "cli/readable_trace.h"
#include "cli/verify_job.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "parser/xml_reader.h"
#include "verifier/checker_errors.h"
#include "verifier/job_trace.h"
#include "verifier/model_checker.h"
#include "verifier/property_builder.h"

namespace cli {

namespace {

using json = nlohmann::ordered_json;

enum class Verdict { HOLDS, DOES_NOT_HOLD, MAY_HOLD, ERROR, INTERRUPTED };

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

// One problem, located in a file: "FILE:LINE:COL: error: message".
struct Problem {
  std::string file;
  FilePosition position;
  std::string severity;  // "error" or "warning"
  std::string message;
  std::string path;  // the element path in the model, when known

  std::string text() const {
    std::string out = file;
    if (position.line > 0) {
      out += ":" + std::to_string(position.line);
      if (position.column > 0) out += ":" + std::to_string(position.column);
    }
    out += ": " + severity + ": " + message;
    if (!path.empty()) out += " [" + path + "]";
    return out;
  }
  json toJson() const {
    json j = {{"file", file}, {"severity", severity}, {"message", message}};
    if (position.line > 0) j["line"] = position.line;
    if (position.column > 0) j["column"] = position.column;
    if (!path.empty()) j["path"] = path;
    return j;
  }
};

// What is known about one property once it was checked (or could not be).
struct PropertyReport {
  std::string file;  // the query file, or "--query N"
  int32_t line = 0;
  std::string text;
  Verdict verdict = Verdict::ERROR;
  std::vector<Problem> problems;
  SearchFigures figures;
  int64_t peakHeld = -1;
  bool reused = false;
  double seconds = 0;
  uint64_t peakMemory = 0;
  std::string trace;      // empty when none was asked for or found
  bool searched = false;  // a search ran, so `failures` holds its evaluation errors
  EvaluationFailures failures;
  std::vector<Problem> warnings;  // what the failures mean for the verdict
};

// A property source: a line of a query file or one --query argument.
struct PropertySource {
  std::string file;
  int32_t line;
  std::string text;
};

std::string formatMiB(uint64_t bytes) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(1) << static_cast<double>(bytes) / (1024.0 * 1024.0)
      << " MiB";
  return out.str();
}

std::string formatSeconds(double seconds) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << seconds << " s";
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
      repeated = repeated || (k.xpath == e.xpath && k.first_line == e.first_line &&
                              k.first_column == e.first_column && e.first_line != -1);
    }
    if (!repeated) kept.push_back(e);
  }
  return kept;
}

class Run {
public:
  Run(const VerifyOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal)
      : options(options), out(out), err(err) {
    const bool showProgress = options.progress == ProgressMode::FORCED ||
                              (options.progress == ProgressMode::AUTOMATIC && errIsTerminal);
    if (showProgress) meter = std::make_unique<ProgressMeter>(stderr, errIsTerminal);
  }

  int run();

private:
  std::optional<std::string> readFile(const std::string& path, std::string& text);
  bool loadModel();
  bool buildChecker();
  std::vector<PropertySource> collectProperties();
  void checkProperty(const PropertySource& source);
  void reportProblem(const Problem& problem);
  void noteEvaluationFailures(PropertyReport& report);
  void printVerdict(const PropertyReport& report);
  int exitStatus() const;
  json document() const;

  const VerifyOptions& options;
  std::ostream& out;
  std::ostream& err;
  std::unique_ptr<ProgressMeter> meter;

  std::string modelText;
  std::unique_ptr<Quill::TimedAutomataSystem> model;
  base::Ref<verifier::ModelChecker> checker;
  base::Ref<verifier::PropertyBuilder> builder;
  uint32_t seed = 0;

  std::vector<Problem> modelProblems;
  std::vector<PropertyReport> reports;
  bool usageError = false;
  bool interrupted = false;
};

// The file's text, or the reason it cannot be read.
std::optional<std::string> Run::readFile(const std::string& path, std::string& text) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return "is a directory, not a file";
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot read the file";
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return std::nullopt;
}

void Run::reportProblem(const Problem& problem) {
  err << problem.text() << '\n';
  err.flush();
}

bool Run::loadModel() {
  if (const std::optional<std::string> failure = readFile(options.modelPath, modelText)) {
    modelProblems.push_back(Problem{options.modelPath, {}, "error", *failure, ""});
    reportProblem(modelProblems.back());
    return false;
  }
  const ModelSourceMap map(modelText);
  model = std::make_unique<Quill::TimedAutomataSystem>();
  Quill::ErrorHandler handler;
  bool readable = true;
  try {
    Quill::parseXMLBuffer(modelText.c_str(), &handler, model.get(), true);
  } catch (const Quill::XMLReaderError& e) {
    // The XML library's own position where it gave one, else the element at fault.
    const FilePosition position = e.line > 0        ? FilePosition{e.line, e.column}
                                  : !e.path.empty() ? map.locate(e.path, -1, -1)
                                                    : FilePosition{};
    modelProblems.push_back(
        Problem{options.modelPath, position, "error", readableXMLError(e, modelText), ""});
    readable = false;
  }
  if (readable && !handler.hasErrors()) {
    try {
      checker = new verifier::ModelChecker(*model, options.checker, &handler);
    } catch (const verifier::ModelCompilationError&) {
      // The problems are in the handler.
    } catch (const verifier::InvalidOptionsException& e) {
      usageError = true;
      modelProblems.push_back(
          Problem{"zelkova-verify", {}, "error", readableOptionsError(e.what()), ""});
    } catch (const std::exception& e) {
      // An initial value that cannot be evaluated, a model too large for the checker.
      modelProblems.push_back(Problem{options.modelPath, {}, "error", e.what(), ""});
    }
  }

  auto locate = [&](const Quill::error_t& e) {
    return map.locate(e.xpath, e.first_line, e.first_column);
  };
  for (const Quill::error_t& e : firstOfEachCause(handler.getErrors())) {
    modelProblems.push_back(
        Problem{options.modelPath, locate(e), "error", readableParserMessage(e.msg), e.xpath});
  }
  for (const Quill::error_t& e : handler.getWarnings()) {
    modelProblems.push_back(Problem{options.modelPath, locate(e), "warning", e.msg, e.xpath});
  }
  for (const Problem& problem : modelProblems) reportProblem(problem);
  return checker && !handler.hasErrors();
}

std::vector<PropertySource> Run::collectProperties() {
  std::vector<PropertySource> sources;
  if (options.queryPath.empty()) {
    for (size_t k = 0; k < options.queries.size(); ++k) {
      sources.push_back(PropertySource{"--query " + std::to_string(k + 1), 1, options.queries[k]});
    }
    return sources;
  }
  std::string text;
  if (const std::optional<std::string> failure = readFile(options.queryPath, text)) {
    PropertyReport report;
    report.file = options.queryPath;
    report.problems.push_back(Problem{options.queryPath, {}, "error", *failure, ""});
    reportProblem(report.problems.back());
    reports.push_back(report);
    return sources;
  }
  const QueryFile file = splitQueries(text);
  for (const QueryLine& line : file.properties) {
    sources.push_back(PropertySource{options.queryPath, line.line, line.text});
  }
  if (file.unterminatedComment != -1) {
    const Problem problem{options.queryPath,
                          {file.unterminatedComment, -1},
                          "error",
                          "comment not closed: the rest of the file is ignored",
                          ""};
    reportProblem(problem);
    PropertyReport report;
    report.file = options.queryPath;
    report.line = file.unterminatedComment;
    report.problems.push_back(problem);
    reports.push_back(report);
  } else if (sources.empty()) {
    // Nothing checked is no verdict: a script must not read it as "every property holds".
    PropertyReport report;
    report.file = options.queryPath;
    report.problems.push_back(
        Problem{options.queryPath, {}, "error", "no properties: the file holds none", ""});
    reportProblem(report.problems.back());
    reports.push_back(report);
  }
  return sources;
}

void Run::checkProperty(const PropertySource& source) {
  PropertyReport report;
  report.file = source.file;
  report.line = source.line;
  report.text = trimmed(source.text);

  builder->parse(source.text.c_str());
  const auto fail = [&](FilePosition position, const std::string& message) {
    const Problem problem{source.file, position, "error", message, ""};
    reportProblem(problem);
    report.verdict = Verdict::ERROR;
    report.problems.push_back(problem);
    reports.push_back(report);
  };
  auto inFile = [&](const Quill::error_t& e) {
    return FilePosition{e.first_line > 0 ? source.line + e.first_line - 1 : source.line,
                        e.first_column};
  };
  for (const Quill::error_t& e : builder->errors().getWarnings()) {
    reportProblem(Problem{source.file, inFile(e), "warning", e.msg, ""});
  }
  if (builder->hasErrors()) {
    for (const Quill::error_t& e : firstOfEachCause(builder->errors().getErrors())) {
      const Problem problem{source.file, inFile(e), "error", readableParserMessage(e.msg), ""};
      reportProblem(problem);
      report.problems.push_back(problem);
    }
    report.verdict = Verdict::ERROR;
    reports.push_back(report);
    return;
  }
  if (builder->properties().size() != 1) {
    fail({source.line, -1},
         builder->properties().empty() ? "no property on this line" : "one property per line");
    return;
  }

  base::Ref<VerifyJob> job =
      new VerifyJob(checker->getSystem(), builder->properties().front(), meter.get());
  // The job hears of the evaluation errors of its own search only.
  struct Listening {
    model::EvaluationFailureListener* previous;
    ~Listening() { model::setEvaluationFailureListener(previous); }
  } listening{model::setEvaluationFailureListener(job.get())};
  const auto started = std::chrono::steady_clock::now();
  if (meter) meter->start(source.file + ":" + std::to_string(source.line));
  try {
    checker->check(*job);
  } catch (const SearchInterrupted&) {
    interrupted = true;
    report.verdict = Verdict::INTERRUPTED;
    // What both searches of a leads-to property explored, and what is stored for good.
    const SearchFigures& known = job->lastFigures();
    report.figures.explored = known.totalExplored();
    report.figures.stored = known.stored >= 0 ? known.stored : known.livenessStored;
  } catch (const base::MemoryBudgetExceeded&) {
    if (meter) meter->stop();
    // Advice the user can still take: the representation in use is no remedy.
    const std::string compact =
        options.checker.representation == 1 ? "" : "--representation compact, ";
    fail({source.line, -1}, "the search needs more memory than the limit of " +
                                formatMiB(base::getMemoryLimit()) + " (--memory-limit); " +
                                compact + "another --order or --sweep-line may need less");
    return;
  } catch (const std::bad_alloc&) {
    if (meter) meter->stop();
    fail({source.line, -1}, "out of memory");
    return;
  } catch (const std::exception& e) {
    // The job refused by the checker, or options that cannot serve this model or property.
    if (meter) meter->stop();
    fail({source.line, -1}, readableOptionsError(e.what()));
    return;
  }
  if (meter) meter->stop();
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  report.peakMemory = peakMemoryBytes();
  report.searched = true;
  report.failures = job->getEvaluationFailures();
  noteEvaluationFailures(report);

  if (!interrupted) {
    const verifier::SearchCounts& counts = checker->getLastSearchCounts();
    report.figures.explored = static_cast<int64_t>(counts.explored);
    report.figures.stored = counts.stored;
    report.peakHeld = counts.peakHeld;
    report.reused = counts.reused;
    switch (job->getStatus()) {
    case verifier::JOB_SATISFIED: report.verdict = Verdict::HOLDS; break;
    case verifier::JOB_NOT_SATISFIED: report.verdict = Verdict::DOES_NOT_HOLD; break;
    case verifier::JOB_MAYBE_SATISFIED: report.verdict = Verdict::MAY_HOLD; break;
    default: fail({source.line, -1}, "internal error: the checker gave no verdict"); return;
    }
    if (job->getFirstTrace()) {
      model::GlobalState* start = checker->initialState();
      const verifier::JobTrace trace = verifier::replayJobTrace(*checker, *start, *job);
      checker->releaseState(start);
      std::ostringstream text;
      if (trace.path.outcome != verifier::REPLAY_FOUND) {
        text << "The trace cannot be shown: " << verifier::replayFailureMessage(trace.path.outcome)
             << '\n';
      } else if (options.traceFormat == TraceFormat::WIRE) {
        verifier::printWireTrace(text, trace);
      } else {
        printReadableTrace(text, trace);
        const std::string end = traceEndText(trace, job->getKind(), report.text);
        if (!end.empty()) text << end << '\n';
      }
      report.trace = text.str();
    }
  }
  reports.push_back(report);
  printVerdict(reports.back());
  for (const Problem& warning : report.warnings) reportProblem(warning);
}

void Run::noteEvaluationFailures(PropertyReport& report) {
  const EvaluationFailures& f = report.failures;
  const std::string more = options.checker.diagnostics ? "" : "; --diagnostics lists them";
  auto warn = [&](const std::string& message) {
    report.warnings.push_back(Problem{report.file, {report.line, -1}, "warning", message, ""});
  };
  if (f.successors > 0) {
    warn(std::to_string(f.successors) + (f.successors == 1 ? " successor" : " successors") +
         " discarded by evaluation errors; first: " + f.firstSuccessor + more);
  }
  if (f.property > 0) {
    warn("the property could not be evaluated on " + std::to_string(f.property) +
         (f.property == 1 ? " state, which counts" : " states, which count") +
         " as neither witness nor counterexample; first: " + f.firstProperty + more);
  }
}

void Run::printVerdict(const PropertyReport& report) {
  if (options.json) return;
  std::vector<std::string> figures;
  if (report.figures.explored >= 0) {
    figures.push_back("explored " + std::to_string(report.figures.explored));
  }
  if (report.figures.stored >= 0) {
    figures.push_back("stored " + std::to_string(report.figures.stored));
  }
  if (options.checker.sweepLine && report.peakHeld >= 0) {
    figures.push_back("held at the peak " + std::to_string(report.peakHeld));
  }
  if (report.reused) figures.push_back("continued the previous exploration");
  figures.push_back(formatSeconds(report.seconds));
  figures.push_back("peak memory " + formatMiB(report.peakMemory));
  out << report.file << ':' << report.line << ": " << report.text << ": "
      << verdictText(report.verdict);
  for (size_t k = 0; k < figures.size(); ++k) out << (k == 0 ? " (" : ", ") << figures[k];
  out << (figures.empty() ? "" : ")") << '\n' << report.trace;
  out.flush();
}

int Run::exitStatus() const {
  if (interrupted) return EXIT_INTERRUPTED;
  bool error = usageError;
  bool notHolds = false;
  bool undecided = false;
  for (const Problem& p : modelProblems) error = error || p.severity == "error";
  for (const PropertyReport& r : reports) {
    error = error || r.verdict == Verdict::ERROR;
    notHolds = notHolds || r.verdict == Verdict::DOES_NOT_HOLD;
    undecided = undecided || r.verdict == Verdict::MAY_HOLD;
  }
  return error       ? EXIT_ERROR
         : notHolds  ? EXIT_NOT_HOLDS
         : undecided ? EXIT_UNDECIDED
                     : EXIT_ALL_HOLD;
}

json Run::document() const {
  const verifier::CheckerOptions& c = options.checker;
  json opts = {{"order", orderName(c.order)},
               {"representation", representationName(c.representation)},
               {"reduction", reductionName(c.reduction)},
               {"extrapolation", extrapolationName(c.extrapolation)},
               {"reuse", c.reuse != 0},
               {"sweepLine", c.sweepLine != 0},
               {"diagnostics", c.diagnostics != 0},
               {"trace", traceName(c.trace)},
               {"traceFormat", options.traceFormat == TraceFormat::WIRE ? "wire" : "readable"}};
  if (c.order == 2) opts["seed"] = seed;
  opts["memoryLimit"] = base::getMemoryLimit();

  json problems = json::array();
  for (const Problem& p : modelProblems) problems.push_back(p.toJson());
  json properties = json::array();
  for (const PropertyReport& r : reports) {
    json p = {{"file", r.file},
              {"line", r.line},
              {"property", r.text},
              {"verdict", verdictText(r.verdict)}};
    if (r.figures.explored >= 0) p["explored"] = r.figures.explored;
    if (r.figures.stored >= 0) p["stored"] = r.figures.stored;
    if (r.peakHeld >= 0) p["peakHeld"] = r.peakHeld;
    if (r.verdict != Verdict::ERROR) {
      p["reused"] = r.reused;
      p["seconds"] = r.seconds;
      p["peakMemoryBytes"] = r.peakMemory;
    }
    if (r.searched) {
      p["discardedSuccessors"] = r.failures.successors;
      p["propertyEvaluationFailures"] = r.failures.property;
    }
    if (!r.warnings.empty()) {
      json list = json::array();
      for (const Problem& warning : r.warnings) list.push_back(warning.toJson());
      p["warnings"] = list;
    }
    if (!r.trace.empty()) p["trace"] = r.trace;
    if (!r.problems.empty()) {
      json list = json::array();
      for (const Problem& problem : r.problems) list.push_back(problem.toJson());
      p["errors"] = list;
    }
    properties.push_back(p);
  }
  return json{{"model", options.modelPath},
              {"queries", options.queryPath.empty() ? json(nullptr) : json(options.queryPath)},
              {"options", opts},
              {"errors", problems},
              {"properties", properties},
              {"exitStatus", exitStatus()}};
}

int Run::run() {
  if (options.checker.sweepLine && options.checker.diagnostics) {
    // The sweep's own lines come from the engine in a fixed form; say once what they mean.
    err << "zelkova-verify: the sweep reports \"inserting (V)\" when it opens the layer of "
           "the states whose progress measures are V, \"beginning sweep\" when it starts to "
           "explore layer by layer, and \"advancing to (V)\" when it moves on to layer V, "
           "forgetting the layers below\n";
  }
  if (loadModel()) {
    seed = options.seeded ? options.seed : static_cast<uint32_t>(std::time(nullptr));
    checker->setRandomSeed(seed);
    builder = new verifier::PropertyBuilder(*model, checker->getCompiler());
    for (const PropertySource& source : collectProperties()) {
      if (interruptRequested) interrupted = true;
      if (interrupted) break;
      checkProperty(source);
    }
  }
  if (options.json) out << document().dump(2) << '\n';
  if (interrupted) err << "zelkova-verify: interrupted; the remaining properties are undecided\n";
  return exitStatus();
}

}  // namespace

int runVerification(const VerifyOptions& options, std::ostream& out, std::ostream& err,
                    bool errIsTerminal) {
  base::setMemoryLimit(options.memoryLimit);
  Run run(options, out, err, errIsTerminal);
  return run.run();
}

}  // namespace cli

#include "cli/verify_run.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "base/memory_budget.h"
#include "cli/interrupt.h"
#include "cli/model_source_map.h"
#include "cli/progress_meter.h"
#include "cli/query_file.h"
#include "cli/readable_trace.h"
#include "cli/verify_job.h"
#include "compiler/expr/program.h"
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
  std::string trace;  // empty when none was asked for or found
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
  bool readFile(const std::string& path, std::string& text);
  bool loadModel();
  bool buildChecker();
  std::vector<PropertySource> collectProperties();
  void checkProperty(const PropertySource& source);
  void reportProblem(const Problem& problem);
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

bool Run::readFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

void Run::reportProblem(const Problem& problem) {
  err << problem.text() << '\n';
  err.flush();
}

bool Run::loadModel() {
  if (!readFile(options.modelPath, modelText)) {
    modelProblems.push_back(Problem{options.modelPath, {}, "error", "cannot read the file", ""});
    reportProblem(modelProblems.back());
    return false;
  }
  model = std::make_unique<Quill::TimedAutomataSystem>();
  Quill::ErrorHandler handler;
  bool readable = true;
  try {
    Quill::parseXMLBuffer(modelText.c_str(), &handler, model.get(), true);
  } catch (const Quill::XMLReaderError& e) {
    modelProblems.push_back(Problem{options.modelPath, {}, "error", e.what(), ""});
    readable = false;
  } catch (const std::bad_alloc&) {
    modelProblems.push_back(Problem{options.modelPath, {}, "error", "out of memory", ""});
    readable = false;
  }
  if (readable && !handler.hasErrors()) {
    try {
      checker = new verifier::ModelChecker(*model, options.checker, &handler);
    } catch (const base::Interrupted&) {
      interrupted = true;  // in a function that computes an initial value
    } catch (const base::MemoryBudgetExceeded&) {
      modelProblems.push_back(Problem{options.modelPath,
                                      {},
                                      "error",
                                      "the model needs more memory than the limit of " +
                                          formatMiB(base::getMemoryLimit()) + " (--memory-limit)",
                                      ""});
    } catch (const std::bad_alloc&) {
      modelProblems.push_back(Problem{options.modelPath, {}, "error", "out of memory", ""});
    } catch (const verifier::ModelCompilationError&) {
      // The problems are in the handler.
    } catch (const verifier::InvalidOptionsException& e) {
      usageError = true;
      modelProblems.push_back(Problem{"zelkova-verify", {}, "error", e.what(), ""});
    } catch (const std::exception& e) {
      // An initial value that cannot be evaluated, a model too large for the checker.
      modelProblems.push_back(Problem{options.modelPath, {}, "error", e.what(), ""});
    }
  }

  const ModelSourceMap map(modelText);
  auto add = [&](const Quill::error_t& e, const char* severity) {
    modelProblems.push_back(Problem{options.modelPath,
                                    map.locate(e.xpath, e.first_line, e.first_column), severity,
                                    e.msg, e.xpath});
  };
  for (const Quill::error_t& e : handler.getErrors()) add(e, "error");
  for (const Quill::error_t& e : handler.getWarnings()) add(e, "warning");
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
  if (!readFile(options.queryPath, text)) {
    PropertyReport report;
    report.file = options.queryPath;
    report.problems.push_back(Problem{options.queryPath, {}, "error", "cannot read the file", ""});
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
  if (builder->hasErrors()) {
    for (const Quill::error_t& e : builder->errors().getErrors()) {
      const Problem problem{
          source.file,
          {e.first_line > 0 ? source.line + e.first_line - 1 : source.line, e.first_column},
          "error",
          e.msg,
          ""};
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
  const auto started = std::chrono::steady_clock::now();
  if (meter) meter->start();
  try {
    checker->check(*job);
  } catch (const SearchInterrupted&) {
    interrupted = true;
    report.verdict = Verdict::INTERRUPTED;
    report.figures = job->lastFigures();
  } catch (const base::Interrupted&) {
    // Inside a model function: the search's figures are gone with it.
    interrupted = true;
    report.verdict = Verdict::INTERRUPTED;
  } catch (const base::MemoryBudgetExceeded&) {
    if (meter) meter->clear();
    fail({source.line, -1}, "the search needs more memory than the limit of " +
                                formatMiB(base::getMemoryLimit()) +
                                " (--memory-limit); a compact representation, another search "
                                "order or --sweep-line may need less");
    return;
  } catch (const std::bad_alloc&) {
    if (meter) meter->clear();
    fail({source.line, -1}, "out of memory");
    return;
  } catch (const std::exception& e) {
    // The job refused by the checker, or options that cannot serve this model or property.
    if (meter) meter->clear();
    fail({source.line, -1}, e.what());
    return;
  }
  if (meter) meter->clear();
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  report.peakMemory = peakMemoryBytes();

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
      }
      report.trace = text.str();
    }
  }
  reports.push_back(report);
  printVerdict(reports.back());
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
  if (report.verdict != Verdict::INTERRUPTED) {
    figures.push_back(formatSeconds(report.seconds));
    figures.push_back("peak memory " + formatMiB(report.peakMemory));
  }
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
  compiler::setStepLimit(options.stepLimit);
  Run run(options, out, err, errIsTerminal);
  return run.run();
}

}  // namespace cli

/*
 * Loads a model, checks its properties in order and turns the results into text, JSON, an HTML
 * page and an exit status. runVerification sets the memory limit and drives one Run, which hands
 * each property source to the CheckSession and gathers the outcomes in `checked`. Verdict lines
 * appear as the properties finish, while the documents and the exit status read the whole list and
 * so come last. Trouble with the query file enters the same list as an entry without a check. In a
 * distributed run the other ranks are sent a command before the load and before each check, and a
 * final one at the end.
 */
#include "cli/verify_run.h"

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
#include "checker/job_trace.h"
#include "checker/model_checker.h"
#include "cli/check_session.h"
#include "cli/interrupt.h"
#include "cli/progress_meter.h"
#include "cli/query_file.h"
#include "cli/report_json.h"
#include "parser/model_drawing.h"
#include "view/readable_trace.h"
#include "view/report_page.h"

namespace cli {

namespace {

// Why a search ran on one worker although more were asked for.
std::string oneWorkerReason(int32_t kind) {
  // The reason is found by elimination. The kind is tested first, so a leads-to property under
  // --sweep-line gets this text; for the two kinds that can be shared, the sweep is the
  // explanation left.
  if (kind != verifier::PROPERTY_INVARIANTLY && kind != verifier::PROPERTY_POSSIBLY) {
    return "on 1 worker: E[], A<> and leads-to searches run on one";
  }
  return "on 1 worker: the sweep-line search runs on one";
}

// A property source: a line of a query file or one --query argument.
struct PropertySource {
  // The path of the query file, or a label such as "--query 2" for an argument.
  std::string file;
  int32_t line;
  std::string text;
};

// A checked property with its trace in the forms the run writes.
struct CheckedProperty {
  // Its trace is released once the forms below have been made from it, so later code must use
  // those.
  PropertyReport report;
  std::string traceText;  // empty when none was asked for or found
  json traceData;         // the trace for the HTML report; null when none
};

std::string formatMiB(uint64_t bytes) {
  std::ostringstream out;
  // 1572864 bytes come out as "1.5 MiB".
  out << std::fixed << std::setprecision(1) << static_cast<double>(bytes) / (1024.0 * 1024.0)
      << " MiB";
  return out.str();
}

std::string formatSeconds(double seconds) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << seconds << " s";
  return out.str();
}

// Holds the state of a single run. Options and streams are kept by reference and must outlive the
// object, and run has to fill the session, the seed and the drawings before document or
// writeReport reads them.
class Run {
public:
  Run(const VerifyOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal,
      verifier::RankCommands* commands)
      : options(options), out(out), err(err), commands(commands) {
    // The terminal test counts in AUTOMATIC mode alone: FORCED shows the line even when standard
    // error goes to a file, and SILENT shows none. Without a progress line the meter stays null,
    // which VerifyJob accepts.
    const bool showProgress = options.progress == ProgressMode::FORCED ||
                              (options.progress == ProgressMode::AUTOMATIC && errIsTerminal);
    if (showProgress) meter = std::make_unique<ProgressMeter>(stderr, errIsTerminal);
  }

  int run();

private:
  std::optional<std::string> readFile(const std::string& path, std::string& text);
  std::vector<PropertySource> collectProperties();
  void checkProperty(const PropertySource& source);
  void reportProblem(const Problem& problem);
  void printVerdict(const CheckedProperty& checked);
  int exitStatus() const;
  json document() const;
  // Writes the HTML report; false (after saying why) when the file cannot be written.
  bool writeReport();

  const VerifyOptions& options;
  std::ostream& out;
  std::ostream& err;
  std::unique_ptr<ProgressMeter> meter;
  verifier::RankCommands* commands;  // the other ranks of a distributed run, or null

  CheckSession session;
  json modelData;  // the drawings for the HTML report, taken while the model is loaded
  uint32_t seed = 0;

  std::vector<CheckedProperty> checked;
  bool interrupted = false;
};

// The file's text, or the reason it cannot be read.
std::optional<std::string> Run::readFile(const std::string& path, std::string& text) {
  std::error_code ignored;
  // Opening a directory as a stream can succeed on Linux and would then read as an empty text, so
  // it is ruled out first. The error_code overload does not throw; a path that cannot be examined
  // falls through to the open below.
  if (std::filesystem::is_directory(path, ignored)) return "is a directory, not a file";
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot read the file";
  std::ostringstream content;
  // For an empty file this sets the fail bit of `content`, as no character was inserted, but str()
  // still gives the correct empty text.
  content << file.rdbuf();
  text = content.str();
  return std::nullopt;
}

void Run::reportProblem(const Problem& problem) {
  err << problem.text() << '\n';
  // Flushed at once, so the message is visible before a long search starts.
  err.flush();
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
    CheckedProperty failed;
    failed.report.file = options.queryPath;
    failed.report.problems.push_back(Problem{options.queryPath, {}, "error", *failure, ""});
    reportProblem(failed.report.problems.back());
    // No property source stands for this failure, so it is recorded directly. The list returned is
    // empty and the loop in run has nothing to check.
    checked.push_back(failed);
    return sources;
  }
  const QueryFile file = splitQueries(text);
  for (const QueryLine& line : file.properties) {
    sources.push_back(PropertySource{options.queryPath, line.line, line.text});
  }
  // -1 means that no comment was left open. Otherwise the properties already split off are still
  // returned and checked, and the failure stands before them in `checked`.
  if (file.unterminatedComment != -1) {
    const Problem problem{options.queryPath,
                          {file.unterminatedComment, -1},
                          "error",
                          "comment not closed: the rest of the file is ignored",
                          ""};
    reportProblem(problem);
    CheckedProperty failed;
    failed.report.file = options.queryPath;
    failed.report.line = file.unterminatedComment;
    failed.report.problems.push_back(problem);
    checked.push_back(failed);
  } else if (sources.empty()) {
    // Nothing checked is no verdict: a script must not read it as "every property holds".
    CheckedProperty failed;
    failed.report.file = options.queryPath;
    failed.report.problems.push_back(
        Problem{options.queryPath, {}, "error", "no properties: the file holds none", ""});
    reportProblem(failed.report.problems.back());
    checked.push_back(failed);
  }
  return sources;
}

void Run::checkProperty(const PropertySource& source) {
  CheckedProperty property;
  if (commands != nullptr) {
    // The ranks get the property before the search begins here, as a list of 32-bit words: the
    // line first, then the text.
    std::vector<int32_t> words{source.line};
    verifier::appendText(words, source.text);
    commands->send(verifier::RankCommand::CHECK, std::move(words));
  }
  property.report = session.check(source.file, source.line, source.text, meter.get());
  // Closes the CHECK above. It is sent for each report that comes back, including one with an
  // error or an interrupt.
  if (commands != nullptr) commands->send(verifier::RankCommand::DONE);
  const PropertyReport& report = property.report;
  for (const Problem& problem : report.problems) reportProblem(problem);
  // Makes the loop in run stop before the next property.
  if (report.verdict == Verdict::INTERRUPTED) interrupted = true;
  if (report.trace) {
    if (options.showTraces) {
      std::ostringstream text;
      if (options.traceFormat == TraceFormat::WIRE) {
        verifier::printWireTrace(text, *report.trace);
      } else {
        view::printReadableTrace(text, *report.trace);
        const std::string end = view::traceEndText(*report.trace, report.kind, report.text);
        if (!end.empty()) text << end << '\n';
      }
      property.traceText = text.str();
    }
    if (!options.reportPath.empty()) property.traceData = view::traceJson(*report.trace);
    // The states belong to the checker, which the next property may need the memory of.
    property.report.trace.reset();
  } else if (!report.traceError.empty() && options.showTraces) {
    // The reason why there is no trace takes the trace's place under the verdict, provided traces
    // were asked for.
    property.traceText = report.traceError + "\n";
  }
  // After the move, `report` refers to an emptied object, so the lines below read checked.back()
  // instead.
  checked.push_back(std::move(property));
  if (checked.back().report.verdict != Verdict::ERROR) printVerdict(checked.back());
  for (const Problem& warning : checked.back().report.warnings) reportProblem(warning);
}

void Run::printVerdict(const CheckedProperty& property) {
  // With --json the verdicts go into the document that run writes at the end; a text line here
  // would spoil it for a JSON reader.
  if (options.json) return;
  const PropertyReport& report = property.report;
  std::vector<std::string> figures;
  // A negative figure means that the search had no such counter, so it is left out rather than
  // shown as -1.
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
  // Ranks are tested before workers, so a distributed run reports its processes. The one-worker
  // reason is given only if more were allowed: with 8 workers allowed, an A<> property run on one
  // says why.
  if (report.ranks > 0) {
    figures.push_back("on " + std::to_string(report.ranks) + " ranks");
  } else if (report.workers > 1) {
    figures.push_back("on " + std::to_string(report.workers) + " workers");
  } else if (report.workers == 1 && options.checker.workers > 1) {
    figures.push_back(oneWorkerReason(report.kind));
  }
  figures.push_back(formatSeconds(report.seconds));
  figures.push_back("peak memory " + formatMiB(report.peakMemory));
  out << report.file << ':' << report.line << ": " << report.text << ": "
      << verdictText(report.verdict);
  for (size_t k = 0; k < figures.size(); ++k) out << (k == 0 ? " (" : ", ") << figures[k];
  out << (figures.empty() ? "" : ")") << '\n' << property.traceText;
  out.flush();
}

int Run::exitStatus() const {
  // The order sets the precedence: an interrupt hides everything else, then come errors, failed
  // properties and undecided ones. One property that does not hold and one that may hold give
  // EXIT_NOT_HOLDS.
  if (interrupted) return EXIT_INTERRUPTED;
  bool error = session.hadUsageError();
  bool notHolds = false;
  bool undecided = false;
  // Problems from the session count only with severity "error"; warnings leave the status alone.
  for (const Problem& p : session.getProblems()) error = error || p.severity == "error";
  for (const CheckedProperty& c : checked) {
    error = error || c.report.verdict == Verdict::ERROR;
    notHolds = notHolds || c.report.verdict == Verdict::DOES_NOT_HOLD;
    undecided = undecided || c.report.verdict == Verdict::MAY_HOLD;
  }
  return error       ? EXIT_ERROR
         : notHolds  ? EXIT_NOT_HOLDS
         : undecided ? EXIT_UNDECIDED
                     : EXIT_ALL_HOLD;
}

json Run::document() const {
  const verifier::CheckerOptions& c = options.checker;
  // The trace entry tells what the user asked for, not what the checker recorded: --report alone
  // raises the checker's setting to SOME, yet "none" is written here.
  json opts = {{"order", orderName(c.order)},
               {"representation", representationName(c.representation)},
               {"reduction", reductionName(c.reduction)},
               {"extrapolation", extrapolationName(c.extrapolation)},
               {"reuse", c.reuse},
               {"sweepLine", c.sweepLine},
               {"diagnostics", c.diagnostics},
               {"trace", traceName(options.showTraces ? c.trace : verifier::TraceKind::NONE)},
               {"traceFormat", options.traceFormat == TraceFormat::WIRE ? "wire" : "readable"}};
  // The member is used because the seed in the options is empty when the time was taken. Other
  // orders get no seed entry.
  if (c.order == verifier::SearchOrder::RANDOM_DEPTH_FIRST) opts["seed"] = seed;
  // Read back from the engine, since the options hold 0 when no limit was given.
  opts["memoryLimit"] = base::getMemoryLimit();

  json problems = json::array();
  for (const Problem& p : session.getProblems()) problems.push_back(problemJson(p));
  json properties = json::array();
  for (const CheckedProperty& property : checked) {
    json p = propertyJson(property.report);
    if (!property.traceText.empty()) p["trace"] = property.traceText;
    properties.push_back(p);
  }
  return json{{"model", options.modelPath},
              {"queries", options.queryPath.empty() ? json(nullptr) : json(options.queryPath)},
              {"options", opts},
              {"errors", problems},
              {"properties", properties},
              {"exitStatus", exitStatus()}};
}

bool Run::writeReport() {
  json problems = json::array();
  for (const Problem& p : session.getProblems()) problems.push_back(problemJson(p));
  json properties = json::array();
  for (const CheckedProperty& property : checked) {
    json p = propertyJson(property.report);
    // Here the trace is structured data for the page, whereas document stores the printed text
    // under the same key.
    if (!property.traceData.is_null()) p["trace"] = property.traceData;
    properties.push_back(p);
  }
  // After a failed load modelData is still null; the page is written all the same, with the
  // problems found.
  const json data = {
      {"mode", "report"},          {"file", options.modelPath}, {"queriesFile", options.queryPath},
      {"model", modelData},        {"problems", problems},      {"properties", properties},
      {"exitStatus", exitStatus()}};
  std::ofstream file(options.reportPath, std::ios::binary | std::ios::trunc);
  file << view::reportPage(data);
  // Closing writes out what is still buffered, so a full disk shows up in the test below. A failed
  // open is caught there too, since the stream stays in its failed state.
  file.close();
  if (!file) {
    err << options.reportPath << ": error: cannot write the report\n";
    return false;
  }
  return true;
}

int Run::run() {
  if (options.checker.sweepLine && options.checker.diagnostics) {
    // The sweep's own lines come from the engine in a fixed form; say once what they mean.
    err << "zelkova-verify: the sweep reports \"inserting (V)\" when it opens the layer of "
           "the states whose progress measures are V, \"beginning sweep\" when it starts to "
           "explore layer by layer, and \"advancing to (V)\" when it moves on to layer V, "
           "forgetting the layers below\n";
  }
  // Without --seed the random order takes the time, and the JSON document tells it.
  verifier::CheckerOptions checker = options.checker;
  // The options are const, so the seed is put into a copy, and that copy is what the session gets.
  if (!checker.seed) checker.seed = static_cast<uint32_t>(std::time(nullptr));
  seed = *checker.seed;
  bool loaded = false;
  std::string text;
  // If the file cannot be read, no LOAD is sent and session.load below takes the path instead.
  if (commands != nullptr && !readFile(options.modelPath, text)) {
    // The other ranks compile the same document with the same seed.
    std::vector<int32_t> words{static_cast<int32_t>(seed)};
    // The text must be packed before it is moved into loadText. The seed travels as a signed word
    // with the same 32 bits, so 4294967295 is sent as -1.
    verifier::appendText(words, text);
    commands->send(verifier::RankCommand::LOAD, std::move(words));
    loaded = session.loadText(options.modelPath, std::move(text), checker);
    if (loaded) session.getChecker().setRankCommands(commands);
  } else {
    loaded = session.load(options.modelPath, checker);
  }
  for (const Problem& problem : session.getProblems()) reportProblem(problem);
  if (session.wasInterrupted()) interrupted = true;
  if (loaded) {
    if (!options.reportPath.empty()) {
      modelData =
          view::modelJson(session.getChecker(), Quill::readModelDrawing(session.getModelText()));
    }
    for (const PropertySource& source : collectProperties()) {
      // An interrupt that arrives between two searches is noticed by neither, so the flag is
      // looked at before each property.
      if (interruptRequested) interrupted = true;
      if (interrupted) break;
      checkProperty(source);
    }
  }
  // Written after a failed load or an interrupt as well, with whatever was gathered until then.
  if (options.json) out << document().dump(2) << '\n';
  if (interrupted) err << "zelkova-verify: interrupted; the remaining properties are undecided\n";
  const int status = exitStatus();
  // A report that cannot be written turns the result into EXIT_ERROR, even if the properties hold.
  if (!options.reportPath.empty() && !writeReport()) return EXIT_ERROR;
  return status;
}

}  // namespace

int runVerification(const VerifyOptions& options, std::ostream& out, std::ostream& err,
                    bool errIsTerminal, verifier::RankCommands* commands) {
  // Set before the session loads anything; document reads the limit back later.
  base::setMemoryLimit(options.memoryLimit);
  // The other ranks wait for commands until they hear that the run is over, and end with the
  // same exit status, so that mpirun passes it on as it is.
  struct Quit {
    verifier::RankCommands* commands;
    int status = EXIT_ERROR;
    // As a destructor this also runs when an exception leaves the function. The status is replaced
    // only after run returns, so the ranks then end with EXIT_ERROR.
    ~Quit() {
      if (commands != nullptr) commands->send(verifier::RankCommand::QUIT, {status});
    }
  } quit{commands};
  // Declared after `quit` and therefore destroyed before it: the session and its checker are gone
  // by the time QUIT is sent.
  Run run(options, out, err, errIsTerminal, commands);
  quit.status = run.run();
  return quit.status;
}

}  // namespace cli

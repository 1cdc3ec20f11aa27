#include "cli/check_session.h"

#include <chrono>
#include <fstream>
#include <iomanip>
#include <new>
#include <sstream>

#include "base/memory_budget.h"
#include "cli/query_file.h"
#include "cli/verify_job.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "parser/xml_reader.h"
#include "verifier/checker_errors.h"
#include "verifier/model_checker.h"
#include "verifier/property_builder.h"

namespace cli {

namespace {

std::string formatMiB(uint64_t bytes) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(1) << static_cast<double>(bytes) / (1024.0 * 1024.0)
      << " MiB";
  return out.str();
}

}  // namespace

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

CheckSession::~CheckSession() { clear(); }

void CheckSession::clear() {
  // The builder compiles into the checker's system, which compiles from the parsed model.
  builder = nullptr;
  checker = nullptr;
  model.reset();
  problems.clear();
  usageError = false;
}

bool CheckSession::load(const std::string& modelPath, const verifier::CheckerOptions& options,
                        uint64_t sizeLimit) {
  std::ifstream file(modelPath, std::ios::binary);
  if (file) file.seekg(0, std::ios::end);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (!file || size < 0) {
    clear();
    problems.push_back(Problem{modelPath, {}, "error", "cannot read the file", ""});
    return false;
  }
  if (sizeLimit != 0 && static_cast<uint64_t>(size) > sizeLimit) {
    clear();
    problems.push_back(Problem{modelPath,
                               {},
                               "error",
                               "the file is larger than the limit of " + formatMiB(sizeLimit),
                               ""});
    return false;
  }
  file.seekg(0);
  std::ostringstream content;
  content << file.rdbuf();
  return loadText(modelPath, content.str(), options);
}

bool CheckSession::loadText(const std::string& modelPath, std::string text,
                            const verifier::CheckerOptions& options) {
  clear();
  modelText = std::move(text);
  model = std::make_unique<Quill::TimedAutomataSystem>();
  Quill::ErrorHandler handler;
  bool readable = true;
  try {
    Quill::parseXMLBuffer(modelText.c_str(), &handler, model.get(), true);
  } catch (const Quill::XMLReaderError& e) {
    problems.push_back(Problem{modelPath, {}, "error", e.what(), ""});
    readable = false;
  }
  if (readable && !handler.hasErrors()) {
    try {
      checker = new verifier::ModelChecker(*model, options, &handler);
    } catch (const verifier::ModelCompilationError&) {
      // The problems are in the handler.
    } catch (const verifier::InvalidOptionsException& e) {
      usageError = true;
      problems.push_back(Problem{"zelkova-verify", {}, "error", e.what(), ""});
    } catch (const std::exception& e) {
      // An initial value that cannot be evaluated, a model too large for the checker.
      problems.push_back(Problem{modelPath, {}, "error", e.what(), ""});
    }
  }

  const ModelSourceMap map(modelText);
  auto add = [&](const Quill::error_t& e, const char* severity) {
    problems.push_back(Problem{modelPath, map.locate(e.xpath, e.first_line, e.first_column),
                               severity, e.msg, e.xpath});
  };
  for (const Quill::error_t& e : handler.getErrors()) add(e, "error");
  for (const Quill::error_t& e : handler.getWarnings()) add(e, "warning");
  if (!checker || handler.hasErrors()) {
    checker = nullptr;
    return false;
  }
  builder = new verifier::PropertyBuilder(*model, checker->getCompiler());
  return true;
}

void CheckSession::setRandomSeed(uint32_t seed) { checker->setRandomSeed(seed); }

PropertyReport CheckSession::check(const std::string& file, int32_t line, const std::string& text,
                                   ProgressMeter* meter) {
  PropertyReport report;
  report.file = file;
  report.line = line;
  report.text = trimmed(text);
  const auto fail = [&](FilePosition position, const std::string& message) {
    report.verdict = Verdict::ERROR;
    report.problems.push_back(Problem{file, position, "error", message, ""});
    return report;
  };

  builder->parse(text.c_str());
  if (builder->hasErrors()) {
    for (const Quill::error_t& e : builder->errors().getErrors()) {
      report.problems.push_back(
          Problem{file,
                  {e.first_line > 0 ? line + e.first_line - 1 : line, e.first_column},
                  "error",
                  e.msg,
                  ""});
    }
    report.verdict = Verdict::ERROR;
    return report;
  }
  if (builder->properties().size() != 1) {
    return fail({line, -1}, builder->properties().empty() ? "no property on this line"
                                                          : "one property per line");
  }

  base::Ref<VerifyJob> job =
      new VerifyJob(checker->getSystem(), builder->properties().front(), meter);
  const auto started = std::chrono::steady_clock::now();
  if (meter) meter->start();
  try {
    checker->check(*job);
  } catch (const SearchInterrupted&) {
    if (meter) meter->clear();
    report.verdict = Verdict::INTERRUPTED;
    report.figures = job->lastFigures();
    return report;
  } catch (const base::MemoryBudgetExceeded&) {
    if (meter) meter->clear();
    return fail({line, -1}, "the search needs more memory than the limit of " +
                                formatMiB(base::getMemoryLimit()) +
                                " (--memory-limit); a compact representation, another search "
                                "order or --sweep-line may need less");
  } catch (const std::bad_alloc&) {
    if (meter) meter->clear();
    return fail({line, -1}, "out of memory");
  } catch (const std::exception& e) {
    // The job refused by the checker, or options that cannot serve this model or property.
    if (meter) meter->clear();
    return fail({line, -1}, e.what());
  }
  if (meter) meter->clear();
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  report.peakMemory = peakMemoryBytes();

  const verifier::SearchCounts& counts = checker->getLastSearchCounts();
  report.figures.explored = static_cast<int64_t>(counts.explored);
  report.figures.stored = counts.stored;
  report.peakHeld = counts.peakHeld;
  report.reused = counts.reused;
  switch (job->getStatus()) {
  case verifier::JOB_SATISFIED: report.verdict = Verdict::HOLDS; break;
  case verifier::JOB_NOT_SATISFIED: report.verdict = Verdict::DOES_NOT_HOLD; break;
  case verifier::JOB_MAYBE_SATISFIED: report.verdict = Verdict::MAY_HOLD; break;
  default: return fail({line, -1}, "internal error: the checker gave no verdict");
  }
  if (job->getFirstTrace()) {
    model::GlobalState* start = checker->initialState();
    verifier::JobTrace trace = verifier::replayJobTrace(*checker, *start, *job);
    checker->releaseState(start);
    if (trace.path.outcome == verifier::REPLAY_FOUND) {
      report.trace = std::move(trace);
    } else {
      report.traceError = std::string("The trace cannot be shown: ") +
                          verifier::replayFailureMessage(trace.path.outcome);
    }
  }
  return report;
}

}  // namespace cli

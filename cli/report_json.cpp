/*
 * Builds JSON objects field by field and leaves out what is unknown, so a reader has to test for a
 * key rather than expect a zero or a null; propertyJson uses problemJson for its warnings and
 * errors.
 */
#include "cli/report_json.h"

namespace cli {

json problemJson(const Problem& problem) {
  json j = {{"file", problem.file}, {"severity", problem.severity}, {"message", problem.message}};
  if (problem.position.line > 0) j["line"] = problem.position.line;
  if (problem.position.column > 0) j["column"] = problem.position.column;
  if (!problem.path.empty()) j["path"] = problem.path;
  return j;
}

json propertyJson(const PropertyReport& report) {
  json p = {{"file", report.file},
            {"line", report.line},
            {"property", report.text},
            {"verdict", verdictText(report.verdict)}};
  // A counter below 0 is unknown, while 0 is a real count and is written.
  if (report.figures.explored >= 0) p["explored"] = report.figures.explored;
  if (report.figures.stored >= 0) p["stored"] = report.figures.stored;
  if (report.peakHeld >= 0) p["peakHeld"] = report.peakHeld;
  if (report.verdict != Verdict::ERROR) {
    p["reused"] = report.reused;
    if (report.workers > 0) p["workers"] = report.workers;
    // Ranks take precedence over workers, and storedPerWorker then supplies the shares written as
    // storedPerRank. With one worker and no ranks, only the worker count is written.
    if (report.ranks > 0) {
      p["ranks"] = report.ranks;
      p["statesSent"] = report.statesSent;
      p["storedPerRank"] = report.storedPerWorker;
      p["sentPerRank"] = report.sentPerRank;
      p["batchesSent"] = report.batchesSent;
      p["bytesSent"] = report.bytesSent;
    } else if (report.workers > 1) {
      p["statesSent"] = report.statesSent;
      p["storedPerWorker"] = report.storedPerWorker;
    }
    p["seconds"] = report.seconds;
    p["peakMemoryBytes"] = report.peakMemory;
  }
  // Tied to searched rather than to the verdict, so a property with an ERROR verdict can still
  // carry these counts.
  if (report.searched) {
    p["discardedSuccessors"] = report.failures.successors;
    p["propertyEvaluationFailures"] = report.failures.property;
  }
  if (!report.warnings.empty()) {
    json list = json::array();
    for (const Problem& warning : report.warnings) list.push_back(problemJson(warning));
    p["warnings"] = list;
  }
  if (!report.problems.empty()) {
    json list = json::array();
    for (const Problem& problem : report.problems) list.push_back(problemJson(problem));
    p["errors"] = list;
  }
  return p;
}

}  // namespace cli

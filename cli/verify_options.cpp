#include "cli/verify_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <iostream>
#include <map>

#include "base/memory_budget.h"
#include "base/version.h"

namespace cli {

namespace {

// The names of each choice with the option word they stand for, in word order.
const std::vector<std::pair<std::string, int32_t>> ORDERS = {{"bfs", 0}, {"dfs", 1}, {"random", 2}};
const std::vector<std::pair<std::string, int32_t>> REPRESENTATIONS = {
    {"dbm", 0}, {"compact", 1}, {"under", 2}, {"over", 3}};
const std::vector<std::pair<std::string, int32_t>> REDUCTIONS = {
    {"none", 0}, {"conservative", 1}, {"aggressive", 2}};
const std::vector<std::pair<std::string, int32_t>> EXTRAPOLATIONS = {
    {"auto", 0}, {"difference", 1}, {"local", 2}, {"lu", 3}};
const std::vector<std::pair<std::string, int32_t>> TRACES = {
    {"none", 0}, {"some", 1}, {"shortest", 2}, {"fastest", 3}};

const char* nameOf(const std::vector<std::pair<std::string, int32_t>>& choices, int32_t value) {
  for (const auto& [name, word] : choices) {
    if (word == value) return name.c_str();
  }
  return "?";
}

}  // namespace

VerifyOptions defaultVerifyOptions() {
  VerifyOptions options;
  options.checker.reuse = 1;
  // The search reports every expanded transition to the job, which is where an interrupt is
  // noticed and the progress line drawn.
  options.checker.progress = 1;
  return options;
}

const char* orderName(int32_t order) { return nameOf(ORDERS, order); }
const char* representationName(int32_t value) { return nameOf(REPRESENTATIONS, value); }
const char* reductionName(int32_t value) { return nameOf(REDUCTIONS, value); }
const char* extrapolationName(int32_t value) { return nameOf(EXTRAPOLATIONS, value); }
const char* traceName(int32_t value) { return nameOf(TRACES, value); }

std::optional<int> parseCommandLine(int argc, char** argv, VerifyOptions& options) {
  CLI::App app{"Verifies properties of a network of timed automata.\n"
               "Exit status: 0 every property holds, 1 one does not hold, 2 one is undecided "
               "under the approximation in use, 3 a model, query or usage error, 130 "
               "interrupted.",
               "zelkova-verify"};
  app.set_version_flag("--version", std::string("zelkova-verify ") + ZK_VERSION);
  app.add_option("model", options.modelPath, "the model (an XML document)")->required();
  app.add_option("queries", options.queryPath,
                 "the query file: one property per line, // and /* */ comments");
  app.add_option("-q,--query", options.queries, "a property to check (repeatable)")
      ->allow_extra_args(false);

  auto choice = [](const std::vector<std::pair<std::string, int32_t>>& choices) {
    return CLI::CheckedTransformer(std::map<std::string, int32_t>(choices.begin(), choices.end()));
  };
  int32_t trace = 0;
  app.add_option("--trace", trace, "show a diagnostic trace: some, shortest or fastest")
      ->transform(choice(TRACES));
  std::string traceFormat = "readable";
  app.add_option("--trace-format", traceFormat, "readable or wire (the server's form)")
      ->check(CLI::IsMember({"readable", "wire"}));
  app.add_option("--order", options.checker.order, "search order: bfs, dfs or random")
      ->transform(choice(ORDERS));
  app.add_option("--seed", options.seed, "seed of the random order");
  app.add_option("--representation", options.checker.representation,
                 "state storage: dbm, compact, under or over (approximations)")
      ->transform(choice(REPRESENTATIONS));
  app.add_option("--reduction", options.checker.reduction,
                 "state space reduction: none, conservative or aggressive")
      ->transform(choice(REDUCTIONS));
  app.add_option("--extrapolation", options.checker.extrapolation,
                 "zone extrapolation: auto, difference, local or lu")
      ->transform(choice(EXTRAPOLATIONS));
  bool reuse = options.checker.reuse != 0;
  app.add_flag("--reuse,!--no-reuse", reuse,
               "continue the previous exploration for the next property where possible");
  bool sweepLine = false;
  app.add_flag("--sweep-line", sweepLine,
               "forget explored states with the model's progress measures (sweep-line search)");
  bool diagnostics = false;
  app.add_flag("--diagnostics", diagnostics,
               "report guards, invariants and states that cannot be evaluated, and the sweep");
  app.add_flag("--json", options.json, "write one JSON document instead of text");
  bool progress = false;
  bool quiet = false;
  app.add_flag("--progress", progress, "show the search's progress even when not on a terminal");
  app.add_flag("--quiet", quiet, "show no progress");
  std::string memoryLimit;
  app.add_option("--memory-limit", memoryLimit,
                 "stop a search whose states need more than SIZE (512M, 2G; by default 80% of "
                 "the physical memory)");
  app.add_option("--step-limit", options.stepLimit,
                 "give up a guard, invariant or update (with the functions it calls) after N "
                 "steps of byte code and discard that transition (by default 100000000)")
      ->check(CLI::PositiveNumber);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : 3;
  }
  if (options.queryPath.empty() == options.queries.empty()) {
    std::cerr << "zelkova-verify: give either a query file or --query, not "
              << (options.queries.empty() ? "neither" : "both") << "\n"
              << "Run with --help for more information.\n";
    return 3;
  }
  if (progress && quiet) {
    std::cerr << "zelkova-verify: --progress and --quiet exclude each other\n";
    return 3;
  }
  if (!memoryLimit.empty() && !base::parseMemorySize(memoryLimit, options.memoryLimit)) {
    std::cerr << "zelkova-verify: --memory-limit: not a size: " << memoryLimit << "\n";
    return 3;
  }
  options.checker.trace = trace;
  options.traceFormat = traceFormat == "wire" ? TraceFormat::WIRE : TraceFormat::READABLE;
  // A sweep forgets the states it passed, so there is no exploration to continue.
  options.checker.reuse = reuse && !sweepLine ? 1 : 0;
  options.checker.sweepLine = sweepLine ? 1 : 0;
  options.checker.diagnostics = diagnostics ? 1 : 0;
  options.seeded = app.count("--seed") > 0;
  options.progress = progress ? ProgressMode::FORCED
                     : quiet  ? ProgressMode::SILENT
                              : ProgressMode::AUTOMATIC;
  return std::nullopt;
}

}  // namespace cli

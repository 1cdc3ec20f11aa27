/*
 * Turns the argument vector into a VerifyOptions and refuses bad values and combinations before a
 * model is read. Each choice has a table pairing words with enum values, which serves to parse a
 * word, to list the allowed ones in a message and to name a value for reports. The flag library
 * collects the words, mostly as plain text; parseCommandLine then checks them in a fixed order and
 * stops at the first problem. It takes several defaults from the options passed in, so these must
 * be set beforehand, and it may leave them partly filled when it returns an exit status.
 */
#include "cli/verify_options.h"

#include <CLI/CLI.hpp>

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "base/memory_budget.h"
#include "base/version.h"

namespace cli {

namespace {

using verifier::Extrapolation;
using verifier::Reduction;
using verifier::Representation;
using verifier::SearchOrder;
using verifier::TraceKind;

// The names of each choice with the value they stand for, in the order the messages list them.
template <class Value> using Choices = std::vector<std::pair<std::string, Value>>;

// The words in these tables are both accepted on the command line and printed in reports, so
// renaming one changes both.
const Choices<SearchOrder> ORDERS = {{"bfs", SearchOrder::BREADTH_FIRST},
                                     {"dfs", SearchOrder::DEPTH_FIRST},
                                     {"random", SearchOrder::RANDOM_DEPTH_FIRST}};
const Choices<Representation> REPRESENTATIONS = {{"dbm", Representation::DBM},
                                                 {"compact", Representation::COMPACT},
                                                 {"under", Representation::UNDER},
                                                 {"over", Representation::OVER}};
const Choices<Reduction> REDUCTIONS = {{"none", Reduction::NONE},
                                       {"conservative", Reduction::CONSERVATIVE},
                                       {"aggressive", Reduction::AGGRESSIVE}};
const Choices<Extrapolation> EXTRAPOLATIONS = {{"auto", Extrapolation::AUTOMATIC},
                                               {"difference", Extrapolation::DIFFERENCE},
                                               {"local", Extrapolation::LOCAL},
                                               {"lu", Extrapolation::LOWER_UPPER}};
const Choices<TraceKind> TRACES = {{"none", TraceKind::NONE},
                                   {"some", TraceKind::SOME},
                                   {"shortest", TraceKind::SHORTEST},
                                   {"fastest", TraceKind::FASTEST}};

// More workers than this only add queues: no machine it runs on has that many cores per
// process.
constexpr uint32_t MAX_WORKERS = 256;

// The cores this process may run on (its affinity mask), at least 1.
uint32_t usableCores() {
  // The mask counts the cores granted to this process, not those of the machine: a process held to
  // cores 0 to 3 gets 4 on a machine with 64.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    return std::clamp<uint32_t>(static_cast<uint32_t>(CPU_COUNT(&set)), 1, MAX_WORKERS);
  }
  // Reached when the mask cannot be read, for instance because the kernel's mask is larger than
  // cpu_set_t. hardware_concurrency may return 0 for "unknown", which the clamp lifts to 1.
  return std::clamp<uint32_t>(std::thread::hardware_concurrency(), 1, MAX_WORKERS);
}

// The pointer returned belongs to the string inside the table. That is sound because callers pass
// the constant tables above, which live until the program ends; a temporary table would leave it
// dangling.
template <class Value> const char* nameOf(const Choices<Value>& choices, Value value) {
  for (const auto& [name, word] : choices) {
    if (word == value) return name.c_str();
  }
  // Reached for an enumerator that has no row in its table.
  return "?";
}

}  // namespace

// Decided at compile time. parseCommandLine asks here so that --distributed ends in a usage error
// on a build without MPI.
bool distributedBuild() {
#ifdef ZK_HAVE_MPI
  return true;
#else
  return false;
#endif
}

VerifyOptions defaultVerifyOptions() {
  VerifyOptions options;
  // parseCommandLine switches this off again under --sweep-line, whatever the user said about
  // reuse.
  options.checker.reuse = true;
  // The search reports every expanded transition to the job, which is where an interrupt is
  // noticed and the progress line drawn.
  options.checker.progress = true;
  // A default the user did not choose: --workers replaces it and --distributed sets it to 1.
  options.checker.workers = usableCores();
  return options;
}

// Besides serving reports, some of these functions give parseCommandLine its default words, so a
// default left alone passes through the same lookup as a word the user typed.
const char* orderName(SearchOrder order) { return nameOf(ORDERS, order); }
const char* representationName(Representation value) { return nameOf(REPRESENTATIONS, value); }
const char* reductionName(Reduction value) { return nameOf(REDUCTIONS, value); }
const char* extrapolationName(Extrapolation value) { return nameOf(EXTRAPOLATIONS, value); }
const char* traceName(TraceKind value) { return nameOf(TRACES, value); }

namespace {

// Plain text printed as it stands. The choices, defaults, number ranges and exit statuses in it
// are not derived from the code, so a change to the tables or to the checks in parseCommandLine
// has to be repeated here.
const char* const HELP =
    "Usage: zelkova-verify MODEL.xml QUERIES.q [OPTIONS]\n"
    "       zelkova-verify MODEL.xml --query PROPERTY [--query PROPERTY]... [OPTIONS]\n"
    "\n"
    "Checks properties of a network of timed automata: those of a query file (one per line,\n"
    "with // and /* */ comments) or those given with --query, in order.\n"
    "\n"
    "Options:\n"
    "  -q, --query PROPERTY        a property to check; may be given more than once\n"
    "  --trace none|some|shortest|fastest\n"
    "                              show a diagnostic trace for each property (default none)\n"
    "  --trace-format readable|wire\n"
    "                              the trace for people (default) or in the server's form\n"
    "  --order bfs|dfs|random      search order (default bfs)\n"
    "  --seed N                    seed of the random order, 0 to 4294967295 (default: the\n"
    "                              time)\n"
    "  --representation dbm|compact|under|over\n"
    "                              how states are stored (default compact); under and over\n"
    "                              approximate the state space\n"
    "  --reduction none|conservative|aggressive\n"
    "                              state space reduction (default conservative)\n"
    "  --extrapolation auto|difference|local|lu\n"
    "                              zone extrapolation (default auto)\n"
    "  --reuse, --no-reuse         continue the previous exploration for the next property\n"
    "                              (default on; off with --sweep-line)\n"
    "  --sweep-line                forget explored states by the model's progress measures\n"
    "  --diagnostics               report what cannot be evaluated, and the sweep's layers\n"
    "  --memory-limit SIZE         stop a search whose states need more than SIZE (512M,\n"
    "                              2G; default 80% of the physical memory)\n"
    "  --workers N                 share E<> and A[] searches among N threads (default:\n"
    "                              the cores this process may use)\n"
    "  --distributed               run as one process of mpirun -np K: the E<> and A[]\n"
    "                              searches are shared among the K processes, one worker\n"
    "                              each, and the first process reads the files and reports\n"
    "  --wire-encoding auto|full|compact\n"
    "                              how states cross between processes: zones as full\n"
    "                              matrices, or compact (a fourth of the bytes, more work);\n"
    "                              auto (default) sends compact zones to other machines\n"
    "  --step-limit N              give up a guard, invariant or update (with the functions it\n"
    "                              calls) after N steps of byte code and discard that\n"
    "                              transition (default 100000000)\n"
    "  --json                      write one JSON document instead of text\n"
    "  --report FILE               also write one self-contained HTML page with the automata,\n"
    "                              the verdicts and every trace\n"
    "  --progress                  show the progress line also when standard error is not\n"
    "                              a terminal\n"
    "  --quiet                     show no progress line\n"
    "  -h, --help                  show this help and exit\n"
    "  --version                   show the version and exit\n"
    "\n"
    "Exit status: 0 every property holds, 1 one does not hold, 2 one is undecided under the\n"
    "approximation in use, 3 a model, query or usage error, 130 interrupted.\n";

// A usage error, said as one line, with the hint every usage error ends with.
int usageError(const std::string& message) {
  std::cerr << "zelkova-verify: " << message << "\n"
            << "Run zelkova-verify --help for the options.\n";
  // The status is returned rather than passed to exit, so parseCommandLine can hand it on with a
  // single return statement.
  return 3;
}

// "none, some, shortest or fastest".
template <class Value> std::string choiceList(const Choices<Value>& choices) {
  std::string text;
  for (size_t k = 0; k < choices.size(); ++k) {
    // The last word is joined by "or" and the ones before it by commas: three choices give "bfs,
    // dfs or random".
    if (k > 0) text += k + 1 == choices.size() ? " or " : ", ";
    text += choices[k].first;
  }
  return text;
}

// The value of a choice given by name; the message for a name that is none of them.
template <class Value>
std::optional<std::string> choose(const char* flag, const std::string& given,
                                  const Choices<Value>& choices, Value& value) {
  // The comparison is exact, so "BFS" is refused. A match writes the value and returns nothing;
  // without one the value keeps what it held.
  for (const auto& [name, word] : choices) {
    if (name == given) {
      value = word;
      return std::nullopt;
    }
  }
  // For example: --order must be bfs, dfs or random, not "fast".
  return std::string(flag) + " must be " + choiceList(choices) + ", not \"" + given + "\"";
}

// The flag library's own complaints, in the words of the rest of the verifier.
std::string parseErrorText(const CLI::ParseError& error, const std::vector<std::string>& extras) {
  const std::string text = error.what();
  // The words the library could not place come in through `extras`. A leading dash sorts them,
  // since a mistyped option and a surplus file name need different advice.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    std::vector<std::string> unknown;
    std::vector<std::string> unexpected;
    for (const std::string& word : extras) {
      (word.starts_with("-") ? unknown : unexpected).push_back(word);
    }
    auto joined = [](const std::vector<std::string>& words) {
      std::string text;
      for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
      return text;
    };
    // Unknown options are reported alone. In "m.xml q.q --foo bar" both --foo and bar are left
    // over, but bar may be meant as the value of --foo, so complaining about it too would mislead.
    if (!unknown.empty()) {
      return (unknown.size() == 1 ? "unknown option " : "unknown options ") + joined(unknown);
    }
    return (unexpected.size() == 1 ? "unexpected argument " : "unexpected arguments ") +
           joined(unexpected) + ": give one model and at most one query file";
  }
  // The library's text begins with the option's name, so cutting at the first colon gives "--query
  // needs a value". Without a colon, find returns npos and substr keeps the whole text.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    // "--query: 1 required TEXT missing"
    return text.substr(0, text.find(':')) + " needs a value";
  }
  return text;
}

}  // namespace

std::optional<int> parseCommandLine(int argc, char** argv, VerifyOptions& options) {
  CLI::App app{"", "zelkova-verify"};
  // Called without a name, this removes the library's built-in help flag. That frees -h and --help
  // to be ordinary flags below, answered with HELP instead of a generated text.
  app.set_help_flag();
  bool help = false;
  bool version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  // Positional words are filled in the order of registration: the first is the model, the second
  // the query file, and a third ends up among the extras.
  app.add_option("model", options.modelPath);
  app.add_option("queries", options.queryPath);
  // An option bound to a vector would otherwise swallow the words after it. With extra arguments
  // off, each --query takes one word, so in "--query P model.xml" the file is still read as the
  // model.
  app.add_option("-q,--query", options.queries)->allow_extra_args(false);
  std::string trace = "none";
  std::string traceFormat = "readable";
  std::string order = "bfs";
  // For this and the other strings that start empty, empty means that the option was not given,
  // and its check below is skipped.
  std::string seed;
  // These three start from the values passed in, so the caller's defaults survive. The order
  // starts from a literal "bfs" instead and replaces whatever checker.order held.
  std::string representation = representationName(options.checker.representation);
  std::string reduction = reductionName(options.checker.reduction);
  std::string extrapolation = extrapolationName(options.checker.extrapolation);
  app.add_option("--trace", trace);
  app.add_option("--trace-format", traceFormat);
  app.add_option("--order", order);
  app.add_option("--seed", seed);
  app.add_option("--representation", representation);
  app.add_option("--reduction", reduction);
  app.add_option("--extrapolation", extrapolation);
  bool reuse = options.checker.reuse;
  // The exclamation mark makes --no-reuse store false in the same variable. With neither flag
  // given, it keeps the default read above.
  app.add_flag("--reuse,!--no-reuse", reuse);
  bool sweepLine = false;
  app.add_flag("--sweep-line", sweepLine);
  bool diagnostics = false;
  app.add_flag("--diagnostics", diagnostics);
  app.add_flag("--json", options.json);
  app.add_option("--report", options.reportPath);
  bool progress = false;
  bool quiet = false;
  app.add_flag("--progress", progress);
  app.add_flag("--quiet", quiet);
  std::string memoryLimit;
  app.add_option("--memory-limit", memoryLimit);
  std::string stepLimit;
  app.add_option("--step-limit", stepLimit);
  std::string workers;
  app.add_option("--workers", workers);
  app.add_flag("--distributed", options.distributed);
  std::string wireEncoding;
  app.add_option("--wire-encoding", wireEncoding);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return usageError(parseErrorText(e, app.remaining()));
  }
  // Answered before the checks below, so that --help works without a model. Parsing comes first,
  // though: an unknown option beside --help is still a usage error.
  if (help) {
    std::cout << HELP;
    return 0;
  }
  if (version) {
    std::cout << "zelkova-verify " << ZK_VERSION << "\n";
    return 0;
  }
  if (options.modelPath.empty()) return usageError("no model given");
  // The two sides are equal when both sources are missing or both are given, and exactly one is
  // required. Inside the branch, empty queries therefore mean that both are missing.
  if (options.queryPath.empty() == options.queries.empty()) {
    return usageError(options.queries.empty()
                          ? "no property given: name a query file or give --query PROPERTY"
                          : "give either a query file or --query, not both");
  }
  if (progress && quiet) return usageError("--progress and --quiet exclude each other");
  TraceKind traceWord = TraceKind::NONE;
  // The braced list is built before the loop starts, so all five choose calls run, from left to
  // right, even if an early one fails. The loop then reports the first problem in that order.
  for (const std::optional<std::string>& problem :
       {choose("--trace", trace, TRACES, traceWord),
        choose("--order", order, ORDERS, options.checker.order),
        choose("--representation", representation, REPRESENTATIONS, options.checker.representation),
        choose("--reduction", reduction, REDUCTIONS, options.checker.reduction),
        choose("--extrapolation", extrapolation, EXTRAPOLATIONS, options.checker.extrapolation)}) {
    if (problem) return usageError(*problem);
  }
  if (traceWord == TraceKind::FASTEST &&
      (options.checker.extrapolation == Extrapolation::DIFFERENCE ||
       options.checker.extrapolation == Extrapolation::LOCAL)) {
    // The fastest trace measures time with an extra clock whose cost needs LU extrapolation.
    return usageError("--trace fastest needs --extrapolation lu or auto, not " + extrapolation);
  }
  if (traceFormat != "readable" && traceFormat != "wire") {
    return usageError("--trace-format must be readable or wire, not \"" + traceFormat + "\"");
  }
  if (!seed.empty()) {
    const bool digits = seed.find_first_not_of("0123456789") == std::string::npos;
    // The order of the tests matters. stoull throws on text without a number and accepts a minus
    // sign, so the digits are checked first; the length test then keeps the value at 9999999999 or
    // less, which fits 64 bits. 4294967296 passes both and is refused by the last comparison.
    if (!digits || seed.size() > 10 || std::stoull(seed) > UINT32_MAX) {
      return usageError("--seed must be a whole number from 0 to 4294967295, not \"" + seed + "\"");
    }
    options.checker.seed = static_cast<uint32_t>(std::stoull(seed));
  }
  if (!stepLimit.empty()) {
    const bool digits = stepLimit.find_first_not_of("0123456789") == std::string::npos;
    // Nineteen digits reach at most 9999999999999999999, below the 64-bit maximum of
    // 18446744073709551615, so stoull cannot throw for overflow here. A text such as "000" is
    // caught by the comparison with zero.
    if (!digits || stepLimit.size() > 19 || std::stoull(stepLimit) == 0) {
      return usageError("--step-limit must be a whole number above 0, not \"" + stepLimit + "\"");
    }
    options.stepLimit = std::stoull(stepLimit);
    // The limit is held in two places, the run's options and the checker's, and both must be set
    // together to agree.
    options.checker.stepLimit = options.stepLimit;
  }
  if (!workers.empty()) {
    const bool digits = workers.find_first_not_of("0123456789") == std::string::npos;
    // At most four digits reach stoul. "0256" is accepted as 256, while "257" passes the length
    // test and fails the range test.
    if (!digits || workers.size() > 4 || std::stoul(workers) == 0 ||
        std::stoul(workers) > MAX_WORKERS) {
      return usageError("--workers must be a whole number from 1 to " +
                        std::to_string(MAX_WORKERS) + ", not \"" + workers + "\"");
    }
    options.checker.workers = static_cast<uint32_t>(std::stoul(workers));
  }
  if (options.distributed) {
    if (!distributedBuild()) {
      return usageError("--distributed needs a build with MPI, and this zelkova-verify was "
                        "built without it (tools/install-deps installs Open MPI; then build "
                        "again)");
    }
    // The string is tested as well as the number, because without --workers the number is the
    // default core count, which must not count as a conflict. An explicit --workers 1 passes. This
    // relies on the --workers text having been converted above.
    if (!workers.empty() && options.checker.workers > 1) {
      return usageError("--distributed runs one worker per process: start more processes "
                        "(mpirun -np K) instead of --workers " +
                        workers);
    }
    options.checker.workers = 1;
  }
  if (!wireEncoding.empty()) {
    // Any use of the option without --distributed is refused, even with "auto", since a single
    // process sends no states.
    if (!options.distributed) return usageError("--wire-encoding needs --distributed");
    if (wireEncoding != "auto" && wireEncoding != "full" && wireEncoding != "compact") {
      return usageError("--wire-encoding must be auto, full or compact, not \"" + wireEncoding +
                        "\"");
    }
    // The word was checked just above, so the last branch is reached by "auto" alone.
    options.wireEncoding = wireEncoding == "full"      ? WireEncoding::FULL
                           : wireEncoding == "compact" ? WireEncoding::COMPACT
                                                       : WireEncoding::AUTOMATIC;
  }
  // The size goes straight into options.memoryLimit. Without the option the call is skipped and
  // the limit keeps its default.
  if (!memoryLimit.empty() && !base::parseMemorySize(memoryLimit, options.memoryLimit)) {
    return usageError("--memory-limit must be a size such as 512M or 2G, not \"" + memoryLimit +
                      "\"");
  }
  options.checker.trace = traceWord;
  // This follows the user's word, while checker.trace may be raised below. With --report and no
  // --trace the checker records traces, showTraces stays false, and none is printed.
  options.showTraces = traceWord != TraceKind::NONE;
  // A report shows a trace for every property that has one, printed or not.
  if (!options.reportPath.empty() && traceWord == TraceKind::NONE) {
    options.checker.trace = TraceKind::SOME;
  }
  options.traceFormat = traceFormat == "wire" ? TraceFormat::WIRE : TraceFormat::READABLE;
  // A sweep forgets the states it passed, so there is no exploration to continue.
  options.checker.reuse = reuse && !sweepLine;
  // The sweep flag is also read when verdicts are printed, to decide whether the peak of held
  // states is shown.
  options.checker.sweepLine = sweepLine;
  options.checker.diagnostics = diagnostics;
  // Both flags together were refused above, so it does not matter which one is tested first.
  options.progress = progress ? ProgressMode::FORCED
                     : quiet  ? ProgressMode::SILENT
                              : ProgressMode::AUTOMATIC;
  return std::nullopt;
}

}  // namespace cli

// zelkova-explore: checks one property of a model file with the server's checker and reports
// what the search did, for the end-to-end benchmarks of bench/run-models.
//
//   zelkova-explore MODEL.xml --query PROPERTY [--representation N] [--order N]
//                   [--reduction N] [--trace N] [--seed N] [--json] [--quiet]
//
// Prints the verdict letter, the states taken from the waiting list (explored) and the states
// the passed list held at the end (stored); with --json as {"properties": [{"property": ...,
// "verdict": ..., "explored": N, "stored": N}]}. Exit status 0 when the property holds, 1 when
// it does not, 3 when the approximation leaves it open, 2 on any problem.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "verifier/model_checker.h"
#include "verifier/property_builder.h"

namespace {

// Stands between the checker and main for one property: the checker asks it for the formula and
// the initial state and reports through setStatus, and main reads status once check has returned.
// It holds its own copy of the record and a counted reference to the system.
class ExploreJob final : public verifier::AbstractJob {
public:
  ExploreJob(base::Ref<model::System> system, const verifier::PropertyRecord& record)
      : system(std::move(system)), record(record) {}
  // Traces are dropped here, so a --trace value changes the options given to the checker but adds
  // nothing to the output.
  void setTraces(const base::Ref<verifier::Trace>&, const base::Ref<verifier::Trace>&) override {}
  void setStatus(int32_t value) override { status = value; }
  int32_t getType() override { return record.kind; }
  Quill::expression_t getFormula() override { return record.formula; }
  verifier::StatisticsCollector* getStatistics() override { return nullptr; }
  void progress() override {}
  // The system hands out a state that this method has to release. Its contents are copied into the
  // state the caller passed in, which stays the caller's.
  void initialState(model::GlobalState* state) override {
    model::GlobalState* initial = system->createInitialState();
    state->copyFrom(*initial);
    initial->release();
  }
  // Leaves by an exception instead of returning; main's handler prints the message and ends with
  // exit status 2.
  [[noreturn]] void error(const char* message) override { throw std::runtime_error(message); }

  base::Ref<model::System> system;
  verifier::PropertyRecord record;
  int32_t status = 0;
};

int usage() {
  std::fputs("usage: zelkova-explore MODEL.xml --query PROPERTY [--representation N] [--order N]\n"
             "                       [--reduction N] [--trace N] [--seed N] [--json] [--quiet]\n",
             stderr);
  return 2;
}

// Puts a backslash before each quote and each backslash and wraps the result in quotes, so the
// query a"b is printed as "a\"b".
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  std::string modelPath, query;
  verifier::CheckerOptions options;
  bool json = false;
  bool seeded = false;
  uint32_t seed = 0;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    // An option that needs a value but stands last fails its own test, falls through the chain
    // and, as it starts with a dash, ends in usage(). With argc 5 this happens at k = 4, where k +
    // 1 < argc is false.
    const bool hasValue = k + 1 < argc;
    if (arg == "--query" && hasValue) {
      query = argv[++k];
    } else if (arg == "--representation" && hasValue) {
      options.representation = std::atoi(argv[++k]);
    } else if (arg == "--order" && hasValue) {
      options.order = std::atoi(argv[++k]);
    } else if (arg == "--reduction" && hasValue) {
      options.reduction = std::atoi(argv[++k]);
    } else if (arg == "--trace" && hasValue) {
      options.trace = std::atoi(argv[++k]);
    } else if (arg == "--seed" && hasValue) {
      seed = static_cast<uint32_t>(std::strtoul(argv[++k], nullptr, 10));
      // Kept apart from the value so that --seed 0 still sets a seed, while leaving the option out
      // makes no call to setRandomSeed.
      seeded = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--quiet") {
      // Nothing is printed but the result anyway.
    } else if (arg[0] != '-' && modelPath.empty()) {
      // The first word without a leading dash is the model; a second one finds modelPath filled
      // and ends in usage().
      modelPath = arg;
    } else {
      return usage();
    }
  }
  if (modelPath.empty() || query.empty()) return usage();

  std::ifstream file(modelPath);
  std::stringstream document;
  document << file.rdbuf();
  // A failed open shows on the file stream. An empty file instead marks document as failed, so it
  // passes this test and reaches the parser as empty text.
  if (!file) {
    std::fprintf(stderr, "zelkova-explore: cannot read %s\n", modelPath.c_str());
    return 2;
  }
  try {
    Quill::TimedAutomataSystem model;
    Quill::ErrorHandler handler;
    Quill::parseXMLBuffer(document.str().c_str(), &handler, &model, true);
    if (handler.hasErrors()) {
      std::cerr << "zelkova-explore: " << handler.getErrors().front() << '\n';
      return 2;
    }
    base::Ref<verifier::ModelChecker> checker =
        new verifier::ModelChecker(model, options, &handler);
    if (seeded) checker->setRandomSeed(seed);
    // The builder works with the checker's compiler, so the checker has to be made first.
    base::Ref<verifier::PropertyBuilder> builder =
        new verifier::PropertyBuilder(model, checker->getCompiler());
    builder->parse(query.c_str());
    // The job carries a single record, so a query that yields two properties is turned away like
    // one with errors, and properties()[0] below is sure to exist.
    if (builder->hasErrors() || builder->properties().size() != 1) {
      std::cerr << "zelkova-explore: the query must be one correct property\n";
      return 2;
    }
    base::Ref<ExploreJob> job = new ExploreJob(checker->getSystem(), builder->properties()[0]);
    checker->check(*job);
    const verifier::SearchCounts& counts = checker->getLastSearchCounts();
    // Any status other than the two named codes counts as open: verdict M here, and exit status 3
    // by the same choice below.
    const char* verdict = job->status == verifier::JOB_SATISFIED       ? "T"
                          : job->status == verifier::JOB_NOT_SATISFIED ? "F"
                                                                       : "M";
    if (json) {
      std::cout << "{\"properties\": [{\"property\": " << jsonString(query) << ", \"verdict\": \""
                << verdict << "\", \"explored\": " << counts.explored
                << ", \"stored\": " << counts.stored << "}]}\n";
    } else {
      std::cout << verdict << " explored " << counts.explored << " stored " << counts.stored
                << '\n';
    }
    return job->status == verifier::JOB_SATISFIED       ? 0
           : job->status == verifier::JOB_NOT_SATISFIED ? 1
                                                        : 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelkova-explore: %s\n", e.what());
    return 2;
  }
}

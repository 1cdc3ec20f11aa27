// zelkova-verify --distributed under mpirun, three processes on however many cores: the
// verdicts, the stored states and the traces of the example query files against the same run
// in one process, the random networks of the oracle against its brute-force answers, and the
// failures a run on several processes must report as one run does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "checker/tests/oracle_verdicts.h"
#include "cli/tests/run_verifier.h"
#include "cli/verify_options.h"
#include "cli/verify_run.h"

namespace cli::test {

namespace {

using nlohmann::json;

constexpr int RANKS = 3;

// With `exitStatus` false the run's exit status is not wanted, only its output: mpirun then
// does not end the job at the first process that exits with a status other than 0 (a property
// that does not hold), which costs it about a second, and exits with 0 itself.
VerifierResult runRanks(int ranks, std::vector<std::string> arguments, bool exitStatus = true) {
  // Open MPI refuses to start as root without being told that it is meant; the machines that
  // run the tests may be containers where everything runs as root.
  setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  // The sanitizer's leak report would list MPI's own allocations, which it frees at exit
  // only in part.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  setenv("OMPI_MCA_orte_abort_on_non_zero_status", exitStatus ? "1" : "0", 1);
  std::vector<std::string> all{"--oversubscribe", "-np", std::to_string(ranks), ZK_VERIFIER_PATH,
                               "--distributed"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runProgram(ZK_MPIRUN_PATH, all, "");
}

// A model of the benchmark families ("fischer", 7), written by the generator in bench/.
std::string generatedModel(const std::string& family, int size) {
  const std::string path = writeTempFile(family + "-" + std::to_string(size) + ".xml", "");
  const VerifierResult written =
      runProgram("/usr/bin/python3", {ZK_GEN_MODELS_PATH, family, std::to_string(size), path}, "");
  EXPECT_EQ(written.exitStatus, 0) << written.errorOutput;
  return path;
}

// The verdict lines of a text report without their figures, and the traces after them.
struct Verdicts {
  std::vector<std::string> lines;
  std::string traces;
};

Verdicts verdictsOf(const std::string& output) {
  Verdicts v;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("examples/", 0) == 0 || line.find(".q:") != std::string::npos) {
      v.lines.push_back(line.substr(0, line.find(" (")));
    } else {
      v.traces += line + "\n";
    }
  }
  return v;
}

// The property entries of a JSON report.
json propertiesOf(const VerifierResult& result) {
  const json document = json::parse(result.output, nullptr, false);
  if (document.is_discarded()) return json::array();
  return document["properties"];
}

TEST(Distributed, ExampleQueryFilesGetTheVerdictsAndTracesOfOneProcess) {
  const std::vector<std::string> models{"fischer", "train-gate", "csmacd", "features"};
  for (const std::string& model : models) {
    for (const char* order : {"bfs", "dfs"}) {
      SCOPED_TRACE(model + " " + order);
      const std::vector<std::string> arguments{examplePath(model + ".xml"),
                                               examplePath(model + ".q"),
                                               "--order",
                                               order,
                                               "--trace",
                                               "some",
                                               "--quiet"};
      std::vector<std::string> single = arguments;
      single.insert(single.end(), {"--workers", "1"});
      const VerifierResult one = runVerifier(single);
      const VerifierResult many = runRanks(RANKS, arguments);
      EXPECT_EQ(many.exitStatus, one.exitStatus) << many.errorOutput;
      const Verdicts expected = verdictsOf(one.output);
      const Verdicts got = verdictsOf(many.output);
      EXPECT_EQ(got.lines, expected.lines);
      // Every trace was replayed from the initial state by rank 0; one that did not replay
      // would say so instead of showing its states.
      EXPECT_EQ(got.traces.find("cannot be shown"), std::string::npos) << got.traces;
      EXPECT_NE(got.traces.find("Trace:"), std::string::npos);
    }
  }
}

TEST(Distributed, FullExplorationsStoreWhatOneProcessStores) {
  for (const char* model : {"fischer.xml", "train-gate.xml", "csmacd.xml"}) {
    SCOPED_TRACE(model);
    const std::vector<std::string> arguments{examplePath(model), "--query", "E<> false", "--json",
                                             "--quiet"};
    std::vector<std::string> single = arguments;
    single.insert(single.end(), {"--workers", "1"});
    // The same with compact zones on the wire, as between machines.
    std::vector<std::string> compact = arguments;
    compact.insert(compact.end(), {"--wire-encoding", "compact"});
    const json one = propertiesOf(runVerifier(single));
    const VerifierResult run = runRanks(RANKS, arguments, false);
    const json many = propertiesOf(run);
    ASSERT_EQ(many.size(), 1u) << run.output << run.errorOutput;
    EXPECT_EQ(many[0]["verdict"], one[0]["verdict"]);
    EXPECT_EQ(many[0]["stored"], one[0]["stored"]);
    EXPECT_EQ(many[0]["ranks"], RANKS);
    const std::vector<uint32_t> perRank = many[0]["storedPerRank"];
    ASSERT_EQ(perRank.size(), static_cast<size_t>(RANKS));
    uint64_t sum = 0;
    for (uint32_t stored : perRank) sum += stored;
    EXPECT_EQ(sum, many[0]["stored"].get<uint64_t>());
    const std::vector<uint64_t> sentPerRank = many[0]["sentPerRank"];
    uint64_t sent = 0;
    for (uint64_t states : sentPerRank) sent += states;
    EXPECT_EQ(sentPerRank.size(), static_cast<size_t>(RANKS));
    EXPECT_EQ(sent, many[0]["statesSent"].get<uint64_t>());
    EXPECT_GT(many[0]["bytesSent"].get<uint64_t>(), 0u);
    const json smaller = propertiesOf(runRanks(RANKS, compact, false));
    ASSERT_EQ(smaller.size(), 1u);
    EXPECT_EQ(smaller[0]["stored"], one[0]["stored"]);
    EXPECT_LT(smaller[0]["bytesSent"].get<uint64_t>(), many[0]["bytesSent"].get<uint64_t>());
  }
}

// Each network of the oracle with its location properties (E<> and A[] not), under the option
// set its seed picks, checked by three processes.
TEST(Distributed, RandomNetworksGetTheOraclesVerdicts) {
  constexpr uint32_t SEEDS = 30;
  uint32_t checked = 0;
  for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
    const oracle::Network network = oracle::randomNetwork(seed);
    const oracle::Exploration exploration =
        oracle::explore(network, verifier::test::ORACLE_STATE_LIMIT);
    if (!exploration.complete) continue;
    ++checked;
    const verifier::test::Features features = verifier::test::featuresOf(network);
    const verifier::CheckerOptions options = verifier::test::optionsFor(seed, features);
    const verifier::test::Expected expected =
        verifier::test::expectedFor(options, features.differences && features.nonZeroResets);
    std::string queries;
    std::vector<std::string> wanted;
    for (const oracle::LocationQuery& query : oracle::locationQueries(exploration)) {
      const bool asInvariant = (seed + query.location) % 2 == 0;
      queries += (asInvariant ? "A[] not " + query.property.substr(4) : query.property) + "\n";
      std::string want = query.reachable ? expected.reachable : expected.unreachable;
      if (asInvariant && want != "M") want = want == "T" ? "F" : "T";
      wanted.push_back(want == "T"   ? "holds"
                       : want == "F" ? "does not hold"
                                     : "may hold under the approximation");
    }
    const std::string name = "network-" + std::to_string(seed);
    const std::vector<std::string> arguments{
        writeTempFile(name + ".xml", oracle::toXml(network)), writeTempFile(name + ".q", queries),
        "--representation", representationName(options.representation), "--order",
        orderName(options.order), "--seed", std::to_string(seed), "--extrapolation",
        extrapolationName(options.extrapolation), "--reduction", reductionName(options.reduction),
        options.reuse ? "--reuse" : "--no-reuse",
        // Every other network sends its states with compact zones, as between machines.
        "--wire-encoding", seed % 2 == 0 ? "compact" : "full", "--json", "--quiet"};
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + arguments[0] + " " + arguments[1]);
    const VerifierResult run = runRanks(RANKS, arguments, false);
    const json properties = propertiesOf(run);
    ASSERT_EQ(properties.size(), wanted.size()) << run.output << run.errorOutput;
    for (size_t k = 0; k < wanted.size(); ++k) {
      EXPECT_EQ(properties[k]["verdict"], wanted[k]) << properties[k]["property"];
    }
  }
  EXPECT_GT(checked, SEEDS / 2);
}

TEST(Distributed, ARankOutOfMemoryStopsTheSearchAndTheNextPropertyIsChecked) {
  // Compact storage: within the limit on one rank for the first property, which needs only
  // the start; beyond it for the full exploration, whichever rank meets it first.
  const std::string queries = "E<> P1.req\nE<> false\nE<> P1.req\n";
  const VerifierResult run =
      runRanks(RANKS, {generatedModel("fischer", 9), writeTempFile("memory.q", queries),
                       "--memory-limit", "3M", "--no-reuse"});
  EXPECT_EQ(run.exitStatus, EXIT_ERROR) << run.output << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("memory.q:2: error: the search needs more memory than the "
                                 "limit of 3.0 MiB (--memory-limit) on rank "),
            std::string::npos)
      << run.errorOutput;
  EXPECT_NE(run.output.find("memory.q:1: E<> P1.req: holds"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("memory.q:3: E<> P1.req: holds"), std::string::npos) << run.output;
}

TEST(Distributed, UsageErrors) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--distributed", "--workers", "2"},
       "--distributed runs one worker per process: start more processes (mpirun -np K) "
       "instead of --workers 2"},
      {{"--wire-encoding", "compact"}, "--wire-encoding needs --distributed"},
      {{"--distributed", "--wire-encoding", "zip"},
       "--wire-encoding must be auto, full or compact, not \"zip\""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {examplePath("fischer.xml"), examplePath("fischer.q")});
    const VerifierResult run = runVerifier(arguments);
    EXPECT_EQ(run.exitStatus, EXIT_ERROR) << c.message;
    EXPECT_NE(run.errorOutput.find("zelkova-verify: " + c.message), std::string::npos)
        << run.errorOutput;
  }
}

}  // namespace

}  // namespace cli::test

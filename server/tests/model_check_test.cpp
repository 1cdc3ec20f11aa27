// Verifying properties with modelCheck through the real executable: verdicts of small models
// under every option value, diagnostic traces checked step by step against the model, reuse
// of a stored exploration, and the error replies, each followed by a command that is served.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/tests/check_session.h"
#include "testing/oracle/brute_force.h"
#include "testing/oracle/network_xml.h"
#include "testing/oracle/random_network.h"

namespace {

using namespace server::test;

// One process; clock y is never reset, so y - x is the time at which x was last reset.
const Model CHAIN = {"clock x, y; int n; int arr[2];",
                     {{"P",
                       {{"a"}, {"b"}, {"c"}, {"d"}},
                       {{0, 1, "x >= 2", "", "x := 0, n := 1"},
                        {1, 2, "x <= 1", "", "arr[1] := 5, n := 2"},
                        {2, 3, "y - x >= 2"}}}}};

// A handshake into a committed location, and a process that only ever waits.
const Model SYNC = {"chan c; clock x; int k;",
                    {{"P",
                      {{"p0"}, {"p1", "", "committed"}, {"p2"}},
                      {{0, 1, "x >= 1", "c!"}, {1, 2, "", "", "k := 1"}}},
                     {"Q", {{"q0"}, {"q1"}}, {{0, 1, "", "c?"}}}}};

// Location g is one step away after ten time units, or three steps away at once.
const Model ROUTES = {
    "clock x;",
    {{"P", {{"s"}, {"m1"}, {"m2"}, {"g"}}, {{0, 3, "x >= 10"}, {0, 1}, {1, 2}, {2, 3}}}}};

struct VerdictCase {
  const char* property;
  const char* exact;  // representation 0 and 1
  const char* under;  // representation 2
  const char* over;   // representation 3
  // For an exact "T" of E<> or "F" of A[]: a location (process, number) the trace ends in, or
  // -1 when the goal is not a location.
  int32_t goalProcess = -1;
  uint32_t goalLocation = 0;
};

struct ModelCases {
  const char* name;
  const Model* model;
  std::vector<VerdictCase> cases;
};

const std::vector<ModelCases> VERDICTS = {
    {"chain",
     &CHAIN,
     {
         {"E<> P.b", "T", "T", "M", 0, 1},
         {"E<> P.c and n == 2", "T", "T", "M", 0, 2},
         {"E<> P.b and n == 2", "F", "M", "F"},
         {"A[] n <= 2", "T", "M", "T"},
         {"A[] not P.c", "F", "F", "M", 0, 2},
         {"E<> arr[1] == 5", "T", "T", "M"},
         {"E<> arr[0] == 5", "F", "M", "F"},
         {"E<> P.a and x > 3", "T", "T", "M", 0, 0},
         {"E<> P.b and y - x < 2", "F", "M", "F"},
         {"E<> P.d and y - x >= 2", "T", "T", "M", 0, 3},
         {"E<> deadlock", "T", "T", "M"},  // in b once x > 1, or in d
         {"A[] not deadlock", "F", "F", "M"},
         {"A[] P.b imply n == 1", "T", "M", "T"},
         {"E<> not (n == 0 or n == 1 or n == 2)", "F", "M", "F"},
         {"E<> P.c or n == 5", "T", "T", "M", 0, 2},
     }},
    {"sync",
     &SYNC,
     {
         {"E<> P.p1 and Q.q1", "T", "T", "M", 0, 1},
         {"E<> P.p2 and Q.q0", "F", "M", "F"},
         {"E<> Q.q1 and x < 1", "F", "M", "F"},
         {"A[] Q.q1 imply (P.p1 or P.p2)", "T", "M", "T"},
         {"A[] k == 0", "F", "F", "M", 0, 2},
     }},
};

TEST(ModelCheck, VerdictsUnderEveryOption) {
  struct Options {
    int representation, order, trace, reduction;
  };
  std::vector<Options> settings;
  for (int representation = 0; representation <= 3; ++representation) {
    for (int order = 0; order <= 2; ++order) {
      for (int reduction = 0; reduction <= 2; ++reduction) {
        settings.push_back(
            {representation, order, order == 0 && reduction == 0 ? 0 : 1, reduction});
      }
    }
  }
  for (const ModelCases& m : VERDICTS) {
    std::vector<std::string> properties;
    for (const VerdictCase& c : m.cases) properties.push_back(c.property);
    for (const Options& o : settings) {
      SCOPED_TRACE(std::string(m.name) + " representation " + std::to_string(o.representation) +
                   " order " + std::to_string(o.order) + " trace " + std::to_string(o.trace) +
                   " reduction " + std::to_string(o.reduction));
      const std::vector<Verdict> got = verdicts(
          *m.model, options(o.representation, o.order, o.trace, o.reduction, false), properties);
      ASSERT_EQ(got.size(), m.cases.size());
      for (size_t k = 0; k < got.size(); ++k) {
        const VerdictCase& c = m.cases[k];
        SCOPED_TRACE(c.property);
        const char* expected = o.representation == 2   ? c.under
                               : o.representation == 3 ? c.over
                                                       : c.exact;
        EXPECT_EQ(got[k].letter, expected);
        // A trace comes with an exact answer that a found state decides.
        const bool decided = std::string(c.property).rfind("E<>", 0) == 0 ? got[k].letter == "T"
                                                                          : got[k].letter == "F";
        if (o.trace == 0 || !decided || o.representation == 3) {
          EXPECT_EQ(got[k].trace.length, -1);
          continue;
        }
        expectTraceFollowsModel(*m.model, got[k].trace);
        if (c.goalProcess >= 0) {
          const StateText& last =
              got[k].trace.steps.empty() ? got[k].trace.first : got[k].trace.steps.back().state;
          EXPECT_EQ(last.locations.at(static_cast<size_t>(c.goalProcess)), c.goalLocation);
        }
      }
    }
  }
}

TEST(ModelCheck, TracesOfKnownLength) {
  struct Case {
    const char* name;
    int order, trace;
    const char* property;
    int32_t length;
  };
  const Case cases[] = {
      {"initial state decides", 0, 1, "E<> P.s", 0},
      {"counterexample at the root", 1, 1, "A[] not P.s", 0},
      {"shortest, depth first", 1, 2, "E<> P.g", 1},
      {"shortest, random", 2, 2, "E<> P.g", 1},
      {"fastest takes three steps at once", 0, 3, "E<> P.g", 3},
      {"fastest, depth first", 1, 3, "E<> P.g", 3},
      {"shortest to m2", 0, 2, "E<> P.m2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Verdict> got =
        verdicts(ROUTES, options(1, c.order, c.trace, 1, false), {c.property});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].letter, std::string(c.property).rfind("E<>", 0) == 0 ? "T" : "F");
    EXPECT_EQ(got[0].trace.length, c.length);
    EXPECT_EQ(got[0].trace.loopLength, 0);
    expectTraceFollowsModel(ROUTES, got[0].trace);
  }
}

TEST(ModelCheck, TraceOfTheInitialStateIsItsDelayedState) {
  const std::string replies =
      session(options(1, 0, 1, 1, false) + install(ROUTES) + check("E<> P.s"));
  const std::string tail = "ok\nT\n0 0\n0\n.\n0\n1\n0\n.\n.\n.\n.\n";
  ASSERT_GE(replies.size(), tail.size());
  EXPECT_EQ(replies.substr(replies.size() - tail.size()), tail);
}

TEST(ModelCheck, ReuseContinuesWithTraces) {
  // The first property stops the search early; the others continue it, and their traces still
  // replay from the initial state.
  const std::vector<std::string> properties = {"E<> P.m1", "E<> P.g", "E<> P.m2", "E<> P.s"};
  for (int order = 0; order <= 2; ++order) {
    for (int reduction = 0; reduction <= 2; ++reduction) {
      SCOPED_TRACE("order " + std::to_string(order) + " reduction " + std::to_string(reduction));
      const std::vector<Verdict> got =
          verdicts(ROUTES, options(1, order, 1, reduction, true), properties);
      ASSERT_EQ(got.size(), properties.size());
      const uint32_t goals[] = {1, 3, 2, 0};
      for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(properties[k]);
        EXPECT_EQ(got[k].letter, "T");
        expectTraceFollowsModel(ROUTES, got[k].trace);
        const StateText& last =
            got[k].trace.steps.empty() ? got[k].trace.first : got[k].trace.steps.back().state;
        EXPECT_EQ(last.locations, std::vector<uint32_t>{goals[k]});
      }
    }
  }
}

TEST(ModelCheck, ErrorRepliesLeaveTheServerServing) {
  const std::string served = "E<> P.s";
  struct Case {
    const char* name;
    std::string setup;
    std::string property;
    std::string reply;
  };
  const std::string chain = options(1, 0, 0, 1, false) + install(CHAIN);
  const std::string routes = options(1, 0, 0, 1, false) + install(ROUTES);
  const Case cases[] = {
      {"no model", "", served, "error\nNo system received\n.\n"},
      {"syntax error", routes, "E<> P.s and", ""},
      {"unknown name", routes, "E<> P.nowhere", ""},
      {"two properties", routes, "E<> P.s\nE<> P.g",
       "error\nCan only handle one property at a time\n.\n"},
      {"no property", routes, "", "error\nCan only handle one property at a time\n.\n"},
      {"representation 4", options(4, 0, 0, 1, false) + install(ROUTES), served,
       "error\nRepresentation not supported\n.\n"},
      {"representation -1", options(-1, 0, 0, 1, false) + install(ROUTES), served,
       "error\nRepresentation not supported\n.\n"},
      {"fastest trace and deadlock", options(1, 0, 3, 1, false) + install(ROUTES), "E<> deadlock",
       "error\nCannot use LU extrapolation for this property\n.\n"},
      {"fastest trace and E[]", options(1, 0, 3, 1, false) + install(ROUTES), "E[] P.s",
       "error\nCannot use LU extrapolation for this property\n.\n"},
      {"fastest trace and leads-to", options(1, 0, 3, 1, false) + install(ROUTES), "P.s --> P.g",
       "error\nCannot use LU extrapolation for this property\n.\n"},
      {"fastest trace and clock differences", options(1, 0, 3, 1, false) + install(CHAIN),
       "E<> P.b",
       "error\nNeed difference extrapolation for system with difference constraints\n.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // After the error the options are set right and a model installed.
    const std::string replies = session(c.setup + check(c.property) + options(1, 0, 0, 1, false) +
                                        install(ROUTES) + check(served));
    const size_t error = replies.find("error\n");
    ASSERT_NE(error, std::string::npos) << replies;
    const size_t end = replies.find("\n.\n", error);
    ASSERT_NE(end, std::string::npos);
    if (!c.reply.empty()) {
      EXPECT_EQ(replies.substr(error, end + 3 - error), c.reply);
    }
    const std::string tail = "ok\nT\n-1 0 \n";
    EXPECT_EQ(replies.substr(replies.size() - tail.size()), tail) << replies;
  }
}

TEST(ModelCheck, ATraceFromAnotherStartIsRefused) {
  // The simulator moved to g; the search starts from the initial state, so its trace to m1
  // cannot be replayed from there.
  const std::string g = "startState\n3\n.\n.\n.\n";
  const std::string replies = session(options(1, 0, 1, 1, false) + install(ROUTES) + g +
                                      check("E<> P.m1") + check("E<> P.g and x >= 10"));
  EXPECT_NE(replies.find("error\n"), std::string::npos) << replies;
}

// The properties of an example's query file with their expected verdicts: each
// property stands on one line before "// expect true" or "// expect false".
std::vector<std::pair<std::string, std::string>> exampleQueries(const std::string& name) {
  std::ifstream file(std::string(ZK_EXAMPLES_DIR) + "/" + name + ".q");
  std::vector<std::pair<std::string, std::string>> queries;
  for (std::string line; std::getline(file, line);) {
    const size_t mark = line.find("// expect ");
    if (mark == std::string::npos) continue;
    std::string property = line.substr(0, mark);
    property.erase(property.find_last_not_of(' ') + 1);
    const bool holds = line.compare(mark + 10, 4, "true") == 0;
    queries.emplace_back(property, holds ? "T" : "F");
  }
  return queries;
}

std::string readExample(const std::string& name) {
  std::ifstream file(std::string(ZK_EXAMPLES_DIR) + "/" + name + ".xml");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ModelCheck, ExampleModelsGiveTheirExpectedVerdicts) {
  for (const char* name : {"fischer", "train-gate", "csmacd", "features"}) {
    const auto queries = exampleQueries(name);
    ASSERT_FALSE(queries.empty()) << name;
    // Every order with the compact representation, and the plain one breadth first.
    for (int representation = 0; representation <= 1; ++representation) {
      for (int order = 0; order <= 2 * representation; ++order) {
        SCOPED_TRACE(std::string(name) + " representation " + std::to_string(representation) +
                     " order " + std::to_string(order));
        std::vector<std::string> properties;
        for (const auto& query : queries) properties.push_back(query.first);
        const std::vector<Verdict> got =
            verdicts(readExample(name), options(representation, order, 1, 1, false), properties);
        ASSERT_EQ(got.size(), queries.size());
        for (size_t k = 0; k < got.size(); ++k) {
          EXPECT_EQ(got[k].letter, queries[k].second) << queries[k].first;
        }
      }
    }
  }
}

TEST(ModelCheck, SameInputSameReply) {
  // Nothing depends on where memory lands, and a seeded random order repeats: two processes
  // give the same bytes.
  for (const char* seed : {"", "setOptions\nseed 5\n.\n"}) {
    std::string commands = seed + options(1, *seed == '\0' ? 1 : 2, 1, 1, false) + install(SYNC);
    for (const VerdictCase& c : VERDICTS[1].cases) commands += check(c.property);
    EXPECT_EQ(session(commands), session(commands));
  }
}

}  // namespace

// Whether the network both compares clock differences and resets a clock to a value other
// than 0, which makes the engine's search an over-approximation.
bool overApproximated(const oracle::Network& network) {
  bool differences = false, nonZeroResets = false;
  for (const oracle::Process& process : network.processes) {
    for (const oracle::Edge& edge : process.edges) {
      for (const oracle::ClockAtom& atom : edge.clockGuard) {
        differences |= atom.other != oracle::ClockAtom::NO_CLOCK;
      }
      for (const oracle::Reset& reset : edge.resets) nonZeroResets |= reset.value != 0;
    }
  }
  return differences && nonZeroResets;
}

// The engine against the brute-force explorer of the test oracle on random small networks:
// every location reachability property must get the oracle's answer, in every search order and
// with the plain and the compact representation (the seed picks the option set, so each set
// meets fifty different networks). A disagreement is a fault of one of the two; a seed
// that showed one stays in the range below as its regression case.
TEST(ModelCheck, RandomNetworksAgreeWithTheBruteForceExplorer) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const oracle::Network network = oracle::randomNetwork(seed);
    const std::vector<oracle::LocationQuery> queries = oracle::locationQueries(network);
    const int representation = static_cast<int>(seed % 2);
    const int order = static_cast<int>(seed / 2 % 3);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", representation " +
                 std::to_string(representation) + ", order " + std::to_string(order));
    std::vector<std::string> properties;
    for (const oracle::LocationQuery& query : queries) properties.push_back(query.property);
    const std::vector<Verdict> got = verdicts(
        oracle::toXml(network), options(representation, order, 0, 1, seed % 5 == 0), properties);
    ASSERT_EQ(got.size(), queries.size());
    // With clock differences and non-zero clock resets the search over-approximates: a state
    // it reaches may be unreachable ("M"), one it never reaches is certainly unreachable.
    const char* reached = overApproximated(network) ? "M" : "T";
    for (size_t k = 0; k < queries.size(); ++k) {
      EXPECT_EQ(got[k].letter, queries[k].reachable ? reached : "F") << queries[k].property << "\n"
                                                                     << oracle::toXml(network);
    }
  }
}

// Verifying properties with modelCheck through the real executable: verdicts of small models
// under every option value, diagnostic traces checked step by step against the model, reuse
// of a stored exploration, and the error replies, each followed by a command that is served.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/tests/server_session.h"
#include "testing/oracle/brute_force.h"
#include "testing/oracle/network_xml.h"
#include "testing/oracle/random_network.h"

namespace {

using server::test::runSession;

const std::string GREETING = "ok\n.\n";

// A small network written as the model document the server reads. Locations and edges are
// numbered in the order given; the first location is the initial one.
struct Location {
  const char* name;
  const char* invariant = "";
  const char* flag = "";  // "", "committed" or "urgent"
};
struct Edge {
  uint32_t source;
  uint32_t target;
  const char* guard = "";
  const char* sync = "";
  const char* assign = "";
};
struct Template {
  const char* name;
  std::vector<Location> locations;
  std::vector<Edge> edges;
};
struct Model {
  const char* declarations;
  std::vector<Template> templates;
};

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '&') {
      out += "&amp;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string label(const char* kind, const char* text) {
  if (*text == '\0') return "";
  return std::string("<label kind=\"") + kind + "\">" + escaped(text) + "</label>";
}

std::string document(const Model& model) {
  std::string out = "<nta><declaration>" + escaped(model.declarations) + "</declaration>";
  std::string system = "system ";
  for (const Template& t : model.templates) {
    out += std::string("<template><name>") + t.name + "</name>";
    for (size_t k = 0; k < t.locations.size(); ++k) {
      const Location& l = t.locations[k];
      out += "<location id=\"l" + std::to_string(k) + "\"><name>" + l.name + "</name>" +
             label("invariant", l.invariant);
      if (*l.flag != '\0') out += std::string("<") + l.flag + "/>";
      out += "</location>";
    }
    out += "<init ref=\"l0\"/>";
    for (const Edge& e : t.edges) {
      out += "<transition><source ref=\"l" + std::to_string(e.source) + "\"/><target ref=\"l" +
             std::to_string(e.target) + "\"/>" + label("guard", e.guard) +
             label("synchronisation", e.sync) + label("assignment", e.assign) + "</transition>";
    }
    out += "</template>";
    system += std::string(t.name) + (&t == &model.templates.back() ? ";" : ", ");
  }
  return out + "<system>" + system + "</system></nta>";
}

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

std::string install(const Model& model) { return "newXMLSystem2\n" + document(model) + "\n.\n"; }

std::string options(int representation, int order, int trace, int reduction, bool reuse) {
  std::ostringstream out;
  out << "setOptions\nrepresentation " << representation << "\norder " << order << "\ntrace "
      << trace << "\nreduction " << reduction << "\nreuse " << (reuse ? 1 : 0) << "\n.\n";
  return out.str();
}

std::string check(const std::string& property) { return "modelCheck\n" + property + "\n.\n"; }

// Reads the replies of a session one line at a time.
class Reader {
public:
  explicit Reader(std::string text) : in(std::move(text)) {}
  std::string line() {
    std::string l;
    if (!std::getline(in, l)) ADD_FAILURE() << "the reply ended early";
    return l;
  }
  bool atEnd() { return in.peek() == std::char_traits<char>::eof(); }

private:
  std::istringstream in;
};

// The discrete part of a state text: the location numbers and the integer values.
struct StateText {
  std::vector<uint32_t> locations;
  std::vector<std::string> constraints;  // "i j v" lines of the zone
  std::vector<int32_t> values;
};

StateText readState(Reader& reader) {
  StateText state;
  for (std::string l = reader.line(); l != "."; l = reader.line()) {
    state.locations.push_back(static_cast<uint32_t>(std::stoul(l)));
  }
  for (std::string l = reader.line(); l != "."; l = reader.line()) {
    const std::string j = reader.line(), v = reader.line();
    state.constraints.push_back(l + " " + j + " " + v);
    EXPECT_EQ(reader.line(), ".");
  }
  for (std::string l = reader.line(); l != "."; l = reader.line())
    state.values.push_back(std::stoi(l));
  return state;
}

struct Step {
  std::vector<std::pair<uint32_t, uint32_t>> edges;  // (process, edge number from 1)
  StateText state;
};

struct Trace {
  int32_t length = -1;  // -1: no trace
  int32_t loopLength = 0;
  StateText first;
  std::vector<Step> steps;
};

// One modelCheck reply: the verdict letter and the trace section.
struct Verdict {
  std::string letter;
  Trace trace;
};

Verdict readVerdict(Reader& reader) {
  Verdict verdict;
  EXPECT_EQ(reader.line(), "ok");
  verdict.letter = reader.line();
  const std::string header = reader.line();
  if (header == "-1 0 ") return verdict;
  std::istringstream numbers(header);
  numbers >> verdict.trace.length >> verdict.trace.loopLength;
  verdict.trace.first = readState(reader);
  for (int32_t k = 0; k < verdict.trace.length; ++k) {
    Step step;
    const int count = std::stoi(reader.line());
    for (int e = 0; e < count; ++e) {
      std::istringstream edge(reader.line());
      uint32_t process = 0, number = 0;
      edge >> process >> number;
      step.edges.emplace_back(process, number);
    }
    EXPECT_EQ(reader.line(), ".");
    step.state = readState(reader);
    verdict.trace.steps.push_back(step);
  }
  EXPECT_EQ(reader.line(), ".");
  return verdict;
}

// Every step takes edges that leave the locations of the previous state and enter those of the
// next one; processes without an edge stay where they are.
void expectTraceFollowsModel(const Model& model, const Trace& trace) {
  ASSERT_GE(trace.length, 0);
  EXPECT_EQ(static_cast<size_t>(trace.length), trace.steps.size());
  std::vector<uint32_t> at(model.templates.size(), 0);
  EXPECT_EQ(trace.first.locations, at);
  for (const Step& step : trace.steps) {
    ASSERT_FALSE(step.edges.empty());
    for (const auto& [process, number] : step.edges) {
      ASSERT_LT(process, model.templates.size());
      const std::vector<Edge>& edges = model.templates[process].edges;
      ASSERT_GE(number, 1u);
      ASSERT_LE(number, edges.size());
      EXPECT_EQ(edges[number - 1].source, at[process]) << "process " << process;
      at[process] = edges[number - 1].target;
    }
    EXPECT_EQ(step.state.locations, at);
  }
}

// The replies after the greeting; the server must have ended normally.
std::string session(const std::string& commands) {
  const auto result = runSession(commands);
  EXPECT_EQ(result.exitStatus, 0) << result.output << result.errorOutput;
  if (result.output.size() < GREETING.size()) return "";
  return result.output.substr(GREETING.size());
}

const std::string OPTIONS_OK = "ok\n.\n";
const std::string INSTALLED_PREFIX = "ok\n";

// Runs the properties against the model document under the options and returns the verdicts.
std::vector<Verdict> verdicts(const std::string& model, const std::string& optionText,
                              const std::vector<std::string>& properties) {
  std::string commands = optionText + "newXMLSystem2\n" + model + "\n.\n";
  for (const std::string& p : properties) commands += check(p);
  const std::string replies = session(commands);
  Reader reader(replies);
  EXPECT_EQ(reader.line(), "ok");  // setOptions
  EXPECT_EQ(reader.line(), ".");
  EXPECT_EQ(reader.line(), "ok");
  EXPECT_EQ(reader.line(), ".");  // no errors or warnings
  EXPECT_EQ(reader.line(), "1");
  reader.line();  // variables
  reader.line();  // clocks
  // Processes: a name, the template's name and parameter lines up to "."; a "." ends the list.
  for (std::string name = reader.line(); name != "." && !reader.atEnd(); name = reader.line()) {
    for (std::string l = reader.line(); l != "."; l = reader.line()) {}
  }
  std::vector<Verdict> result;
  for (size_t k = 0; k < properties.size(); ++k) result.push_back(readVerdict(reader));
  EXPECT_TRUE(reader.atEnd()) << replies;
  return result;
}

std::vector<Verdict> verdicts(const Model& model, const std::string& optionText,
                              const std::vector<std::string>& properties) {
  return verdicts(document(model), optionText, properties);
}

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

// The reachability properties of an example's query file with their expected verdicts: each
// property stands on one line before "// expect true" or "// expect false".
std::vector<std::pair<std::string, std::string>> exampleQueries(const std::string& name) {
  std::ifstream file(std::string(ZK_EXAMPLES_DIR) + "/" + name + ".q");
  std::vector<std::pair<std::string, std::string>> queries;
  for (std::string line; std::getline(file, line);) {
    const size_t mark = line.find("// expect ");
    if (mark == std::string::npos) continue;
    std::string property = line.substr(0, mark);
    property.erase(property.find_last_not_of(' ') + 1);
    if (property.rfind("E<>", 0) != 0 && property.rfind("A[]", 0) != 0) continue;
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
  for (const char* name : {"fischer", "train-gate", "csmacd"}) {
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

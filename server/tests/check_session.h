#pragma once
// Test helper: modelCheck sessions through the real executable. Small networks written as
// tables and turned into model documents, the option and command texts, and a reader of the
// replies (verdict letter and trace, state by state) with a check that a trace follows the
// model's edges.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "server/tests/model_documents.h"
#include "server/tests/server_session.h"

namespace server::test {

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

inline std::string label(const char* kind, const char* text) {
  if (*text == '\0') return "";
  return std::string("<label kind=\"") + kind + "\">" + xmlEscaped(text) + "</label>";
}

inline std::string document(const Model& model) {
  std::string out = "<nta><declaration>" + xmlEscaped(model.declarations) + "</declaration>";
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

inline std::string install(const Model& model) {
  return "newXMLSystem2\n" + document(model) + "\n.\n";
}

inline std::string options(int representation, int order, int trace, int reduction, bool reuse) {
  std::ostringstream out;
  out << "setOptions\nrepresentation " << representation << "\norder " << order << "\ntrace "
      << trace << "\nreduction " << reduction << "\nreuse " << (reuse ? 1 : 0) << "\n.\n";
  return out.str();
}

inline std::string check(const std::string& property) {
  return "modelCheck\n" + property + "\n.\n";
}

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

inline StateText readState(Reader& reader) {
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

inline Verdict readVerdict(Reader& reader) {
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
inline void expectTraceFollowsModel(const Model& model, const Trace& trace) {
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
inline std::string session(const std::string& commands) {
  const auto result = runSession(commands);
  EXPECT_EQ(result.exitStatus, 0) << result.output << result.errorOutput;
  if (result.output.size() < GREETING.size()) return "";
  return result.output.substr(GREETING.size());
}

// Model documents, each with the properties to check against it.
using Checks = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Sets the options once, then installs every model in turn and checks its properties, all in
// one session; returns the verdicts of each model's properties.
inline std::vector<std::vector<Verdict>> verdictsInOneSession(const std::string& optionText,
                                                              const Checks& checks) {
  std::string commands = optionText;
  for (const auto& [model, properties] : checks) {
    commands += "newXMLSystem2\n" + model + "\n.\n";
    for (const std::string& p : properties) commands += check(p);
  }
  const std::string replies = session(commands);
  Reader reader(replies);
  EXPECT_EQ(reader.line(), "ok");  // setOptions
  EXPECT_EQ(reader.line(), ".");
  std::vector<std::vector<Verdict>> result;
  for (const auto& [model, properties] : checks) {
    EXPECT_EQ(reader.line(), "ok");
    EXPECT_EQ(reader.line(), ".");  // no errors or warnings
    EXPECT_EQ(reader.line(), "1");
    reader.line();  // variables
    reader.line();  // clocks
    // Processes: a name, the template's name and parameter lines up to "."; a "." ends them.
    for (std::string name = reader.line(); name != "." && !reader.atEnd(); name = reader.line()) {
      for (std::string l = reader.line(); l != "."; l = reader.line()) {}
    }
    result.emplace_back();
    for (size_t k = 0; k < properties.size(); ++k) result.back().push_back(readVerdict(reader));
  }
  EXPECT_TRUE(reader.atEnd()) << replies;
  return result;
}

// Runs the properties against the model document under the options and returns the verdicts.
inline std::vector<Verdict> verdicts(const std::string& model, const std::string& optionText,
                                     const std::vector<std::string>& properties) {
  return verdictsInOneSession(optionText, {{model, properties}}).at(0);
}

inline std::vector<Verdict> verdicts(const Model& model, const std::string& optionText,
                                     const std::vector<std::string>& properties) {
  return verdicts(document(model), optionText, properties);
}

}  // namespace server::test

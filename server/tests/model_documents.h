/*
 * Builds the XML text of a model by plain string concatenation: templateWith turns location and
 * edge specs into one template element, and document sets such templates between the declarations
 * and the instantiation and system texts. Parameters and label texts are escaped on the way;
 * names, ids and the arguments of document go in as they stand.
 */
#pragma once
// Test helper: model documents written compactly. Label texts are escaped for XML here, so
// guards read as written ("x < 3 && i == 0").

#include <string>
#include <vector>

namespace server::test {

// Works in one pass, so the ampersands it writes are not escaped again: two ampersands grow to ten
// characters. Quotes stay as they are, which suits element text but not attribute values.
inline std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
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

// Callers escape the texts themselves, so an entity reference in the declarations reaches the
// parser intact.
inline std::string document(const std::string& declarations, const std::string& templates,
                            const std::string& instantiation, const std::string& system) {
  return "<nta><declaration>" + declarations + "</declaration>" + templates + "<instantiation>" +
         instantiation + "</instantiation><system>" + system + "</system></nta>";
}

struct LocationSpec {
  std::string id;
  std::string invariant = "";
  std::string flag = "";  // "committed" or "urgent"
};

struct EdgeSpec {
  std::string source = "";
  std::string target = "";
  std::string select = "";
  std::string guard = "";
  std::string sync = "";
  std::string assign = "";
};

// A template whose first location is initial; each location is named after its id.
inline std::string templateWith(const std::string& name, const std::string& parameters,
                                const std::vector<LocationSpec>& locations,
                                const std::vector<EdgeSpec>& edges) {
  std::string text =
      "<template><name>" + name + "</name><parameter>" + xmlEscaped(parameters) + "</parameter>";
  for (const LocationSpec& l : locations) {
    text += "<location id=\"" + l.id + "\"><name>" + l.id + "</name>";
    if (!l.invariant.empty()) {
      text += "<label kind=\"invariant\">" + xmlEscaped(l.invariant) + "</label>";
    }
    if (!l.flag.empty()) text += "<" + l.flag + "/>";
    text += "</location>";
  }
  // front() requires at least one location.
  text += "<init ref=\"" + locations.front().id + "\"/>";
  // An empty text yields no label element, so an edge without a guard carries none.
  const auto label = [](const char* kind, const std::string& value) {
    return value.empty()
               ? std::string()
               : "<label kind=\"" + std::string(kind) + "\">" + xmlEscaped(value) + "</label>";
  };
  for (const EdgeSpec& e : edges) {
    text += "<transition><source ref=\"" + e.source + "\"/><target ref=\"" + e.target + "\"/>" +
            label("select", e.select) + label("guard", e.guard) + label("synchronisation", e.sync) +
            label("assignment", e.assign) + "</transition>";
  }
  return text + "</template>";
}

}  // namespace server::test

#include "testing/oracle/network_xml.h"

#include <sstream>

namespace oracle {

namespace {

const char* clockOpText(ClockOp op) {
  switch (op) {
  case ClockOp::LE: return " <= ";
  case ClockOp::GE: return " >= ";
  case ClockOp::EQ: return " == ";
  }
  return "";
}

const char* intOpText(IntOp op) {
  switch (op) {
  case IntOp::LT: return " < ";
  case IntOp::LE: return " <= ";
  case IntOp::EQ: return " == ";
  case IntOp::NE: return " != ";
  case IntOp::GE: return " >= ";
  case IntOp::GT: return " > ";
  }
  return "";
}

std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    default: out += c;
    }
  }
  return out;
}

void label(std::ostream& out, const char* kind, const std::string& text) {
  if (!text.empty()) out << "<label kind=\"" << kind << "\">" << escape(text) << "</label>";
}

std::string locationId(uint32_t process, uint32_t location) {
  return "p" + std::to_string(process) + locationName(location);
}

}  // namespace

std::string guardText(const Edge& edge) {
  std::string text;
  for (const ClockAtom& a : edge.clockGuard) {
    if (!text.empty()) text += " && ";
    text += clockName(a.clock);
    if (a.other != ClockAtom::NO_CLOCK) text += " - " + clockName(static_cast<uint32_t>(a.other));
    text += clockOpText(a.op) + std::to_string(a.bound);
  }
  if (edge.intGuard) {
    if (!text.empty()) text += " && ";
    text += std::string("v") + intOpText(edge.intGuard->op) + std::to_string(edge.intGuard->value);
  }
  return text;
}

std::string syncText(const Edge& edge) {
  if (edge.channel == Edge::NO_CHANNEL) return "";
  return channelName(static_cast<uint32_t>(edge.channel)) + (edge.send ? "!" : "?");
}

std::string updateText(const Edge& edge) {
  std::string text;
  for (const Reset& r : edge.resets) {
    if (!text.empty()) text += ", ";
    text += clockName(r.clock) + " = " + std::to_string(r.value);
  }
  if (edge.update.kind != IntUpdate::NONE) {
    if (!text.empty()) text += ", ";
    text += "v = ";
    if (edge.update.kind == IntUpdate::ADD) {
      text += "v " + std::string(edge.update.value < 0 ? "- " : "+ ") +
              std::to_string(edge.update.value < 0 ? -edge.update.value : edge.update.value);
    } else {
      text += std::to_string(edge.update.value);
    }
  }
  return text;
}

std::string toXml(const Network& network) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<nta>\n<declaration>";
  for (uint32_t c = 0; c < network.clocks; ++c) {
    out << (c == 0 ? "clock " : ", ") << clockName(c) << (c + 1 == network.clocks ? ";\n" : "");
  }
  out << "int[0," << network.intMax << "] v = " << network.intInitial << ";\n";
  for (uint32_t c = 0; c < network.channels; ++c) {
    out << (c == 0 ? "chan " : ", ") << channelName(c) << (c + 1 == network.channels ? ";\n" : "");
  }
  out << "</declaration>\n";
  for (uint32_t p = 0; p < network.processes.size(); ++p) {
    const Process& process = network.processes[p];
    out << "<template><name>" << processName(p) << "</name>\n";
    for (uint32_t l = 0; l < process.locations.size(); ++l) {
      const Location& location = process.locations[l];
      out << "<location id=\"" << locationId(p, l) << "\"><name>" << locationName(l) << "</name>";
      if (location.invariantBound) {
        label(out, "invariant",
              clockName(location.invariantClock) +
                  " <= " + std::to_string(*location.invariantBound));
      }
      out << "</location>\n";
    }
    out << "<init ref=\"" << locationId(p, 0) << "\"/>\n";
    for (const Edge& e : process.edges) {
      out << "<transition><source ref=\"" << locationId(p, e.source) << "\"/><target ref=\""
          << locationId(p, e.target) << "\"/>";
      label(out, "guard", guardText(e));
      label(out, "synchronisation", syncText(e));
      label(out, "assignment", updateText(e));
      out << "</transition>\n";
    }
    out << "</template>\n";
  }
  out << "<system>system ";
  for (uint32_t p = 0; p < network.processes.size(); ++p) {
    out << (p == 0 ? "" : ", ") << processName(p);
  }
  out << ";</system>\n</nta>\n";
  return out.str();
}

}  // namespace oracle

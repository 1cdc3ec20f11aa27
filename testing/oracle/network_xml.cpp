/*
 * Writes a Network as an XML model: global declarations first, then one template per process, then
 * the system line that lists them. Guard, synchronisation and assignment texts are built as plain
 * expressions from the shared naming functions and are escaped only when put into a label. An
 * empty text means the edge has no such part, and its label is left out. The texts have to express
 * the same rules the explorer applies, or the two sides of the differential test would describe
 * different networks.
 */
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

const char* intVarText(IntVar var) {
  switch (var) {
  case IntVar::V: return "v";
  case IntVar::W0: return "w[0]";
  case IntVar::W1: return "w[1]";
  case IntVar::WV: return "w[v % 2]";
  }
  return "";
}

// "3", "v + 3", "v - 1" or "v".
std::string boundText(int32_t bound, bool plusValue) {
  if (!plusValue) return std::to_string(bound);
  if (bound == 0) return "v";
  // The sign becomes the operator and the magnitude follows, so -1 reads "v - 1" and not "v + -1".
  return std::string("v ") + (bound < 0 ? "- " : "+ ") + std::to_string(bound < 0 ? -bound : bound);
}

// Guards need this: "x <= 3 && v > 0" becomes "x &lt;= 3 &amp;&amp; v &gt; 0". Quotes pass
// unchanged, so the result suits element text but not attribute values.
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

// Only the text is escaped; the kind goes into the attribute as given, and the callers pass fixed
// words.
void label(std::ostream& out, const char* kind, const std::string& text) {
  if (!text.empty()) out << "<label kind=\"" << kind << "\">" << escape(text) << "</label>";
}

// Location names repeat in every template, so the process number is put in front to keep
// references apart: location 0 of process 1 is "p1l0".
std::string locationId(uint32_t process, uint32_t location) {
  return "p" + std::to_string(process) + locationName(location);
}

// "chan a, b;" for the channels of one kind, or nothing when there are none.
void declareChannels(std::ostream& out, const Network& network, ChannelKind kind,
                     const char* keyword, const char* suffix) {
  const uint32_t all = network.channels + network.broadcasts + network.channelArrays;
  bool first = true;
  // Walks the numbering of all kinds and picks one, so each name comes from its network-wide
  // number. The keyword precedes the first match only, while the suffix follows every name: two
  // arrays give "chan hs0[2], hs1[2];".
  for (uint32_t c = 0; c < all; ++c) {
    if (channelKind(network, c) != kind) continue;
    out << (first ? keyword : ", ") << channelName(network, c) << suffix;
    first = false;
  }
  if (!first) out << ";\n";
}

}  // namespace

// Joins the clock atoms and then the integer atom as one conjunction, such as "x - y <= v + 1 && v
// == 0". An edge without guards gives an empty string, which stands for true.
std::string guardText(const Network& network, const Edge& edge) {
  std::string text;
  for (const ClockAtom& a : edge.clockGuard) {
    if (!text.empty()) text += " && ";
    text += clockName(network, a.clock);
    if (a.other != ClockAtom::NO_CLOCK) {
      text += " - " + clockName(network, static_cast<uint32_t>(a.other));
    }
    text += clockOpText(a.op) + boundText(a.bound, a.plusValue);
  }
  if (edge.intGuard) {
    if (!text.empty()) text += " && ";
    text += std::string(intVarText(edge.intGuard->var)) + intOpText(edge.intGuard->op) +
            std::to_string(edge.intGuard->value);
  }
  return text;
}

std::string syncText(const Network& network, const Edge& edge) {
  // This test must come before the cast: -1 as an unsigned number would lie beyond all channels
  // and be classed as an array.
  if (edge.channel == Edge::NO_CHANNEL) return "";
  const auto channel = static_cast<uint32_t>(edge.channel);
  std::string text = channelName(network, channel);
  if (channelKind(network, channel) == ChannelKind::ARRAY) {
    // INDEX_BY_VALUE is also -1, but it is held in channelIndex, so it cannot be confused with
    // NO_CHANNEL.
    text += edge.channelIndex == Edge::INDEX_BY_VALUE
                ? "[v % 2]"
                : "[" + std::to_string(edge.channelIndex) + "]";
  }
  return text + (edge.send ? "!" : "?");
}

// Resets are written before the integer update, the order in which the explorer applies them.
// Adding -1 to v after resetting x gives "x = 0, v = v - 1".
std::string updateText(const Network& network, const Edge& edge) {
  std::string text;
  for (const Reset& r : edge.resets) {
    if (!text.empty()) text += ", ";
    text += clockName(network, r.clock) + " = " + std::to_string(r.value);
  }
  if (edge.update.kind != IntUpdate::NONE) {
    if (!text.empty()) text += ", ";
    const std::string var = intVarText(edge.update.var);
    text += var + " = ";
    if (edge.update.kind == IntUpdate::ADD) {
      text += var + (edge.update.value < 0 ? " - " : " + ") +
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
    // The last clock closes the declaration, so a network without global clocks writes nothing
    // here, not even a stray semicolon.
    out << (c == 0 ? "clock " : ", ") << clockName(network, c)
        << (c + 1 == network.clocks ? ";\n" : "");
  }
  out << "int[0," << network.intMax << "] v = " << network.intInitial << ";\n";
  // No initial value is written; both elements start at 0, as in the explorer's zero-filled
  // initial state.
  if (network.array) out << "int[0," << ARRAY_MAX << "] w[2];\n";
  declareChannels(out, network, ChannelKind::HANDSHAKE, "chan ", "");
  declareChannels(out, network, ChannelKind::BROADCAST, "broadcast chan ", "");
  declareChannels(out, network, ChannelKind::ARRAY, "chan ", "[2]");
  out << "</declaration>\n";
  for (uint32_t p = 0; p < network.processes.size(); ++p) {
    const Process& process = network.processes[p];
    out << "<template><name>" << processName(p) << "</name>\n";
    // Each template declares its own c, so the shared name refers to a different clock in each
    // process.
    if (process.localClock) out << "<declaration>clock c;</declaration>\n";
    for (uint32_t l = 0; l < process.locations.size(); ++l) {
      const Location& location = process.locations[l];
      out << "<location id=\"" << locationId(p, l) << "\"><name>" << locationName(l) << "</name>";
      if (location.invariantBound) {
        label(out, "invariant",
              clockName(network, location.invariantClock) +
                  " <= " + boundText(*location.invariantBound, location.invariantPlusValue));
      }
      if (location.kind == LocationKind::URGENT) out << "<urgent/>";
      if (location.kind == LocationKind::COMMITTED) out << "<committed/>";
      out << "</location>\n";
    }
    // Location 0 is the start, matching the explorer's initial state, so every process needs at
    // least one location for this reference to resolve.
    out << "<init ref=\"" << locationId(p, 0) << "\"/>\n";
    for (const Edge& e : process.edges) {
      out << "<transition><source ref=\"" << locationId(p, e.source) << "\"/><target ref=\""
          << locationId(p, e.target) << "\"/>";
      label(out, "guard", guardText(network, e));
      label(out, "synchronisation", syncText(network, e));
      label(out, "assignment", updateText(network, e));
      out << "</transition>\n";
    }
    out << "</template>\n";
  }
  out << "<system>system ";
  // The templates take no parameters and are listed by name, in the process order the explorer
  // uses for its indices.
  for (uint32_t p = 0; p < network.processes.size(); ++p) {
    out << (p == 0 ? "" : ", ") << processName(p);
  }
  out << ";</system>\n</nta>\n";
  return out.str();
}

}  // namespace oracle

#include "view/readable_trace.h"

#include <cassert>
#include <ostream>
#include <sstream>
#include <vector>

#include "base/bit_set.h"
#include "dbm/dbm.h"
#include "dbm/minimal_graph.h"
#include "dbm/raw_bound.h"
#include "model/system.h"
#include "state/model_context.h"

namespace view {

namespace {

// "x", "-x" or "x - y" for the difference x_i - x_j of two clocks (0 is the reference clock).
std::string differenceText(const model::ClockRegistry& clocks, uint32_t i, uint32_t j) {
  if (j == 0) return clocks.entry(i).name;
  if (i == 0) return "-" + clocks.entry(j).name;
  return clocks.entry(i).name + " - " + clocks.entry(j).name;
}

// x_i - x_j against the raw bound: x_i - x_j <= c. The earlier clock comes first, so a bound
// on x_i - x_j with i > j shows as a lower bound x_j - x_i >= -c (and x_0 - x_j <= c as
// x_j >= -c).
std::string constraintText(const model::ClockRegistry& clocks, uint32_t i, uint32_t j,
                           int32_t raw) {
  const int32_t c = dbmBoundValue(raw);
  const bool strict = dbmIsStrict(raw);
  if (i == 0 || (j != 0 && i > j)) {
    return differenceText(clocks, j, i) + (strict ? " > " : " >= ") + std::to_string(-c);
  }
  return differenceText(clocks, i, j) + (strict ? " < " : " <= ") + std::to_string(c);
}

// The compiler writes "1" for a missing guard or update and "tau" for a missing
// synchronisation; those parts go without saying.
std::string edgeText(const model::Edge& edge) {
  std::string text = edge.owner->name + ": " + edge.source->name + " -> " + edge.target->name;
  if (!edge.guardText.empty() && edge.guardText != "1") text += ", guard " + edge.guardText;
  if (!edge.syncText.empty() && edge.syncText != "tau") text += ", sync " + edge.syncText;
  if (!edge.updateText.empty() && edge.updateText != "1") text += ", update " + edge.updateText;
  return text;
}

}  // namespace

std::string zoneText(model::GlobalState& state) {
  const uint32_t dim = state.getDim();
  std::vector<int32_t> d(state.getZone(), state.getZone() + dim * dim);
  const model::ModelContext& context = state.getContext();
  const model::ClockRegistry& clocks = context.clocks;
  const auto hidden = static_cast<uint32_t>(context.hiddenClock);  // -1 matches no clock
  if (context.hiddenClock >= 0 && hidden < dim) dbmReleaseClock(d.data(), dim, hidden);
  std::vector<uint32_t> bits(dbmBitMatrixWords(dim));
  minimalConstraints(d.data(), dim, bits.data());

  // Clocks that always have the same value form a class, shown as one equation ("x == y",
  // "x == 0" for the class of the reference clock); its first clock stands for it.
  const int32_t zero = dbmBound(0, false);
  std::vector<uint32_t> classOf(dim);
  for (uint32_t i = 0; i < dim; ++i) {
    classOf[i] = i;
    for (uint32_t j = 0; j < i; ++j) {
      if (j != hidden && d[i * dim + j] == zero && d[j * dim + i] == zero) {
        classOf[i] = classOf[j];
        break;
      }
    }
  }
  std::vector<std::string> parts;
  for (uint32_t first = 0; first < dim; ++first) {
    if (first == hidden || classOf[first] != first) continue;
    std::string equation = first == 0 ? "" : clocks.entry(first).name;
    for (uint32_t i = first + 1; i < dim; ++i) {
      if (i != hidden && classOf[i] == first) {
        const std::string& name = clocks.entry(i).name;
        equation = equation.empty() ? name : equation + " == " + name;
      }
    }
    if (first == 0 && !equation.empty()) equation += " == 0";
    if (equation.find(" == ") != std::string::npos) parts.push_back(equation);
  }

  for (uint32_t i = 0; i < dim; ++i) {
    for (uint32_t j = 0; j < dim; ++j) {
      if (i == hidden || j == hidden || classOf[i] == classOf[j] ||
          !base::testBit(bits.data(), i * dim + j)) {
        continue;
      }
      const int32_t raw = d[i * dim + j];
      if (i == 0 && raw == zero) continue;  // x >= 0 holds for every clock
      const int32_t back = d[j * dim + i];
      if (base::testBit(bits.data(), j * dim + i) && dbmIsWeak(raw) && dbmIsWeak(back) &&
          dbmBoundValue(raw) == -dbmBoundValue(back)) {
        // A fixed value or difference: shown once, as an equation over the first clock.
        if (i == 0 || (j != 0 && i > j)) continue;
        parts.push_back(differenceText(clocks, i, j) + " == " + std::to_string(dbmBoundValue(raw)));
        continue;
      }
      parts.push_back(constraintText(clocks, i, j, raw));
    }
  }
  if (parts.empty()) return "true";
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

void printReadableState(std::ostream& out, model::GlobalState& state) {
  model::System* system = state.getSystem();
  out << "  locations:";
  for (uint32_t p = 0; p < state.getProcessCount(); ++p) {
    out << ' ' << system->getProcess(p)->name << '.' << state.getLocation(p)->name;
  }
  out << '\n';

  std::string values;
  const model::VariableRegistry& integers = state.getContext().integers;
  for (uint32_t v = 0; v < state.getIntegerCount() && v < integers.size(); ++v) {
    values += (values.empty() ? "" : ", ") + integers.entry(v).name + " = " +
              std::to_string(state.getIntegers()[v]);
  }
  const model::VariableRegistry& metas = state.getContext().metas;
  for (uint32_t v = 0; v < state.getMetaCount() && v < metas.size(); ++v) {
    if (model::isHiddenMetaName(metas.entry(v).name)) continue;
    values += (values.empty() ? "" : ", ") + metas.entry(v).name + " = " +
              std::to_string(state.getMetaVariables()[v]);
  }
  if (!values.empty()) out << "  variables: " << values << '\n';
  out << "  clocks: " << zoneText(state) << '\n';
}

namespace {

// The text after the first occurrence of `marker` in `text`, without blanks around it (and
// with runs of blanks inside, left where comments were, made one blank).
std::string after(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  const std::string rest = at == std::string::npos ? text : text.substr(at + marker.size());
  std::string cleaned;
  for (const char c : rest) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && (cleaned.empty() || cleaned.back() == ' ')) continue;
    cleaned += blank ? ' ' : c;
  }
  while (!cleaned.empty() && cleaned.back() == ' ') cleaned.pop_back();
  return cleaned;
}

}  // namespace

std::string traceEndText(const verifier::JobTrace& trace, int32_t kind,
                         const std::string& property) {
  if (trace.end != verifier::TRACE_END_DEADLOCK && trace.end != verifier::TRACE_END_TIME_DIVERGES) {
    return "";
  }
  const std::string last = std::to_string(trace.length);
  const bool deadlock = trace.end == verifier::TRACE_END_DEADLOCK;
  if (kind == verifier::PROPERTY_POTENTIALLY_ALWAYS) {
    const std::string psi = after(property, "E[]");
    return deadlock ? "State " + last +
                          " is deadlocked: from some of its clock values no "
                          "transition is ever enabled, and " +
                          psi + " holds to the end of the run."
                    : "From state " + last + " on, time can pass forever while " + psi + " holds.";
  }
  const std::string psi = after(property, kind == verifier::PROPERTY_LEADS_TO ? "-->" : "A<>");
  return deadlock ? "State " + last +
                        " is deadlocked: from some of its clock values no "
                        "transition is ever enabled, and " +
                        psi + " never holds."
                  : "From state " + last + " on, time can pass forever without " + psi + ".";
}

void printReadableTrace(std::ostream& out, const verifier::JobTrace& trace) {
  assert(trace.path.outcome == verifier::REPLAY_FOUND && "only a replayed trace can be printed");
  out << "Trace: " << trace.length << (trace.length == 1 ? " transition" : " transitions");
  if (trace.secondLength > 0) {
    out << "; the last " << trace.secondLength << " form a cycle from state "
        << trace.length - trace.secondLength;
  }
  out << '\n';
  int32_t step = 0;
  for (verifier::Path* node = verifier::linkForward(trace.path.last.get()); node != nullptr;
       node = node->next) {
    if (step > 0) {
      out << "Transition " << step << ":\n";
      for (uint32_t k = 0; node->edges[k] != nullptr; ++k) {
        out << "  " << edgeText(*node->edges[k]) << '\n';
      }
    }
    out << "State " << step << ":\n";
    printReadableState(out, *node->state);
    ++step;
  }
}

}  // namespace view

/*
 * Turns a compiled model, its drawing, its states and its traces into the JSON that the page draws
 * from. What ties the documents together is numbering: a state names a location, and a transition
 * names an edge, by its index in the arrays that modelJson writes, so those arrays keep a slot
 * even for an edge without compiled instances. Positions are optional extras, added only where a
 * drawing fits the process. drawingJson produces the same shape without a compiled model, and
 * traceJson walks a replayed path and delegates each step to edgesJson and stateJson.
 */
#include "view/model_view.h"

#include <map>
#include <string>
#include <vector>

#include "model/control_state.h"
#include "model/edge.h"
#include "model/process.h"
#include "model/system.h"
#include "parser/ast/system.h"
#include "state/model_context.h"
#include "trace/path.h"
#include "view/readable_trace.h"

namespace view {

namespace {

void putPoint(json& object, const char* xKey, const char* yKey,
              const std::optional<Quill::DrawingPoint>& at) {
  // A missing position leaves both keys out rather than writing nulls or zeros, so an absent key
  // means that no position is known.
  if (!at) return;
  object[xKey] = at->x;
  object[yKey] = at->y;
}

// The compiler writes "1" for a missing guard or update and "tau" for a missing
// synchronisation; the page shows nothing for those.
std::string shown(const std::string& text, const char* absent) {
  return text == absent ? std::string() : text;
}

// The drawing of the process's template, when it matches the compiled process.
const Quill::DrawingTemplate* drawingOf(Quill::TimedAutomataSystem& parsedModel,
                                        const Quill::ModelDrawing& drawing, uint32_t process,
                                        const model::Process& compiled) {
  const std::deque<Quill::process_t>& processes = parsedModel.getProcesses();
  // Compiled and parsed processes are paired by index alone; a compiled process beyond the parsed
  // list simply gets no drawing.
  if (process >= processes.size()) return nullptr;
  const Quill::template_t* templ = processes[process].templ;
  size_t index = 0;
  for (const Quill::template_t& t : parsedModel.getTemplates()) {
    // Templates are compared by address, not by name. The position found in the parsed list then
    // selects the drawing's template, so both lists must be in the same order.
    if (&t == templ) break;
    ++index;
  }
  if (index >= drawing.templates.size()) return nullptr;
  const Quill::DrawingTemplate& found = drawing.templates[index];
  // Only the counts are compared, but they matter: modelJson indexes the drawn locations and
  // transitions by number without a range check of its own. The transitions also rely on compiled
  // edge numbers staying below the template's edge count.
  if (found.locations.size() != compiled.locationsByNumber.size() ||
      found.transitions.size() != templ->edges.size()) {
    return nullptr;
  }
  return &found;
}

json locationJson(const model::ControlState& location, const Quill::DrawingLocation* drawn) {
  json j = {{"name", location.name},
            {"invariant", shown(location.invariantText, "1")},
            {"urgent", location.urgent != 0},
            {"committed", location.committed != 0}};
  if (drawn == nullptr) return j;
  putPoint(j, "x", "y", drawn->at);
  putPoint(j, "nameX", "nameY", drawn->nameAt);
  for (const Quill::DrawingLabel& label : drawn->labels) {
    // The label supplies only the position. The text was already taken from the compiled location,
    // where it can differ from what the document says.
    if (label.kind == "invariant") putPoint(j, "invariantX", "invariantY", label.at);
  }
  j["path"] = drawn->path;
  return j;
}

// One edge of the template, from its compiled instances: one per combination of select values.
// Their guard, synchronisation and update are shown when they agree; otherwise (they differ
// with the select values) the texts of the template's edge.
json edgeJson(const std::vector<const model::Edge*>& instances, const Quill::edge_t* parsed,
              const Quill::DrawingTransition* drawn) {
  // The list must not be empty; modelJson writes null for an edge without instances instead of
  // calling this. The ends are taken from this first instance for all of them.
  const model::Edge& edge = *instances.front();
  bool same = true;
  for (const model::Edge* other : instances) {
    // Comparing each instance with the first is enough, as equality carries over. If a select
    // gives guards "x > 0" and "x > 1", same becomes false and the template's own guard is shown.
    same = same && other->guardText == edge.guardText && other->syncText == edge.syncText &&
           other->updateText == edge.updateText;
  }
  json j = {{"source", edge.source->number}, {"target", edge.target->number}};
  if (same || parsed == nullptr) {
    j["guard"] = shown(edge.guardText, "1");
    j["sync"] = shown(edge.syncText, "tau");
    j["update"] = shown(edge.updateText, "1");
  } else {
    j["guard"] = parsed->guard.empty() ? std::string() : parsed->guard.toString();
    j["sync"] = parsed->sync.empty() ? std::string() : parsed->sync.toString();
    j["update"] = parsed->assign.empty() ? std::string() : parsed->assign.toString();
  }
  if (drawn == nullptr) return j;
  json labels = json::object();
  for (const Quill::DrawingLabel& label : drawn->labels) {
    // Stored before the position check, so that a select label without a position still gives its
    // text.
    if (label.kind == "select") j["select"] = label.text;
    if (!label.at) continue;
    // Keyed by the document's own label kind, such as "synchronisation", while the text sits under
    // the shorter key "sync"; drawingJson keeps the same split.
    labels[label.kind] = {label.at->x, label.at->y};
  }
  j["labels"] = labels;
  json nails = json::array();
  for (const Quill::DrawingPoint& nail : drawn->nails) nails.push_back({nail.x, nail.y});
  j["nails"] = nails;
  j["path"] = drawn->path;
  return j;
}

}  // namespace

json modelJson(const verifier::ZelkovaSystem& checker, const Quill::ModelDrawing& drawing) {
  model::System& system = *checker.getSystem();
  // Starting from an explicit array makes an empty list come out as [] instead of null.
  json processes = json::array();
  for (uint32_t p = 0; p < system.getProcessCount(); ++p) {
    const model::Process& process = *system.getProcess(p);
    const Quill::DrawingTemplate* drawn = drawingOf(checker.getModel(), drawing, p, process);
    auto& parsed = checker.getModel().getProcesses();
    json j = {{"name", process.name},
              {"template", p < parsed.size() ? parsed[p].templ->uid.getName() : std::string()},
              {"initial", process.initial != nullptr ? process.initial->number : 0}};
    if (drawn != nullptr) j["path"] = drawn->path;
    json locations = json::array();
    for (size_t k = 0; k < process.locationsByNumber.size(); ++k) {
      locations.push_back(locationJson(*process.locationsByNumber[k],
                                       drawn != nullptr ? &drawn->locations[k] : nullptr));
    }
    j["locations"] = locations;
    // The template's edges by number, each with its compiled instances.
    std::vector<std::vector<const model::Edge*>> byNumber;
    for (const base::Ref<model::Edge>& edge : process.edges) {
      const auto number = static_cast<size_t>(edge->number);
      // Grows on demand because numbers can have gaps and repeats: edges numbered 0, 2, 2 give
      // three slots holding one, no and two instances.
      if (byNumber.size() <= number) byNumber.resize(number + 1);
      byNumber[number].push_back(edge.get());
    }
    const Quill::template_t* templ = p < parsed.size() ? parsed[p].templ : nullptr;
    // Adds slots for edges at the end of the template that have no instance, which the loop above
    // cannot know about. With five template edges, the three slots become five.
    if (templ != nullptr && byNumber.size() < templ->edges.size()) {
      byNumber.resize(templ->edges.size());
    }
    json edges = json::array();
    for (size_t number = 0; number < byNumber.size(); ++number) {
      if (byNumber[number].empty()) {
        edges.push_back(nullptr);  // never compiled: no instance of it can be taken
        continue;
      }
      const Quill::edge_t* parsedEdge =
          templ != nullptr && number < templ->edges.size() ? &templ->edges[number] : nullptr;
      edges.push_back(edgeJson(byNumber[number], parsedEdge,
                               drawn != nullptr ? &drawn->transitions[number] : nullptr));
    }
    j["edges"] = edges;
    processes.push_back(j);
  }

  const model::ModelContext& context = checker.getContext();
  json variables = json::array();
  const model::VariableRegistry& integers = context.integers;
  for (uint32_t k = 0; k < integers.size(); ++k) variables.push_back(integers.entry(k).name);
  const model::VariableRegistry& metas = context.metas;
  for (uint32_t k = 0; k < metas.size(); ++k) {
    // Integers come first, then the metas that are not hidden, the same order in which stateJson
    // lists the values.
    if (!model::isHiddenMetaName(metas.entry(k).name)) variables.push_back(metas.entry(k).name);
  }
  json clocks = json::array();
  const model::ClockRegistry& clockNames = context.clocks;
  // Entry 0 is the reference clock, not a clock of the model, so the names start at 1.
  for (uint32_t k = 1; k < clockNames.size(); ++k) {
    // The comparison is signed so that a hidden clock index of -1, meaning none, matches no entry.
    if (static_cast<int32_t>(k) != context.hiddenClock) clocks.push_back(clockNames.entry(k).name);
  }
  return json{{"processes", processes}, {"variables", variables}, {"clocks", clocks}};
}

json drawingJson(const Quill::ModelDrawing& drawing) {
  json processes = json::array();
  for (const Quill::DrawingTemplate& templ : drawing.templates) {
    // Transitions in the document refer to locations by id, while the page needs their index, so
    // all locations are numbered before the first transition is handled.
    std::map<std::string, size_t> numberOf;  // location id -> number
    json locations = json::array();
    size_t initial = 0;
    for (const Quill::DrawingLocation& drawn : templ.locations) {
      // The size before the push is this location's own number. If no id matches, the initial
      // location stays 0.
      if (drawn.id == templ.initial) initial = locations.size();
      numberOf[drawn.id] = locations.size();
      // An unnamed location is shown by its id: "id3" becomes "_id3".
      json j = {{"name", drawn.name.empty() ? "_" + drawn.id : drawn.name},
                {"invariant", ""},
                {"urgent", drawn.urgent},
                {"committed", drawn.committed}};
      putPoint(j, "x", "y", drawn.at);
      putPoint(j, "nameX", "nameY", drawn.nameAt);
      for (const Quill::DrawingLabel& label : drawn.labels) {
        if (label.kind != "invariant") continue;
        j["invariant"] = label.text;
        putPoint(j, "invariantX", "invariantY", label.at);
      }
      j["path"] = drawn.path;
      locations.push_back(j);
    }
    json edges = json::array();
    for (const Quill::DrawingTransition& drawn : templ.transitions) {
      const auto source = numberOf.find(drawn.source);
      const auto target = numberOf.find(drawn.target);
      if (source == numberOf.end() || target == numberOf.end()) {
        // The null holds the place, so that the edges after it keep the index they have in the
        // document.
        edges.push_back(nullptr);
        continue;
      }
      json j = {{"source", source->second}, {"target", target->second}};
      json labels = json::object();
      for (const Quill::DrawingLabel& label : drawn.labels) {
        const char* key = label.kind == "synchronisation" ? "sync"
                          : label.kind == "assignment"    ? "update"
                                                          : label.kind.c_str();
        // Keys exist only for labels that are present, unlike in edgeJson, which always writes
        // guard, sync and update. Other kinds, such as "guard", serve as the key unchanged.
        j[key] = label.text;
        if (label.at) labels[label.kind] = {label.at->x, label.at->y};
      }
      j["labels"] = labels;
      json nails = json::array();
      for (const Quill::DrawingPoint& nail : drawn.nails) nails.push_back({nail.x, nail.y});
      j["nails"] = nails;
      j["path"] = drawn.path;
      edges.push_back(j);
    }
    processes.push_back({{"name", templ.name},
                         {"template", templ.name},
                         {"initial", initial},
                         {"path", templ.path},
                         {"locations", locations},
                         {"edges", edges}});
  }
  // The last flag tells this document apart from that of modelJson, which does not set it.
  return json{{"processes", processes},
              {"variables", json::array()},
              {"clocks", json::array()},
              {"templatesOnly", true}};
}

json stateJson(model::GlobalState& state) {
  json locations = json::array();
  for (uint32_t p = 0; p < state.getProcessCount(); ++p) {
    locations.push_back(state.getLocation(p)->number);
  }
  json variables = json::array();
  const model::VariableRegistry& integers = state.getContext().integers;
  // Bounded by the state's count and the registry's size, as each value is paired with the name at
  // the same index. A pair comes out as an array, for example ["n", 3].
  for (uint32_t v = 0; v < state.getIntegerCount() && v < integers.size(); ++v) {
    variables.push_back({integers.entry(v).name, state.getIntegers()[v]});
  }
  const model::VariableRegistry& metas = state.getContext().metas;
  for (uint32_t v = 0; v < state.getMetaCount() && v < metas.size(); ++v) {
    // Skipping does not shift v, so the later names still meet their own values.
    if (model::isHiddenMetaName(metas.entry(v).name)) continue;
    variables.push_back({metas.entry(v).name, state.getMetaVariables()[v]});
  }
  return json{{"locations", locations}, {"variables", variables}, {"zone", zoneText(state)}};
}

json edgesJson(model::ConstEdgeArray edges) {
  json list = json::array();
  for (uint32_t k = 0; k < edges.edgeCount(); ++k) {
    // Instances that differ only in select values share this edge number; their synchronisation
    // text may be what tells them apart.
    json ref = {{"process", edges[k]->process}, {"edge", edges[k]->number}};
    const std::string sync = shown(edges[k]->syncText, "tau");
    if (!sync.empty()) ref["sync"] = sync;
    list.push_back(ref);
  }
  return list;
}

json traceJson(const verifier::JobTrace& trace) {
  json steps = json::array();
  // The trace holds its path by the last node. linkForward yields the first node and must run
  // before next is followed.
  for (verifier::Path* node = verifier::linkForward(trace.path.last.get()); node != nullptr;
       node = node->next) {
    steps.push_back({{"edges", edgesJson(node->edges)}, {"state", stateJson(*node->state)}});
  }
  // With a length of 7 and a cycle of 3 transitions, the cycle starts at step 4, counting the
  // initial state as step 0.
  return json{{"steps", steps},
              {"cycleStart", trace.secondLength > 0 ? trace.length - trace.secondLength : -1}};
}

}  // namespace view

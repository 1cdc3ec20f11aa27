// The JSON documents the browser page draws from: the automata of a compiled model placed as
// its document places them, symbolic states (locations, variable values, the zone as clock
// constraints) and paths of states. Names come from the registries of the active system, so the
// checker that made the states must be the active one when these are written.
#pragma once

#include <nlohmann/json.hpp>

#include "checker/job_trace.h"
#include "parser/model_drawing.h"
#include "state/global_state.h"
#include "successor/zelkova_system.h"

namespace view {

using json = nlohmann::ordered_json;

// Every process of the compiled model with its template's name, its locations (by number: name,
// invariant, urgent and committed marks, position and element path when the drawing has them)
// and its edges (by the template's numbering: source and target location numbers, the guard,
// synchronisation and update of the process, the label positions and nails of the drawing);
// its initial location; then the names of the variables and clocks. An edge compiled once per
// select value shows the template's texts when the instances differ. Processes whose template
// has no drawing (another count of templates, locations or edges than the parsed one) come
// without positions.
json modelJson(const verifier::ZelkovaSystem& checker, const Quill::ModelDrawing& drawing);

// The same shape drawn from the document alone, one panel per template (named after it), for a
// model that cannot be compiled: the labels' texts as written, no variables and no clocks.
// Edges whose ends name no location of the template are left out.
json drawingJson(const Quill::ModelDrawing& drawing);

// One state: "locations" (a location number per process), "variables" ([name, value] pairs, the
// checker's hidden ones left out) and "zone" (as readable_trace's zoneText writes it).
json stateJson(model::GlobalState& state);

// The edges of a transition as [{"process": p, "edge": number, "sync": text}], in the order of
// the array; "sync" is the instance's synchronisation ("appr[2]!"), left out when it has none.
json edgesJson(model::ConstEdgeArray edges);

// A replayed trace: "steps" ([{"edges": ..., "state": ...}], the first without edges) and
// "cycleStart", the step where the cycle of a liveness trace starts (-1 without one).
// Precondition: trace.path.outcome is REPLAY_FOUND.
json traceJson(const verifier::JobTrace& trace);

}  // namespace view

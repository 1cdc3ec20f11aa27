/*
 * Keeps the simulator's steps, its cursor and the transitions enabled at the cursor. Those
 * transitions are computed on demand and cached until the cursor or the steps change, which is why
 * the methods that move or replace steps call clearEnabled(). Each state in either list is owned
 * here and goes back through the checker's releaseState().
 */
#include "web/simulator.h"

#include "model/system.h"
#include "successor/delay_filter.h"
#include "successor/enabled_transitions.h"
#include "trace/path.h"

namespace web {

Simulator::Simulator(verifier::ModelChecker& checker) : checker(checker) { reset(); }

Simulator::~Simulator() {
  clearEnabled();
  clearSteps();
}

void Simulator::clearSteps() {
  for (Step& step : steps) checker.releaseState(step.state);
  steps.clear();
  cursor = 0;
  cycleStart = -1;
}

void Simulator::clearEnabled() {
  for (Enabled& e : enabled) checker.releaseState(e.target);
  enabled.clear();
  enumerated = false;
}

void Simulator::reset() {
  clearEnabled();
  clearSteps();
  model::GlobalState* state = checker.initialState();
  // Delay comes before the invariant check so that the invariants bound the delayed state.
  if (verifier::mayDelay(*state)) state->delay();
  initialInvariantsHold = checker.getSystem()->checkInvariants(*state);
  steps.push_back(Step{json::array(), state});
}

void Simulator::enumerate() {
  if (enumerated) return;
  enumerated = true;
  // Without a valid state at the cursor the list stays empty, yet counts as enumerated.
  if (steps.empty() || (cursor == 0 && !initialInvariantsHold)) return;
  verifier::forEachEnabledTransition(
      *checker.getSystem(), steps[cursor].state->clone(),
      [this](const model::GlobalState&, model::ConstEdgeArray edges, model::GlobalState* target) {
        enabled.push_back(Enabled{view::edgesJson(edges), target});
      });
}

bool Simulator::fire(uint32_t transition) {
  enumerate();
  if (transition >= enabled.size()) return false;
  // Target and edges are copied first because clearEnabled() releases the originals.
  model::GlobalState* target = enabled[transition].target->clone();
  json edges = enabled[transition].edges;
  clearEnabled();
  for (size_t k = cursor + 1; k < steps.size(); ++k) checker.releaseState(steps[k].state);
  steps.resize(cursor + 1);
  // A cycle start beyond the cursor was just dropped: 3 with the cursor at 1 becomes -1.
  if (cycleStart > static_cast<int32_t>(cursor)) cycleStart = -1;
  steps.push_back(Step{std::move(edges), target});
  cursor = static_cast<uint32_t>(steps.size() - 1);
  return true;
}

// The test for 0 keeps the unsigned cursor from wrapping.
bool Simulator::back() { return cursor > 0 && goTo(cursor - 1); }

bool Simulator::forward() { return goTo(cursor + 1); }

bool Simulator::goTo(uint32_t step) {
  if (step >= steps.size()) return false;
  if (step != cursor) clearEnabled();
  cursor = step;
  return true;
}

void Simulator::load(const verifier::JobTrace& trace) {
  clearEnabled();
  clearSteps();
  for (verifier::Path* node = verifier::linkForward(trace.path.last.get()); node != nullptr;
       node = node->next) {
    steps.push_back(Step{view::edgesJson(node->edges), node->state->clone()});
  }
  // A trace of length 5 whose second part has length 2 starts its cycle at step 3.
  cycleStart = trace.secondLength > 0 ? trace.length - trace.secondLength : -1;
  // Otherwise a violation found by an earlier reset() would still block transitions at step 0.
  initialInvariantsHold = true;
}

json Simulator::toJson() {
  enumerate();
  json list = json::array();
  for (const Step& step : steps) {
    list.push_back({{"edges", step.edges}, {"state", view::stateJson(*step.state)}});
  }
  json transitions = json::array();
  for (const Enabled& e : enabled) transitions.push_back({{"edges", e.edges}});
  json j = {{"steps", list},
            {"cursor", cursor},
            {"cycleStart", cycleStart},
            {"transitions", transitions}};
  if (!initialInvariantsHold) j["problem"] = "the initial state violates its invariants";
  return j;
}

}  // namespace web

// The browser's symbolic simulator: a sequence of steps from the initial state, each the edges
// taken and the state reached, with a cursor that back and forward move along it. Firing a
// transition from the state at the cursor drops the steps after the cursor. The transitions
// offered are the engine's own (verifier::forEachEnabledTransition), so what a user can fire is
// what the searches explore.
#pragma once

#include <cstdint>
#include <vector>

#include "checker/job_trace.h"
#include "checker/model_checker.h"
#include "state/global_state.h"
#include "view/model_view.h"

namespace web {

using view::json;

// Created and owned by the web application for one checker; the states it holds belong to that
// checker's system, so it must go before the checker does.
class Simulator {
public:
  // Starts at the checker's initial state, delayed as far as its invariants allow.
  explicit Simulator(verifier::ModelChecker& checker);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  void reset();
  // Each false when there is no such transition or step; nothing changes then.
  bool fire(uint32_t transition);
  bool back();
  bool forward();
  bool goTo(uint32_t step);
  // Replaces the steps with those of a replayed trace (copied), the cursor on its first state.
  // Precondition: trace.path.outcome is REPLAY_FOUND.
  void load(const verifier::JobTrace& trace);

  // {"steps", "cursor", "cycleStart", "transitions": [{"edges"}] of the state at the cursor}.
  json toJson();

private:
  struct Step {
    json edges;
    model::GlobalState* state;  // owned
  };
  struct Enabled {
    json edges;
    model::GlobalState* target;  // owned
  };

  void clearSteps();
  void clearEnabled();
  // Fills `enabled` for the state at the cursor, unless it is filled already.
  void enumerate();

  verifier::ModelChecker& checker;
  std::vector<Step> steps;
  uint32_t cursor = 0;
  int32_t cycleStart = -1;
  std::vector<Enabled> enabled;
  bool enumerated = false;
  bool initialInvariantsHold = true;
};

}  // namespace web

// What one installed model holds besides its automata: the registries of its clocks, integer
// and meta variables and channels, whose sizes fix the layout of its states, and the settings
// its checker chose for it (the hidden clock of fastest traces, the cost that orders states for
// shortest and fastest traces, the reduction mode, diagnostics). The compiler fills the
// registries while it compiles the model; the checker then sets the rest once, before any
// search. Afterwards the context is read-only while searches run, so any number of them may
// read it at once; only the evaluation-failure listener is set again between searches.
//
// Created by whoever compiles a model (the checker, or a test that builds a system by hand),
// shared through counted references by the System, its state pools and its variable table.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "base/object.h"
#include "state/channel_registry.h"
#include "state/clock_registry.h"
#include "state/reduction.h"
#include "state/variable_registry.h"

namespace model {

class GlobalState;

// The steps one run of model code may take unless the executable sets another limit: 10^8 code
// words, about a tenth of a second of interpretation. A guard or update that needs that much on
// every transition would make any search hopeless long before it is refused, while a loop that
// never ends (or one over a range of 10^9 values) is stopped quickly enough for the server to
// answer.
constexpr uint64_t DEFAULT_STEP_LIMIT = 100000000;

// Optional cost of a state that refines GlobalState::relation: a state covers another only when
// its cost is not larger. The checker sets one for shortest and fastest traces.
using StateCostFunction = int32_t (*)(GlobalState* state);

// Hears of every guard, invariant, synchronisation, update or property that a search could not
// evaluate, so that a front end can tell its user that evaluation errors changed what was
// explored. Called from the search that met the failure.
class EvaluationFailureListener {
public:
  virtual ~EvaluationFailureListener() = default;
  // `prefix` is the diagnostics prefix, which says what was lost ("State discarded: ",
  // "Cannot evaluate guard: ", "Cannot evaluate property: " ...); `where` names the transition
  // or the location, empty when the caller cannot tell.
  virtual void evaluationFailed(const char* prefix, const std::exception& failure,
                                const std::string& where) = 0;
};

class ModelContext final : public base::Object {
public:
  ClockRegistry clocks;  // the reference clock first
  VariableRegistry integers;
  VariableRegistry metas;
  ChannelRegistry channels;

  // Clock index of the checker's auxiliary clock "#tau", left out of the wire form; -1 when
  // there is none.
  int32_t hiddenClock = -1;
  // Meta index of the transition counter "#depth"; -1 when there is none.
  int32_t depthIndex = -1;
  StateCostFunction costFunction = nullptr;
  // The state-space reduction of the searches.
  Reduction reduction = Reduction::CONSERVATIVE;
  // When set, items treated as disabled because their guard, invariant, synchronisation or
  // property cannot be evaluated are reported on the error stream with the reason.
  bool diagnostics = false;
  // Told of every evaluation failure; not owned, null for none. A front end sets it around a
  // search and clears it afterwards.
  EvaluationFailureListener* evaluationListener = nullptr;
  // The code words one run of the model's byte code may take before it fails as an evaluation
  // error; set before the model is compiled, as compiling already runs code.
  uint64_t stepLimit = DEFAULT_STEP_LIMIT;
  // The value each static variable (by slot) has when a search starts.
  std::vector<int32_t> staticInitials;

  // Writes prefix and the exception's message as one line on the error stream when diagnostics
  // is set, and tells the listener, if any, with the text `where` gives (called only then).
  void reportEvaluationFailure(const char* prefix, const std::exception& failure,
                               const std::function<std::string()>& where = {}) const;
};

}  // namespace model

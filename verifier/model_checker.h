// The checker of one installed model with one set of options: it owns the compiled system (as
// a ZelkovaSystem), the filter configuration the searches are built from, and the model's
// initial state. Built by the server when a command first needs it and released when the
// model or an option changes; the server holds it through a counted reference.
//
// Serving a job (`check`: compile the property, choose the extrapolation, run the search that
// fits the property kind, derive the verdict) is added with the searches; it activates this
// checker first, as every entry point here does.
#pragma once

#include <cstdint>

#include "model/state/global_state.h"
#include "verifier/core/checker_options.h"
#include "verifier/core/filter_configuration.h"
#include "verifier/zelkova_system.h"

namespace verifier {

class ModelChecker : public ZelkovaSystem {
public:
  // Compiles and activates the model (see ZelkovaSystem, whose exceptions pass through) and
  // creates its initial state. A fastest trace (trace 3) turns automatic extrapolation into
  // LU and adds the hidden clock; with any extrapolation other than automatic or LU it throws
  // InvalidOptionsException "Must use LU normalisation for continous cost". A shortest trace
  // (trace 2) counts the depth in "#depth". An initial update that cannot be evaluated throws
  // CannotEvaluateExpression.
  ModelChecker(Quill::TimedAutomataSystem& model, const CheckerOptions& options,
               Quill::ErrorHandler* handler = nullptr);
  ~ModelChecker() override;

  // A fresh state of this checker's system (contents undefined); activates first.
  model::GlobalState* createState();
  // A new copy of the model's initial state (invariants not applied); activates first.
  model::GlobalState* initialState();
  void releaseState(model::GlobalState* state) { state->release(); }

  const CheckerOptions& getOptions() const { return options; }
  FilterConfiguration& getConfiguration() { return *configuration; }
  // The cost of a state for shortest (the depth) and fastest (the least value of the hidden
  // clock) traces; null otherwise.
  model::StateCostFunction getCostFunction() const { return costFunction; }

protected:
  void onActivation() override;

private:
  CheckerOptions options;
  model::StateCostFunction costFunction = nullptr;
  model::StateCostFunction pruningFunction = nullptr;
  base::Ref<FilterConfiguration> configuration;
  model::GlobalState* initial = nullptr;  // owned
};

}  // namespace verifier

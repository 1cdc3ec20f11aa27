// Extrapolation for models and properties that compare clock differences, and the default
// normalisation of every search: a chain of active clock reduction, one split filter per
// difference constraint and classical extrapolation, rebuilt from the model and the
// information it is given at every initialise. With no difference constraint the chain is the
// reduction followed by the extrapolation.
#pragma once

#include <memory>

#include "pipeline/compound_filter.h"
#include "state/global_state.h"
#include "storage/basic_norm_filter.h"
#include "storage/normalisation_input.h"

namespace storage {

class NormalisationFilter final
    : public pipeline::CompoundFilter<model::GlobalState, model::GlobalState> {
public:
  NormalisationFilter();
  ~NormalisationFilter() override;

  // Keeps "old-marlin:SYSTEM" and "old-marlin:EXPRESSION_INFO" and forwards every key to the
  // members of the chain.
  void setProperty(const char* key, void* value) override;
  // Discards the previous chain and builds a new one: the given information plus every
  // invariant and guard of the system gives the constants and the difference constraints.
  // Throws base::Bug without a system, and base::ProtocolError for a difference constraint
  // whose bound ranges too widely (see NormalisationInfo::addConstraint).
  void initialise() override;
  void finish() override;
  // Also reconnects the end of a chain already built.
  void connect(pipeline::Sink<model::GlobalState>* sink) override;
  // Hands the state to the head of the chain and returns its answer. Requires initialise.
  bool put(model::GlobalState* state) override;

  // The information the chain was built from (the given one plus the model's); for tests and
  // for the checker's diagnostics.
  const NormalisationInfo& getWorkingInfo() const { return working; }

private:
  NormalisationInput input;
  NormalisationInfo working{1};
  std::unique_ptr<pipeline::ConnectableCollection> chain;
  pipeline::Sink<model::GlobalState>* head = nullptr;
  BasicNormFilter* basic = nullptr;
};

}  // namespace storage

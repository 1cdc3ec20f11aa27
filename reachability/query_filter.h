// The property test of the reachability search: every state that enters the search is checked
// against the searched expression, held as alternatives (each a list of conditions that must
// all hold), and handed on once for each alternative it satisfies, restricted to the part of
// its zone where that alternative holds. The state's zone is restored between alternatives.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/roles.h"
#include "property/tctl_expression.h"
#include "state/global_state.h"

namespace verifier {

class QueryFilter final : public pipeline::AbstractFilter<model::GlobalState, model::GlobalState> {
public:
  // "old-marlin:EXPRESSION" (a TCTLExpression, or null for one that no state satisfies)
  // replaces the alternatives by the expression's decomposition; other keys are ignored.
  void setProperty(const char* key, void* value) override;

  // Takes ownership of the state and releases it before returning. For every alternative in
  // order the conditions are evaluated in order until one fails (clock conditions restrict the
  // zone); when all hold, the restricted state is put into the next element, which must not
  // keep it. A condition that cannot be evaluated fails ("Cannot evaluate property: " under
  // diagnostics). Always true.
  bool put(model::GlobalState* state) override;

private:
  bool satisfies(model::GlobalState& state, const Alternative& alternative) const;

  std::vector<Alternative> alternatives;
  std::vector<int32_t> savedZone;  // grows to the largest zone seen, then stays
};

}  // namespace verifier

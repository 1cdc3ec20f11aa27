// The delay filter of a liveness search whose property is not one zone per discrete state: the
// property is a list of alternatives (each a list of conditions that must all hold), and time
// may pass from one alternative into another only across points where both meet. A successor
// leaves the filter as several pieces, one per chain of alternatives that time can walk
// through from it, each piece inside its last alternative; together they cover the points that
// letting time pass reaches while the property holds, as far as one chain reaches.
#pragma once

#include <cstdint>
#include <vector>

#include "dbm/dbm.h"
#include "model/transition.h"
#include "pipeline/roles.h"
#include "property/tctl_expression.h"

namespace verifier {

class RestrictedDelayFilter final
    : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  // "old-marlin:EXPRESSION" (TCTLExpression): the alternatives of its decomposition replace
  // the previous ones. Other keys are ignored.
  void setProperty(const char* key, void* value) override;

  // Takes ownership of the transition's state and hands on every piece (each owned by the
  // receiver, with the transition's edges), deepest chain first; the receiver's answers are
  // not used. A condition that cannot be evaluated counts as failed ("Cannot evaluate
  // property: " under diagnostics). The walk through the alternatives keeps its own stack, so
  // its depth is bounded by the number of alternatives, not by the call stack. Always true.
  bool put(model::Transition* transition) override;

private:
  struct Parts {
    std::vector<const TCTLExpression*> discrete;          // conditions without clocks
    std::vector<const TCTLExpression*> timed;             // every other condition
    std::vector<const TCTLExpression*> clockConstraints;  // the timed ones that are ClockExprs
  };
  struct Frame {
    model::GlobalState* state;  // owned until handed on
    uint32_t alternative;
    uint32_t nextCandidate;
  };

  bool discreteHolds(model::GlobalState& state, uint32_t alternative) const;
  // Applies the timed conditions of the alternative to the state's zone; whether all hold.
  bool clockPartHolds(model::GlobalState& state, uint32_t alternative) const;
  // The part of alternative `to` that time reaches from `from` (inside alternative `at`), or
  // null. A strict lower bound of `to` is taken as weak, so that a boundary point shared with
  // `from` lets time cross.
  model::GlobalState* moveInto(model::GlobalState& from, uint32_t at, uint32_t to);
  // Hands on `start` (inside marked alternative `at`) and every piece reachable from it, the
  // pieces of a chain before the state they were reached from, and unmarks `at`.
  void exploreAlternatives(model::GlobalState* start, uint32_t at, model::ConstEdgeArray edges);
  void handOn(model::GlobalState* state, model::ConstEdgeArray edges);

  std::vector<Alternative> alternatives;
  std::vector<Parts> parts;
  // Per put: alternatives ruled out by the discrete part, or on the chain being walked.
  std::vector<uint8_t> marked;
  std::vector<Frame> frames;
  std::vector<int32_t> zoneCopy;
  std::vector<ClockConstraint> relaxed;
};

}  // namespace verifier

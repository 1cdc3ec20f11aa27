// Recognises the states of a liveness search in which time can pass for ever: no urgency stops
// it and no clock has an upper bound. Such a state ends an infinite run on which the property
// keeps holding (the delay filter has already cut its zone to the property), and is reported as
// the pair (its trace identifier, its trace identifier).
#pragma once

#include "model/transition.h"
#include "pipeline/roles.h"
#include "trace/trace_stop_sink.h"

namespace verifier {

class UnboundednessDetector final
    : public pipeline::AbstractFilter<model::Transition, TraceIdPair> {
public:
  // Reports the state when it is time-unbounded and time may pass in it. The state is neither
  // changed nor owned. Always true.
  bool put(model::Transition* transition) override;
};

}  // namespace verifier

// The element of a parallel search that sends every new state to the worker that owns it. A
// state's owner follows from the hash of its discrete part (locations and integer values), so
// all zones of one discrete state meet in one worker's passed list and no inclusion check
// needs a lock. States this worker owns go straight on to its list; the others are packed
// into the batch of their owner and released, and a full batch goes out at once. Batches
// that arrive are unpacked into this worker's pool and handed to the same next element.
//
// A worker with more waiting states than it can expand soon may also hand some of them to a
// worker that ran out (handOver): that worker expands them, and their successors go to their
// owners as any other. Every batch starts with its kind: states to store (with full matrices or
// compact zones, as the transport asks for the owner) or states to expand.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/state_exchange.h"
#include "model/system.h"
#include "pipeline/roles.h"
#include "state/global_state.h"

namespace verifier {

// The worker among `owners` that owns states with `state`'s discrete part.
uint32_t ownerOf(const model::GlobalState& state, uint32_t owners);

class RoutingFilter final
    : public pipeline::AbstractFilter<model::GlobalState, model::GlobalState> {
public:
  // States this many words long (packed) or longer go out one batch per this many words.
  static constexpr uint32_t BATCH_WORDS = 4096;

  // Sends through `endpoint` (not owned; it must outlive the search). `system` makes the
  // states that arriving batches are unpacked into.
  RoutingFilter(exchange::Endpoint& endpoint, model::System& system);

  // Takes ownership of the state. A state owned here goes to the next element, whose answer
  // is returned; any other is packed for its owner and released, and counts as accepted (its
  // owner decides whether it is new).
  bool put(model::GlobalState* state) override;
  // Where states handed over for expansion go: the head of this worker's successor chain.
  void setExpansion(pipeline::Sink<model::GlobalState>* head) { expansion = head; }
  // Sends every batch that holds a state.
  void flush();
  // Unpacks the batches waiting for this worker: states to store go to the next element,
  // states to expand to the expansion head. Whether any batch arrived.
  bool deliver();
  // Packs the states (taken) into one batch of states to expand and sends it to `worker`.
  void handOver(uint32_t worker, const std::vector<model::GlobalState*>& states);

  uint64_t getStatesSent() const { return statesSent; }
  uint64_t getStatesReceived() const { return statesReceived; }
  // States other workers handed over that this one expanded.
  uint64_t getStatesExpanded() const { return statesExpanded; }

private:
  exchange::Endpoint& endpoint;
  model::System& system;
  std::vector<exchange::Batch> outgoing;  // by owner
  exchange::Batch incoming;
  exchange::Batch handed;
  pipeline::Sink<model::GlobalState>* expansion = nullptr;
  std::vector<bool> compactTo;  // by owner: states go with their zones in the compact encoding
  uint64_t statesExpanded = 0;
  uint64_t statesSent = 0;
  uint64_t statesReceived = 0;
};

}  // namespace verifier

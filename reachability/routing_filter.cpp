#include "reachability/routing_filter.h"

#include "base/errors.h"
#include "base/hash.h"

namespace verifier {

uint32_t ownerOf(const model::GlobalState& state, uint32_t owners) {
  // Locations, the integer count and the integers lie side by side in the state's block. The
  // storages place states by another hash, so the states one worker owns still spread over
  // all buckets of its tables.
  const uint32_t words = state.getProcessCount() + 1 + state.getIntegerCount();
  const uint32_t hash = base::quickHashWords(state.getLocationIndices(), words);
  return static_cast<uint32_t>((static_cast<uint64_t>(hash) * owners) >> 32);
}

RoutingFilter::RoutingFilter(exchange::Endpoint& endpoint, model::System& system)
    : endpoint(endpoint), system(system), outgoing(endpoint.owners()) {}

bool RoutingFilter::put(model::GlobalState* state) {
  const uint32_t owner = ownerOf(*state, endpoint.owners());
  if (owner == endpoint.self()) return next->put(state);
  exchange::Batch& batch = outgoing[owner];
  const uint32_t words = state->packedWords();
  if (batch.empty()) batch.reserve(BATCH_WORDS + words);
  const size_t at = batch.size();
  batch.resize(at + words);
  state->pack(batch.data() + at);
  state->release();
  ++statesSent;
  if (batch.size() >= BATCH_WORDS) endpoint.send(owner, batch);
  return true;
}

void RoutingFilter::flush() {
  for (uint32_t owner = 0; owner < outgoing.size(); ++owner) {
    if (!outgoing[owner].empty()) endpoint.send(owner, outgoing[owner]);
  }
}

bool RoutingFilter::deliver() {
  bool any = false;
  while (endpoint.receive(incoming)) {
    any = true;
    size_t at = 0;
    while (at < incoming.size()) {
      model::GlobalState* state = system.createState();
      state->unpack(incoming.data() + at);
      at += state->packedWords();
      if (at > incoming.size()) throw base::Bug("A batch ends inside a state");
      ++statesReceived;
      next->put(state);
    }
  }
  incoming.clear();
  return any;
}

}  // namespace verifier

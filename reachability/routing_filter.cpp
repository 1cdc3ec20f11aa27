/*
 * Spreads the states of a parallel search over the workers by hash and carries them between
 * workers in batches of words. put fills one batch for each other owner, flush sends those still
 * partly filled, and deliver unpacks what has arrived. The first word of a batch tells deliver how
 * to read the rest and whether its states go to the next element or to the expansion head.
 */
#include "reachability/routing_filter.h"

#include "base/errors.h"
#include "base/hash.h"
#include "base/memory_budget.h"

namespace verifier {

namespace {

// The first word of every batch.
constexpr int32_t TO_STORE = 0;
constexpr int32_t TO_EXPAND = 1;
constexpr int32_t TO_STORE_COMPACT = 2;  // zones in the compact encoding

}  // namespace

uint32_t ownerOf(const model::GlobalState& state, uint32_t owners) {
  // Locations, the integer count and the integers lie side by side in the state's block. The
  // storages place states by another hash, so the states one worker owns still spread over
  // all buckets of its tables.
  const uint32_t words = state.getProcessCount() + 1 + state.getIntegerCount();
  const uint32_t hash = base::quickHashWords(state.getLocationIndices(), words);
  // Scales the hash to 0 .. owners - 1 without a division: hash 0xC0000000 with 4 owners gives 3.
  return static_cast<uint32_t>((static_cast<uint64_t>(hash) * owners) >> 32);
}

RoutingFilter::RoutingFilter(exchange::Endpoint& endpoint, model::System& system)
    : endpoint(endpoint), system(system), outgoing(endpoint.owners()),
      compactTo(endpoint.owners()) {
  for (uint32_t owner = 0; owner < endpoint.owners(); ++owner) {
    compactTo[owner] = endpoint.compactStates(owner);
  }
}

bool RoutingFilter::put(model::GlobalState* state) {
  const uint32_t owner = ownerOf(*state, endpoint.owners());
  if (owner == endpoint.self()) return next->put(state);
  exchange::Batch& batch = outgoing[owner];
  const uint32_t words = state->packedWords();
  const bool compact = compactTo[owner];
  // Only an empty batch gets its kind word, so this relies on send leaving the batch empty.
  if (batch.empty()) {
    batch.reserve(BATCH_WORDS + words);
    batch.push_back(compact ? TO_STORE_COMPACT : TO_STORE);
  }
  if (compact) {
    state->packCompact(batch);
  } else {
    const size_t at = batch.size();
    batch.resize(at + words);
    state->pack(batch.data() + at);
  }
  state->release();
  ++statesSent;
  // Tested after a whole state was appended, so no state is split: 4090 words plus a state of 10
  // go out as 4100.
  if (batch.size() >= BATCH_WORDS) endpoint.send(owner, batch);
  return true;
}

void RoutingFilter::flush() {
  for (uint32_t owner = 0; owner < outgoing.size(); ++owner) {
    // A size of 1 is the kind word alone.
    if (outgoing[owner].size() > 1) endpoint.send(owner, outgoing[owner]);
  }
}

bool RoutingFilter::deliver() {
  bool any = false;
  while (endpoint.receive(incoming)) {
    any = true;
    if (incoming.empty()) throw base::Bug("A batch without its kind");
    const bool expand = incoming[0] == TO_EXPAND;
    const bool compact = incoming[0] == TO_STORE_COMPACT;
    size_t at = 1;
    while (at < incoming.size()) {
      model::GlobalState* state = system.createState();
      if (compact) {
        at += state->unpackCompact(incoming.data() + at);
      } else {
        state->unpack(incoming.data() + at);
        at += state->packedWords();
      }
      if (at > incoming.size()) throw base::Bug("A batch ends inside a state");
      if (expand) {
        base::checkMemoryBudget();
        ++statesExpanded;
        // Needs setExpansion first. Successors that come back through put touch only the outgoing
        // batches, so incoming stays intact during this loop.
        expansion->put(state);
      } else {
        ++statesReceived;
        next->put(state);
      }
    }
  }
  incoming.clear();
  return any;
}

void RoutingFilter::handOver(uint32_t worker, const std::vector<model::GlobalState*>& states) {
  // Handed states always travel with full matrices, whatever compactTo says.
  handed.clear();
  handed.push_back(TO_EXPAND);
  for (model::GlobalState* state : states) {
    const size_t at = handed.size();
    handed.resize(at + state->packedWords());
    state->pack(handed.data() + at);
    state->release();
  }
  endpoint.send(worker, handed);
}

}  // namespace verifier

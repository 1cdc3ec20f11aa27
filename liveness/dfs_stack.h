// The states of a liveness search whose exploration is under way, indexed by a hash of their
// discrete part. Each entry knows the transition that entered it and the entry it was reached
// from (its source), so the entries form a tree whose branches are paths of the search. One
// transition can give several states (the restricted delay filter hands on one piece per chain
// of alternatives, extrapolation may split a zone); they are pushed one above the other but are
// siblings, not a path, so cycles are sought along the source links rather than in stack order.
//
// A new state that meets an ancestor with the same discrete part and an overlapping zone may
// close a cycle along which the property holds for ever; when the cycle can be taken again and
// again from some point, the pair (trace identifier of the ancestor, trace identifier of the
// new state) is reported and the new state is kept aside rather than pushed.
//
// The stack owns every state on it and every state kept aside; pop hands a state to the passed
// list and releases it, clear releases without handing over. Entries come and go in stack
// order only, so each hash chain holds its entries newest first and a pop unlinks a chain head.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "dbm/zone_block.h"
#include "model/system.h"
#include "model/transition.h"
#include "pipeline/roles.h"
#include "storage/passed_list.h"
#include "trace/trace_stop_sink.h"

namespace verifier {

class DFSStack final : public pipeline::AbstractFilter<model::Transition, TraceIdPair> {
public:
  DFSStack();
  // Releases every state still held.
  ~DFSStack() override;

  // Keeps "old-marlin:SYSTEM" and "old-marlin:PASSEDLIST" (storage::PassedList, not owned;
  // without one nothing counts as explored and popped states are only released).
  void setProperty(const char* key, void* value) override;

  // Takes ownership of the transition's state, which was reached from the source entry. A
  // state covered by the passed list is released and refused (false). One that closes a cycle
  // with an ancestor is reported to the next element and kept aside until clear; any other is
  // pushed. True in both cases.
  bool put(model::Transition* transition) override;

  // The entry whose transitions the next states come from: an index below depth(), or
  // NO_SOURCE for the start of a search.
  void setSource(uint32_t index) {
    assert((index == NO_SOURCE || index < entries.size()) && "a source on the stack");
    source = index;
  }
  static constexpr uint32_t NO_SOURCE = UINT32_MAX;

  // The state of the top entry, or null when the stack is empty.
  model::GlobalState* topState() const { return entries.empty() ? nullptr : entries.back().state; }
  uint32_t depth() const { return static_cast<uint32_t>(entries.size()); }
  // States pushed since construction.
  uint64_t getPushCount() const { return pushCount; }
  // Popped states that the passed list took as new, since construction.
  uint32_t getPassedCount() const { return passedCount; }
  // Removes the top entry (the stack must not be empty), puts its state into the passed list
  // and releases it.
  void pop();
  // Releases every state on the stack and every state kept aside; the passed list is not fed.
  void clear();

  // Whether the path from the ancestor entry `index` along the source links to the source
  // entry, continued by `state` (which has the discrete part of that ancestor) over `edges`, is
  // a cycle that can be taken for ever from some point of its zones. Reuses its buffers; the
  // number of rounds is bounded by the shrinking of the zones (asserted in debug builds).
  bool closesCycle(uint32_t index, model::GlobalState& state, model::ConstEdgeArray edges);

private:
  static constexpr uint32_t NO_ENTRY = UINT32_MAX;

  struct Entry {
    uint32_t hash;
    uint32_t chain;   // the next older entry of the same bucket, or NO_ENTRY
    uint32_t source;  // the entry it was reached from, below it, or NO_SOURCE
    model::GlobalState* state;
    model::ConstEdgeArray edges;  // the transition that entered the state
  };
  // One step of the cycle in closesCycle: a state, the transition that entered it, and the
  // part of its zone from which the rest of the cycle can still be followed.
  struct Node {
    model::ConstEdgeArray edges;
    model::GlobalState* state;
    ZoneBlock* zone;
  };

  uint32_t bucketOf(uint32_t hash) const { return hash >> (32 - bucketBits); }
  void push(uint32_t hash, model::GlobalState* state, model::ConstEdgeArray edges);
  // Whether entry `ancestor` lies on the source links from the current source down.
  bool isAncestor(uint32_t ancestor) const;
  void growIndex();
  // zone := the valuations of `from` from which `edges` lead into `zone` (taken as the zone
  // after delay in `to`). False when none are left.
  bool predecessorZone(model::GlobalState& to, model::GlobalState& from,
                       model::ConstEdgeArray edges, ZoneBlock& zone);

  base::Ref<model::System> system;
  storage::PassedList* passedList = nullptr;
  std::vector<Entry> entries;  // bottom first
  std::vector<uint32_t> buckets;
  uint32_t bucketBits = 0;
  std::vector<model::GlobalState*> keptAside;
  uint32_t source = NO_SOURCE;
  uint64_t pushCount = 0;
  uint32_t passedCount = 0;

  // Buffers of closesCycle, kept from call to call.
  std::vector<Node> nodes;
  std::vector<uint32_t> nodeWords;
  std::vector<uint32_t> scratchWords;
};

}  // namespace verifier

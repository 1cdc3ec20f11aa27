#include "liveness/dfs_stack.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "dbm/dbm.h"
#include "property/property_keys.h"
#include "state/model_context.h"
#include "state/runtime_error.h"
#include "storage/abstract_state_set.h"
#include "successor/delay_filter.h"

namespace verifier {

namespace {

constexpr uint32_t INITIAL_BUCKET_BITS = 8;

// The largest magnitude of a finite bound in the matrix.
int64_t largestFiniteBound(const int32_t* d, uint32_t dim) {
  int64_t largest = 0;
  for (uint32_t k = 0; k < dim * dim; ++k) {
    if (dbmIsFinite(d[k])) largest = std::max<int64_t>(largest, std::abs(dbmBoundValue(d[k])));
  }
  return largest;
}

}  // namespace

DFSStack::DFSStack() {
  bucketBits = INITIAL_BUCKET_BITS;
  buckets.assign(size_t{1} << bucketBits, NO_ENTRY);
}

DFSStack::~DFSStack() { clear(); }

void DFSStack::setProperty(const char* key, void* value) {
  if (key == KEY_SYSTEM) {
    system = static_cast<model::System*>(value);
  } else if (key == KEY_PASSEDLIST) {
    passedList = static_cast<storage::PassedList*>(value);
  }
}

bool DFSStack::put(model::Transition* transition) {
  model::GlobalState* state = transition->state;
  // One hash serves the passed list's look now, the path index and the passed list's add at
  // the pop.
  const uint32_t hash = storage::AbstractStateSet::discreteHash(*state);
  if (passedList != nullptr && passedList->containsHashed(*state, hash)) {
    state->release();
    return false;
  }
  for (uint32_t k = buckets[bucketOf(hash)]; k != NO_ENTRY; k = entries[k].chain) {
    const Entry& onPath = entries[k];
    if (onPath.hash != hash || !onPath.state->discreteEqual(*state)) continue;
    if (!dbmMayIntersect(onPath.state->getZone(), state->getZone(), state->getDim())) continue;
    if (!isAncestor(k)) continue;
    if (closesCycle(k, *state, transition->edges)) {
      // The state stays referenced by the transitions the search has yet to drop, so it is
      // kept until clear rather than released here.
      keptAside.push_back(state);
      TraceIdPair ids{onPath.state->traceId, state->traceId};
      next->put(&ids);
      return true;
    }
  }
  push(hash, state, transition->edges);
  return true;
}

void DFSStack::push(uint32_t hash, model::GlobalState* state, model::ConstEdgeArray edges) {
  const auto index = static_cast<uint32_t>(entries.size());
  uint32_t& head = buckets[bucketOf(hash)];
  entries.push_back(Entry{hash, head, source, state, edges});
  ++pushCount;
  head = index;
  if (entries.size() > 2 * buckets.size()) growIndex();
}

bool DFSStack::isAncestor(uint32_t ancestor) const {
  uint32_t k = source;
  while (k != NO_SOURCE && k > ancestor) k = entries[k].source;
  return k == ancestor;
}

void DFSStack::growIndex() {
  ++bucketBits;
  buckets.assign(size_t{1} << bucketBits, NO_ENTRY);
  // Oldest first, each at the front of its chain: chains stay newest first.
  for (uint32_t k = 0; k < entries.size(); ++k) {
    uint32_t& head = buckets[bucketOf(entries[k].hash)];
    entries[k].chain = head;
    head = k;
  }
}

void DFSStack::pop() {
  assert(!entries.empty() && "pop of an empty stack");
  const Entry top = entries.back();
  uint32_t& head = buckets[bucketOf(top.hash)];
  assert(head == entries.size() - 1 && "the top entry heads its chain");
  head = top.chain;
  entries.pop_back();
  if (source != NO_SOURCE && source >= entries.size()) source = NO_SOURCE;
  struct Release {
    model::GlobalState* state;
    ~Release() { state->release(); }
  } release{top.state};
  if (passedList != nullptr && passedList->putHashed(top.state, top.hash)) ++passedCount;
}

void DFSStack::clear() {
  for (const Entry& e : entries) e.state->release();
  entries.clear();
  source = NO_SOURCE;
  std::fill(buckets.begin(), buckets.end(), NO_ENTRY);
  for (model::GlobalState* s : keptAside) s->release();
  keptAside.clear();
}

bool DFSStack::predecessorZone(model::GlobalState& to, model::GlobalState& from,
                               model::ConstEdgeArray edges, ZoneBlock& zone) {
  if (mayDelay(to)) dbmPast(zone.getMatrix(), zone.getDim());
  try {
    return from.getSystem()->enablingZone(from, edges, zone);
  } catch (const model::CannotEvaluateExpression& failure) {
    // The transition was taken by the search, so replaying its update cannot fail unless the
    // model reads something the replay lacks; then the cycle is not shown to exist.
    from.getContext().reportEvaluationFailure("State discarded: ", failure,
                                              [edges] { return edges.describe(); });
    return false;
  }
}

bool DFSStack::closesCycle(uint32_t index, model::GlobalState& state, model::ConstEdgeArray edges) {
  assert(index < entries.size() && "an entry on the stack");
  model::GlobalState& repeated = *entries[index].state;
  const uint32_t dim = state.getDim();
  if ((dbmCompare(repeated.getZone(), state.getZone(), dim) & RELATION_SUBSET) != 0) return true;

  // The path repeated -> ... -> source -> state, backwards: node 0 is the new state, then the
  // entries along the source links down to just above `repeated`. Each node keeps the part of
  // its zone from which the path up to the new state can be followed.
  size_t count = 1;
  for (uint32_t k = source; k != index; k = entries[k].source) {
    assert(k != NO_SOURCE && k > index && "the repeated entry is an ancestor");
    ++count;
  }
  const uint32_t words = ZoneBlock::sizeInWords(dim);
  nodes.resize(count);
  nodeWords.resize(count * words);
  scratchWords.resize(words);
  nodes[0] = Node{edges, &state, nullptr};
  for (size_t n = 0; n < count; ++n) {
    nodes[n].zone = ZoneBlock::initialise(nodeWords.data() + n * words, dim, false);
  }
  nodes[0].zone->assign(*state.getZoneBlock());
  if (!nodes[0].zone->intersectWith(*repeated.getZoneBlock())) return false;
  uint32_t onPath = source;
  for (size_t n = 1; n < count; ++n, onPath = entries[onPath].source) {
    const Entry& q = entries[onPath];
    Node& later = nodes[n - 1];
    nodes[n].edges = q.edges;
    nodes[n].state = q.state;
    ZoneBlock& zone = *nodes[n].zone;
    zone.assign(*later.zone);
    if (!predecessorZone(*later.state, *q.state, later.edges, zone)) return false;
    if (!zone.intersectWith(*q.state->getZoneBlock())) return false;
  }

  // Shrink every node to the points from which the whole cycle can be followed, until some
  // node stops shrinking (the cycle can be taken for ever from what is left) or the new state's
  // part becomes empty. Every round that goes on tightens at least one entry of one node by at
  // least one unit, and the entries stay within the range the node zones span now.
  int64_t span = 0;
  for (size_t n = 0; n < count; ++n) {
    span = std::max(span, largestFiniteBound(nodes[n].zone->getMatrix(), dim));
  }
  [[maybe_unused]] const uint64_t roundLimit =
      uint64_t{count} * dim * dim * (8 * static_cast<uint64_t>(span) + 8) + 16;
  [[maybe_unused]] uint64_t rounds = 0;
  ZoneBlock& z = *ZoneBlock::initialise(scratchWords.data(), dim, false);
  Node& first = nodes[0];
  for (;;) {
    assert(++rounds <= roundLimit && "the cycle check shrinks its zones every round");
    const Node& last = nodes[count - 1];
    z.assign(*last.zone);
    if (!predecessorZone(*last.state, *first.state, last.edges, z)) return false;
    if ((first.zone->compare(z) & RELATION_SUBSET) != 0) return true;
    if (!first.zone->intersectWith(z)) return false;
    for (size_t n = 1; n < count; ++n) {
      const Node& later = nodes[n - 1];
      Node& node = nodes[n];
      z.assign(*later.zone);
      if (!predecessorZone(*later.state, *node.state, later.edges, z)) return false;
      if ((node.zone->compare(z) & RELATION_SUBSET) != 0) return true;
      if (!node.zone->intersectWith(z)) return false;
    }
  }
}

}  // namespace verifier

#include "dbm/cdd/constraint_system.h"

#include <cassert>
#include <cstddef>

namespace cdd {

void ConstraintSystem::reset(uint32_t clockCount) {
  n = clockCount;
  potentials.assign(n, Potential{0, 0});
  edges.clear();
  outgoing.assign(size_t{n} * (n > 0 ? n - 1 : 0), 0);
  outgoingCount.assign(n, 0);
  queueNext.assign(n + 1, n);
  queuePrev.assign(n + 1, n);
  queued.assign(n, false);
  threadNext.assign(n + 1, n);
  threadPrev.assign(n + 1, n);
  depth.assign(n + 1, 0);
  parent.assign(n + 1, n);
  inTree.assign(n + 1, true);
  flattenTree();
}

ConstraintSystem::Potential ConstraintSystem::through(const Potential& from, int32_t bound) const {
  return Potential{from.value + (bound >> 1), from.strict + ((bound & 1) != 0 ? 0 : 1)};
}

bool ConstraintSystem::improves(const Potential& from, int32_t bound, const Potential& to) const {
  const Potential candidate = through(from, bound);
  return candidate.value < to.value ||
         (candidate.value == to.value && candidate.strict > to.strict);
}

void ConstraintSystem::enqueue(uint32_t clock) {
  assert(!queued[clock]);
  const uint32_t last = queuePrev[n];
  queueNext[last] = clock;
  queuePrev[clock] = last;
  queueNext[clock] = n;
  queuePrev[n] = clock;
  queued[clock] = true;
}

void ConstraintSystem::unqueue(uint32_t clock) {
  if (!queued[clock]) return;
  queueNext[queuePrev[clock]] = queueNext[clock];
  queuePrev[queueNext[clock]] = queuePrev[clock];
  queued[clock] = false;
}

void ConstraintSystem::push(uint32_t u, uint32_t v, int32_t bound) {
  assert(u < n && v < n && u != v && "edge between two distinct known clocks");
  assert(outgoingCount[u] < n - 1 && "each directed pair is pushed at most once at a time");
  outgoing[size_t{u} * (n - 1) + outgoingCount[u]++] = static_cast<uint32_t>(edges.size());
  edges.push_back(Edge{u, v, bound});
  if (!queued[u] && improves(potentials[u], bound, potentials[v])) enqueue(u);
}

void ConstraintSystem::pop() {
  assert(!edges.empty());
  const Edge e = edges.back();
  edges.pop_back();
  assert(outgoing[size_t{e.from} * (n - 1) + outgoingCount[e.from] - 1] == edges.size());
  --outgoingCount[e.from];
  // A tree edge that no longer exists could make the tree report a cycle that is gone. The
  // potentials still satisfy every remaining edge (or the queue holds what does not), so hanging
  // every clock directly under the root keeps the tree truthful.
  if (parent[e.to] == e.from) flattenTree();
}

void ConstraintSystem::flattenTree() {
  uint32_t previous = n;
  for (uint32_t v = 0; v < n; ++v) {
    threadNext[previous] = v;
    threadPrev[v] = previous;
    depth[v] = 1;
    parent[v] = n;
    inTree[v] = true;
    previous = v;
  }
  threadNext[previous] = n;
  threadPrev[n] = previous;
  depth[n] = 0;
}

bool ConstraintSystem::relabel(uint32_t u, uint32_t v, int32_t bound) {
  if (inTree[v]) {
    // Cut v's subtree: its members hold labels derived from v's old label and are relabelled
    // again once v has spread its new one. Finding u among them closes a negative cycle.
    const uint32_t vDepth = depth[v];
    uint32_t x = threadNext[v];
    while (depth[x] > vDepth) {  // the root has depth 0 and ends the walk
      if (x == u) return false;
      unqueue(x);
      inTree[x] = false;
      x = threadNext[x];
    }
    const uint32_t before = threadPrev[v];
    threadNext[before] = x;
    threadPrev[x] = before;
  }
  const uint32_t after = threadNext[u];
  threadNext[u] = v;
  threadPrev[v] = u;
  threadNext[v] = after;
  threadPrev[after] = v;
  depth[v] = depth[u] + 1;
  parent[v] = u;
  inTree[v] = true;
  potentials[v] = through(potentials[u], bound);
  if (!queued[v]) enqueue(v);
  return true;
}

void ConstraintSystem::requeueAfterCycle() {
  // The search stopped half-way: forget the tree and queue every clock that can still relabel,
  // so that the next check (after the caller's pop) starts from a sound state.
  flattenTree();
  while (queueNext[n] != n) unqueue(queueNext[n]);
  for (uint32_t u = 0; u < n; ++u) {
    const uint32_t* row = outgoing.data() + size_t{u} * (n - 1);
    for (uint32_t k = 0; k < outgoingCount[u]; ++k) {
      const Edge& e = edges[row[k]];
      if (improves(potentials[u], e.bound, potentials[e.to])) {
        enqueue(u);
        break;
      }
    }
  }
}

bool ConstraintSystem::check() {
  while (queueNext[n] != n) {
    const uint32_t u = queueNext[n];
    unqueue(u);
    const uint32_t* row = outgoing.data() + size_t{u} * (n - 1);
    for (uint32_t k = 0; k < outgoingCount[u]; ++k) {
      const Edge e = edges[row[k]];
      if (!improves(potentials[u], e.bound, potentials[e.to])) continue;
      if (!relabel(u, e.to, e.bound)) {
        requeueAfterCycle();
        return false;
      }
    }
  }
  return true;
}

}  // namespace cdd

/*
 * Decides whether a stack of difference constraints is satisfiable by keeping one potential per
 * clock. After reset(), push() only records an edge, check() fits the pending ones in push order,
 * and pop() removes the newest. Each edge below `satisfied` obeys potentials[from] + weight >=
 * potentials[to].
 */
#include "dbm/cdd/constraint_system.h"

#include <cassert>

namespace cdd {

namespace {

constexpr int STRICT_SHIFT = 20;

// An odd bound is non-strict. A strict one weighs one less, so a zero-sum cycle turns negative
// once an edge is strict: 7 gives 3 * 2^20, 6 gives 3 * 2^20 - 1.
int64_t weightOf(int32_t bound) {
  return (int64_t{bound >> 1} << STRICT_SHIFT) - ((bound & 1) != 0 ? 0 : 1);
}

}  // namespace

void ConstraintSystem::reset(uint32_t clockCount) {
  n = clockCount;
  potentials.assign(n, 0);
  edges.clear();
  satisfied = 0;
  outgoing.resize(size_t{n} * (n > 0 ? n - 1 : 0));
  outgoingCount.assign(n, 0);
  lowering.assign(n, 0);
  final.assign(n, false);
  lowered.clear();
}

void ConstraintSystem::push(uint32_t u, uint32_t v, int32_t bound) {
  assert(u < n && v < n && u != v && "edge between two distinct known clocks");
  assert(outgoingCount[u] < n - 1 && "each directed pair is pushed at most once at a time");
  outgoing[size_t{u} * (n - 1) + outgoingCount[u]++] = static_cast<uint32_t>(edges.size());
  edges.push_back(Edge{u, v, weightOf(bound)});
}

void ConstraintSystem::pop() {
  assert(!edges.empty());
  const Edge& e = edges.back();
  assert(outgoing[size_t{e.from} * (n - 1) + outgoingCount[e.from] - 1] == edges.size() - 1);
  --outgoingCount[e.from];
  edges.pop_back();
  // Removing an edge cannot break the potentials, so they are kept and only the count shrinks.
  if (satisfied > edges.size()) satisfied = static_cast<uint32_t>(edges.size());
}

bool ConstraintSystem::check() {
  for (; satisfied < edges.size(); ++satisfied) {
    if (!fit(satisfied)) return false;
  }
  return true;
}

bool ConstraintSystem::fit(uint32_t index) {
  const Edge& added = edges[index];
  const int64_t first = potentials[added.from] + added.weight - potentials[added.to];
  if (first >= 0) return true;
  lowering[added.to] = first;
  lowered.push_back(added.to);
  bool cycle = false;
  for (;;) {
    // The clock with the largest pending lowering is final: reduced costs are non-negative.
    uint32_t x = n;
    for (uint32_t c : lowered) {
      if (!final[c] && (x == n || lowering[c] < lowering[x])) x = c;
    }
    if (x == n) break;
    final[x] = true;
    const int64_t base = potentials[x] + lowering[x];
    const uint32_t* row = outgoing.data() + size_t{x} * (n - 1);
    // Row indices ascend, so the scan ends at the first edge not yet fitted.
    for (uint32_t k = 0; k < outgoingCount[x] && row[k] < index; ++k) {
      const Edge& e = edges[row[k]];
      const int64_t candidate = base + e.weight - potentials[e.to];
      if (candidate >= lowering[e.to] || final[e.to]) continue;
      if (e.to == added.from) {  // the new edge's source would drop: a negative cycle
        cycle = true;
        break;
      }
      if (lowering[e.to] == 0) lowered.push_back(e.to);
      lowering[e.to] = candidate;
    }
    if (cycle) break;
  }
  // On a cycle the potentials stay untouched and still fit the earlier edges. The scratch is
  // zeroed either way, since a zero lowering means "not listed yet" above.
  for (uint32_t c : lowered) {
    if (!cycle) potentials[c] += lowering[c];
    lowering[c] = 0;
    final[c] = false;
  }
  lowered.clear();
  return !cycle;
}

}  // namespace cdd

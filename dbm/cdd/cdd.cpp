#include "dbm/cdd/cdd.h"

#include <cassert>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/bit_set.h"
#include "base/memory_budget.h"
#include "dbm/cdd/constraint_system.h"
#include "dbm/cdd/node_store.h"
#include "dbm/cdd/operation_cache.h"
#include "dbm/dbm.h"
#include "dbm/minimal_graph.h"

namespace {

using cdd::NodeStore;

constexpr uint32_t INF = static_cast<uint32_t>(DBM_INFINITY);

// One clock pair (first > second). Type 0 tests the difference x_first - x_second; type 1 would
// be a Boolean level, which this system never creates.
struct Level {
  int32_t type;
  uint32_t first;
  uint32_t second;
  uint32_t pairIndex;  // first * (first - 1) / 2 + second
};

}  // namespace

struct CDDPackage::State {
  State(uint32_t widthHint, uint32_t cacheSize, uint32_t stackSize)
      : store(widthHint), cache(cacheSize) {
    store.setCache(&cache);
    stack.reserve(2 * size_t{stackSize});
    charge(uint64_t{cacheSize} * 4 * sizeof(uint32_t) + stack.capacity() * sizeof(uint32_t));
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { base::releaseMemory(charged); }

  // Counts the package's own tables (the cache, the stack's first reserve, the levels) against
  // the memory budget; the node store charges its blocks itself.
  void charge(uint64_t bytes) {
    base::chargeMemory(bytes);
    charged += bytes;
  }
  uint64_t levelBytes() const {
    return levels.capacity() * sizeof(Level) + levelOfPair.capacity() * sizeof(uint32_t);
  }

  NodeStore store;
  cdd::OperationCache cache;
  // Interval lists being assembled, as (child, bound) word pairs; grows as deep recursions need.
  std::vector<uint32_t> stack;
  std::vector<Level> levels;
  std::vector<uint32_t> levelOfPair;
  uint32_t clockCount = 0;
  cdd::ConstraintSystem constraints;
  std::vector<uint32_t> bitMatrix;  // scratch of cddFromDbm
  std::vector<uint32_t> clockSet;   // scratch of cddExtractDbm
  uint64_t charged = 0;
};

namespace {

using Package = CDDPackage::State;

int32_t report(int32_t code) {
  std::fprintf(stderr, "CDD Error: %d\n", code);
  return code;
}

Package& current(const CDDPackage& package) {
  assert(package.state != nullptr && "the diagram package is not set up");
  return *package.state;
}

// The interval list of an operand at the level of a node: the node's own list when it lies at
// that level, else the single interval (-inf, +inf) leading to the operand itself. Children are
// read through the operand's complement bit.
struct IntervalView {
  const uint32_t* pairs;
  uint32_t complement;
  uint32_t single[2];

  IntervalView(const NodeStore& store, cddRef ref, uint32_t level) {
    if (!NodeStore::isTerminal(ref) && store.levelOf(ref) == level) {
      pairs = store.node(ref) + cdd::NODE_HEADER_WORDS;
      complement = ref & 1;
    } else {
      single[0] = ref;
      single[1] = INF;
      pairs = single;
      complement = 0;
    }
  }
  IntervalView(const IntervalView&) = delete;
  cddRef child(uint32_t t) const { return pairs[2 * t] ^ complement; }
  RawBound bound(uint32_t t) const { return static_cast<RawBound>(pairs[2 * t + 1]); }
};

// Builds the node of `level` from the pairs on the work stack from `base` to its top, in
// canonical form: a single interval is its child, and a complemented first child is moved onto
// the reference. The pairs stay on the stack (their complement bits possibly flipped).
cddRef buildNode(Package& p, uint32_t level, size_t base) {
  const uint32_t width = static_cast<uint32_t>((p.stack.size() - base) / 2);
  uint32_t* pairs = p.stack.data() + base;
  if (width == 1) return pairs[0];
  const uint32_t complement = pairs[0] & 1;
  if (complement != 0) {
    for (uint32_t t = 0; t < width; ++t) pairs[2 * t] ^= 1;
  }
  return p.store.findOrMake(level, pairs, width) ^ complement;
}

// Hands out `result` uncounted after the temporary references on the stack pairs from `base`
// (one per pair) are released, and pops those pairs. Taking the result first keeps it alive when
// it is one of them.
cddRef finishNode(Package& p, size_t base, cddRef result) {
  p.store.increment(result);
  for (size_t k = base; k < p.stack.size(); k += 2) p.store.decrement(p.stack[k]);
  p.stack.resize(base);
  p.store.releaseKeep(result);
  return result;
}

uint32_t levelOf(const NodeStore& store, cddRef r) {
  return NodeStore::isTerminal(r) ? cdd::TERMINAL_LEVEL : store.levelOf(r);
}

cddRef andRec(Package& p, cddRef a, cddRef b) {
  if (a == b || b == cddTrue || a == cddFalse) return a;
  if (b == cddFalse) return b;
  if (a == cddNot(b)) return cddFalse;
  if (a == cddTrue) return b;
  if (a > b) std::swap(a, b);
  cddRef result;
  if (p.cache.lookup(a, b, cdd::OP_AND, result)) {
    p.store.revive(result);
    return result;
  }
  const uint32_t levelA = levelOf(p.store, a);
  const uint32_t levelB = levelOf(p.store, b);
  const uint32_t level = levelA < levelB ? levelA : levelB;
  const IntervalView va(p.store, a, level);
  const IntervalView vb(p.store, b, level);

  // Walk both lists by their upper bounds; every elementary interval combines the two current
  // children, and a change of the combined child closes the previous one. Each child kept on
  // the stack holds a temporary reference, since the recursion may collect garbage.
  const size_t base = p.stack.size();
  uint32_t ia = 0;
  uint32_t ib = 0;
  cddRef previous = andRec(p, va.child(0), vb.child(0));
  p.store.increment(previous);
  for (;;) {
    const RawBound boundA = va.bound(ia);
    const RawBound boundB = vb.bound(ib);
    const RawBound m = boundA < boundB ? boundA : boundB;
    if (m == DBM_INFINITY) break;
    if (boundA == m) ++ia;
    if (boundB == m) ++ib;
    const cddRef combined = andRec(p, va.child(ia), vb.child(ib));
    if (combined != previous) {
      p.stack.push_back(previous);
      p.stack.push_back(static_cast<uint32_t>(m));
      p.store.increment(combined);
      previous = combined;
    }
  }
  p.stack.push_back(previous);
  p.stack.push_back(INF);
  result = finishNode(p, base, buildNode(p, level, base));
  p.cache.store(a, b, cdd::OP_AND, result);
  return result;
}

cddRef fromDbm(Package& p, const int32_t* d, uint32_t dim) {
  if (dim <= 1) return cddTrue;
  assert(dim <= p.clockCount && "every clock of the zone has its levels");
  p.bitMatrix.assign(dbmBitMatrixWords(dim), 0);
  minimalConstraints(d, dim, p.bitMatrix.data());
  const auto inGraph = [&p, dim](uint32_t i, uint32_t j) {
    return base::testBit(p.bitMatrix.data(), i * dim + j);
  };
  // Bottom-up, from the deepest level: each constraint pair becomes a node above the diagram of
  // the constraints below it. Every node built here has two or three intervals.
  cddRef r = cddTrue;
  for (uint32_t level = static_cast<uint32_t>(p.levels.size()); level-- > 0;) {
    const Level& l = p.levels[level];
    if (l.type != 0 || l.first >= dim) continue;
    const uint32_t i = l.first;
    const uint32_t j = l.second;
    const bool lower = inGraph(j, i);
    const bool upper = inGraph(i, j);
    if (!lower && !upper) continue;
    const size_t base = p.stack.size();
    if (lower) {
      p.stack.push_back(cddFalse);
      p.stack.push_back(static_cast<uint32_t>(cddNegateBound(d[j * dim + i])));
    }
    p.stack.push_back(r);
    if (upper) {
      p.stack.push_back(static_cast<uint32_t>(d[i * dim + j]));
      p.stack.push_back(cddFalse);
    }
    p.stack.push_back(INF);
    r = buildNode(p, level, base);
    p.stack.resize(base);
  }
  return r;
}

cddRef reduceRec(Package& p, cddRef a) {
  if (NodeStore::isTerminal(a)) return a;
  const uint32_t* n = p.store.node(a);
  const uint32_t complement = a & 1;
  const uint32_t width = p.store.widthOf(a);
  const uint32_t level = n[1] & cdd::TERMINAL_LEVEL;
  const uint32_t i = p.levels[level].first;
  const uint32_t j = p.levels[level].second;
  const auto child = [n, complement](uint32_t t) {
    return n[cdd::NODE_HEADER_WORDS + 2 * t] ^ complement;
  };
  const auto bound = [n](uint32_t t) {
    return static_cast<RawBound>(n[cdd::NODE_HEADER_WORDS + 2 * t + 1]);
  };
  cdd::ConstraintSystem& cs = p.constraints;
  bool changed = false;

  // Leading intervals that no valuation under the path reaches.
  uint32_t t = 0;
  cs.push(i, j, bound(0));
  while (!cs.check()) {
    cs.pop();
    changed = true;
    if (++t == width - 1) return reduceRec(p, child(t));  // only the last interval is left
    cs.push(i, j, bound(t));
  }
  const cddRef first = reduceRec(p, child(t));
  cs.pop();
  p.store.increment(first);
  if (first != child(t)) changed = true;

  // Following intervals, while their lower half-line is still reachable.
  const size_t base = p.stack.size();
  cddRef previous = first;
  for (uint32_t u = t + 1; u < width; ++u) {
    const RawBound cut = bound(u - 1);
    cs.push(j, i, cddNegateBound(cut));
    if (!cs.check()) {
      cs.pop();
      changed = true;
      break;  // the last kept child extends to +inf
    }
    const bool bounded = bound(u) != DBM_INFINITY;
    if (bounded) cs.push(i, j, bound(u));
    const cddRef h = reduceRec(p, child(u));
    if (bounded) cs.pop();
    cs.pop();
    // Any kept child that changed changes the node, whether or not it merges with its neighbour.
    if (h != child(u)) changed = true;
    if (h != previous) {
      p.stack.push_back(previous);
      p.stack.push_back(static_cast<uint32_t>(cut));
      p.store.increment(h);
      previous = h;
    }
  }
  p.stack.push_back(previous);
  p.stack.push_back(INF);
  if (!changed) return finishNode(p, base, a);
  return finishNode(p, base, buildNode(p, level, base));
}

}  // namespace

CDDPackage::CDDPackage() = default;

CDDPackage::~CDDPackage() = default;

int32_t cddInit(CDDPackage& package, uint32_t widthHint, uint32_t cacheSize, uint32_t stackSize) {
  if (package.state != nullptr) return report(CDD_ERROR_ALREADY_SET_UP);
  try {
    package.state = std::make_unique<Package>(widthHint, cacheSize, stackSize);
  } catch (const std::bad_alloc&) {
    package.state.reset();
    return report(CDD_ERROR_MEMORY);
  }
  ++package.generation;
  return 0;
}

void cddDone(CDDPackage& package) { package.state.reset(); }

bool cddIsSetUp(const CDDPackage& package) { return package.state != nullptr; }

uint32_t cddAddClocks(CDDPackage& package, uint32_t count) {
  Package& p = current(package);
  const uint64_t before = p.levelBytes();
  for (uint32_t c = 0; c < count; ++c) {
    const uint32_t i = p.clockCount + c;
    for (uint32_t j = 0; j < i; ++j) {
      const uint32_t level = static_cast<uint32_t>(p.levels.size());
      assert(level < cdd::TERMINAL_LEVEL && "levels fit below the terminal's level");
      const uint32_t pairIndex = i * (i - 1) / 2 + j;
      p.levels.push_back(Level{0, i, j, pairIndex});
      if (pairIndex >= p.levelOfPair.size()) p.levelOfPair.resize(size_t{pairIndex} + 1);
      p.levelOfPair[pairIndex] = level;
    }
  }
  p.clockCount += count;
  p.charge(p.levelBytes() - before);
  return p.clockCount;
}

uint32_t cddGetClockCount(const CDDPackage& package) { return current(package).clockCount; }

cddRef cddFromDbm(CDDPackage& package, const int32_t* d, uint32_t dim) {
  return fromDbm(current(package), d, dim);
}

cddRef cddAnd(CDDPackage& package, cddRef a, cddRef b) {
  Package& p = current(package);
  p.store.increment(a);  // operands handed in uncounted survive the collections below
  p.store.increment(b);
  const cddRef result = andRec(p, a, b);
  p.store.increment(result);
  p.store.decrement(a);
  p.store.decrement(b);
  p.store.releaseKeep(result);
  return result;
}

cddRef cddReduce(CDDPackage& package, cddRef a) {
  Package& p = current(package);
  p.store.increment(a);
  p.constraints.reset(p.clockCount);
  const cddRef result = reduceRec(p, a);
  p.store.increment(result);
  p.store.decrement(a);
  p.store.releaseKeep(result);
  return result;
}

cddRef cddExtractDbm(CDDPackage& package, cddRef a, int32_t* d, uint32_t dim) {
  Package& p = current(package);
  assert(a != cddFalse && "extracting from the empty diagram");
  dbmMakeUnconstrained(d, dim);
  p.clockSet.assign(dbmClockSetWords(dim), 0);
  bool nonEmpty = true;
  for (cddRef r = a; !NodeStore::isTerminal(r);) {
    const uint32_t* n = p.store.node(r) + cdd::NODE_HEADER_WORDS;
    const uint32_t complement = r & 1;
    const Level& l = p.levels[p.store.levelOf(r)];
    assert(l.first < dim && "the diagram mentions a clock outside the matrix");
    RawBound upper;
    if ((n[0] ^ complement) == cddFalse) {  // the first interval is excluded: take the second
      nonEmpty = dbmTightenUnclosed(d, dim, l.second, l.first,
                                    cddNegateBound(static_cast<RawBound>(n[1])), p.clockSet.data());
      upper = static_cast<RawBound>(n[3]);
      r = n[2] ^ complement;
    } else {
      upper = static_cast<RawBound>(n[1]);
      r = n[0] ^ complement;
    }
    if (nonEmpty && upper != DBM_INFINITY) {
      nonEmpty = dbmTightenUnclosed(d, dim, l.first, l.second, upper, p.clockSet.data());
    }
    if (!nonEmpty) break;
  }
  if (nonEmpty) nonEmpty = dbmCanonicaliseMarked(d, dim, p.clockSet.data());
  if (!nonEmpty) {
    d[0] = -1;
    return a;
  }
  p.store.increment(a);
  const cddRef zone = fromDbm(p, d, dim);
  p.store.increment(zone);
  const cddRef result = andRec(p, a, cddNot(zone));
  p.store.increment(result);
  p.store.decrement(zone);
  p.store.decrement(a);
  p.store.releaseKeep(result);
  return result;
}

cddRef cddFromIntervals(CDDPackage& package, uint32_t level, const cddRef* children,
                        const RawBound* bounds, uint32_t width) {
  Package& p = current(package);
  assert(width >= 1 && bounds[width - 1] == DBM_INFINITY);
  const size_t base = p.stack.size();
  for (uint32_t t = 0; t < width; ++t) {
    assert(levelOf(p.store, children[t]) > level && "children lie below their node");
    assert((t == 0 || bounds[t - 1] < bounds[t]) && "bounds strictly increase");
    if (t + 1 < width && children[t + 1] == children[t]) continue;  // merged with the next
    p.stack.push_back(children[t]);
    p.stack.push_back(static_cast<uint32_t>(bounds[t]));
  }
  const cddRef r = buildNode(p, level, base);
  p.stack.resize(base);
  return r;
}

uint32_t cddGetRefCount(const CDDPackage& package, cddRef a) {
  return current(package).store.countOf(a);
}

uint32_t cddGetLevel(const CDDPackage& package, cddRef a) {
  return levelOf(current(package).store, a);
}

void cddGetLevelClocks(const CDDPackage& package, uint32_t level, uint32_t& first,
                       uint32_t& second) {
  const Level& l = current(package).levels.at(level);
  first = l.first;
  second = l.second;
}

uint32_t cddGetWidth(const CDDPackage& package, cddRef a) {
  return NodeStore::isTerminal(a) ? 0 : current(package).store.widthOf(a);
}

cddRef cddGetChild(const CDDPackage& package, cddRef a, uint32_t t) {
  assert(t < cddGetWidth(package, a));
  return current(package).store.node(a)[cdd::NODE_HEADER_WORDS + 2 * t] ^ (a & 1);
}

RawBound cddGetBound(const CDDPackage& package, cddRef a, uint32_t t) {
  assert(t < cddGetWidth(package, a));
  return static_cast<RawBound>(current(package).store.node(a)[cdd::NODE_HEADER_WORDS + 2 * t + 1]);
}

bool cddGetPoolStatistics(const CDDPackage& package, uint32_t width, CDDPoolStatistics& out) {
  cdd::PoolStatistics s;
  if (!current(package).store.getPoolStatistics(width, s)) return false;
  out = CDDPoolStatistics{
      s.total, s.free, s.live, s.dead, s.blocks, s.collections, s.collectionSeconds};
  return true;
}

uint64_t cddGetLiveNodes(const CDDPackage& package) {
  return current(package).store.getLiveNodes();
}

void CDDHandle::take(cddRef incoming) {
  assert(package != nullptr && "a handle that takes a reference names its package");
  ref = incoming;
  if (package->state == nullptr) {
    generation = 0;
    return;
  }
  package->state->store.increment(incoming);
  generation = package->generation;
}

void CDDHandle::takeCopy(const CDDHandle& other) {
  if (package != nullptr && package->state != nullptr && other.generation == package->generation) {
    take(other.ref);
  } else {
    ref = other.ref;
    generation = other.generation;
  }
}

void CDDHandle::dropRef(cddRef old, uint32_t oldGeneration) {
  if (package == nullptr || package->state == nullptr || oldGeneration != package->generation) {
    return;
  }
  if (package->state->store.decrement(old) != 0) report(CDD_ERROR_COUNT_ZERO);
}

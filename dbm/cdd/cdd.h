#pragma once
// Clock difference diagrams: unions of zones as shared decision diagrams whose inner nodes test
// one difference x_i - x_j against sorted interval bounds, one child per interval, with
// complemented edges. Diagrams live in a package (node store, operation cache, work stack, clock
// levels), set up by cddInit and torn down by cddDone; every operation names its package, and a
// reference is meaningful only in the package that made it. A package belongs to one search (or
// one worker of a search) at a time. Between calls every diagram is in canonical form, and a
// diagram stays valid while a counted reference (CDDHandle) holds it.
//
// Results come back uncounted but live: take a reference (CDDHandle) to keep one. An operation
// protects its operands while it runs and releases the uncounted ones when it ends; such an
// operand stays usable as the operand of the very next operation (cddAnd(p, acc, cddNot(
// cddFromDbm(p, d, dim))) is fine), but not after a further operation has run in between.

#include <cstdint>
#include <memory>

#include "dbm/raw_bound.h"

// A diagram reference: the 32-bit word offset of its node in the package's arena, with bit 0
// set when the edge is complemented (the set is the complement of the node's set).
using cddRef = uint32_t;

inline constexpr cddRef cddFalse = 0;  // the terminal node
inline constexpr cddRef cddTrue = 1;   // the terminal node, complemented

// The lower end of the first interval of a node: below every raw bound.
inline constexpr RawBound CDD_MINUS_INFINITY = static_cast<RawBound>(0x80000002u);

// Error codes, each also written to standard error as "CDD Error: <code>".
inline constexpr int32_t CDD_ERROR_MEMORY = -1;          // set-up ran out of memory (undone)
inline constexpr int32_t CDD_ERROR_COUNT_ZERO = -4;      // a reference count of 0 was released
inline constexpr int32_t CDD_ERROR_ALREADY_SET_UP = -5;  // cddInit while set up

// The bound of the complementary half-line: 1 - b, with the infinities swapped.
inline constexpr RawBound cddNegateBound(RawBound b) {
  if (b == CDD_MINUS_INFINITY) return DBM_INFINITY;
  if (b == DBM_INFINITY) return CDD_MINUS_INFINITY;
  return 1 - b;
}

// A package of diagrams; created empty (not set up). Whoever creates it owns it, and it must
// outlive every handle taken in it.
class CDDPackage {
public:
  CDDPackage();
  ~CDDPackage();
  CDDPackage(const CDDPackage&) = delete;
  CDDPackage& operator=(const CDDPackage&) = delete;

  struct State;                  // the tables, defined with the operations
  std::unique_ptr<State> state;  // null while not set up
  uint32_t generation = 0;       // bumped by every cddInit
};

// Sets up the package: the terminal node, a cache of cacheSize entries and a work stack of
// stackSize cells. Nodes may be of any width: widthHint only sizes the initial pool table, and
// the work stack grows as needed. Returns 0, or CDD_ERROR_ALREADY_SET_UP (changing nothing) or
// CDD_ERROR_MEMORY (nothing left set up). The package's tables, like its nodes, are charged to
// the memory budget (base/memory_budget.h) until cddDone; the caller checks the budget.
int32_t cddInit(CDDPackage& package, uint32_t widthHint, uint32_t cacheSize, uint32_t stackSize);

// Frees every node, table, cache and the stack; nothing when not set up. Handles that outlive
// the package become inert: releasing them does nothing.
void cddDone(CDDPackage& package);

bool cddIsSetUp(const CDDPackage& package);

// Appends count clocks and the levels of their pairs with the clocks before them: for each new
// clock i in increasing order, the levels (i, 0), (i, 1), ..., (i, i - 1). Returns the new
// number of clocks (the reference clock included). O(n^2) time and memory in the number of
// clocks n, charged to the memory budget.
uint32_t cddAddClocks(CDDPackage& package, uint32_t count);

uint32_t cddGetClockCount(const CDDPackage& package);

// The diagram of the zone of the canonical non-empty matrix d (uncounted): one node per clock
// pair with a constraint in the zone's minimal graph, the lower bounds x >= 0 included, so only
// a zone of dimension <= 1 gives cddTrue. Clocks below dim must have been added. O(dim^3).
cddRef cddFromDbm(CDDPackage& package, const int32_t* d, uint32_t dim);

// The intersection (uncounted). Memoised; a collection may run.
cddRef cddAnd(CDDPackage& package, cddRef a, cddRef b);

// The complement: a bit flip.
inline constexpr cddRef cddNot(cddRef a) { return a ^ 1u; }

// The same set with every interval that no clock valuation reaches removed (uncounted). A
// diagram whose set is empty reduces to cddFalse. Not memoised: the result of a node depends on
// the constraints of the path above it.
cddRef cddReduce(CDDPackage& package, cddRef a);

// Writes one zone of a (a reduced, not cddFalse) into d, canonical, and returns a minus that
// zone (uncounted). The zone is the first path to the true terminal that avoids false children,
// so repeated extraction and reduction lists the zones of a in a fixed order. If a was not
// reduced and the path turns out empty, d is marked empty (d[0] = -1) and a is returned.
cddRef cddExtractDbm(CDDPackage& package, cddRef a, int32_t* d, uint32_t dim);

// The diagram that sends interval t of x_first - x_second at `level` to children[t]: interval 0
// runs from -inf up to bounds[0], interval t from above bounds[t - 1] up to bounds[t]. Bounds
// strictly increase, the last is DBM_INFINITY, and every child lies below the level. Equal
// neighbours are merged (uncounted).
cddRef cddFromIntervals(CDDPackage& package, uint32_t level, const cddRef* children,
                        const RawBound* bounds, uint32_t width);

// ---- Inspection, for tests and statistics -------------------------------------------------

// The reference count of a's node (1023 for the terminal and for saturated nodes).
uint32_t cddGetRefCount(const CDDPackage& package, cddRef a);
// The level of a's node; 0xfffff for the terminal.
uint32_t cddGetLevel(const CDDPackage& package, cddRef a);
// The clocks (first, second) of a level: the node tests x_first - x_second.
void cddGetLevelClocks(const CDDPackage& package, uint32_t level, uint32_t& first,
                       uint32_t& second);
// The number of intervals of an inner node, and its interval t: child (read through a's
// complement bit) and upper bound.
uint32_t cddGetWidth(const CDDPackage& package, cddRef a);
cddRef cddGetChild(const CDDPackage& package, cddRef a, uint32_t t);
RawBound cddGetBound(const CDDPackage& package, cddRef a, uint32_t t);

struct CDDPoolStatistics {
  uint64_t total = 0;  // nodes carved from blocks: free + live + dead
  uint64_t free = 0;
  uint64_t live = 0;
  uint64_t dead = 0;
  uint32_t blocks = 0;
  uint32_t collections = 0;
  double collectionSeconds = 0;
};
// The statistics of the pool of nodes with width intervals; false when it was never needed.
bool cddGetPoolStatistics(const CDDPackage& package, uint32_t width, CDDPoolStatistics& out);
// Live nodes over all pools (uncounted results included).
uint64_t cddGetLiveNodes(const CDDPackage& package);

// ---- Counted references -------------------------------------------------------------------

// Holds one counted reference to a diagram of one package. Assignment takes the new reference
// before it drops the old one, so acc = cddAnd(p, acc, x) is safe when the result is a
// sub-diagram of the old value. A handle remembers the package and its set-up it was taken in:
// once that package is done, releasing or reassigning the handle touches nothing (the package
// object itself must outlive the handle). A handle made without a package holds cddFalse and
// takes the package of the handle copied or moved into it. Releasing a count that is already 0
// writes "CDD Error: -4".
class CDDHandle {
public:
  CDDHandle() = default;
  explicit CDDHandle(CDDPackage& package) : package(&package) {}
  CDDHandle(CDDPackage& package, cddRef ref) : package(&package) { take(ref); }
  CDDHandle(const CDDHandle& other) : package(other.package) { takeCopy(other); }
  CDDHandle(CDDHandle&& other) noexcept
      : package(other.package), ref(other.ref), generation(other.generation) {
    other.ref = cddFalse;
  }
  ~CDDHandle() { drop(); }

  // Requires a package.
  CDDHandle& operator=(cddRef incoming) {
    const cddRef old = ref;
    const uint32_t oldGeneration = generation;
    take(incoming);
    dropRef(old, oldGeneration);
    return *this;
  }
  CDDHandle& operator=(const CDDHandle& other) {
    if (this == &other) return *this;
    drop();
    package = other.package;
    takeCopy(other);
    return *this;
  }
  CDDHandle& operator=(CDDHandle&& other) noexcept {
    if (this != &other) {
      drop();
      package = other.package;
      ref = other.ref;
      generation = other.generation;
      other.ref = cddFalse;
    }
    return *this;
  }

  cddRef get() const { return ref; }
  operator cddRef() const { return ref; }  // NOLINT: implicit, like the plain reference

private:
  void take(cddRef incoming);
  // Counts other's reference when its package is still set up as it was; a copy of an inert
  // handle is inert.
  void takeCopy(const CDDHandle& other);
  void drop() { dropRef(ref, generation); }
  void dropRef(cddRef old, uint32_t oldGeneration);

  CDDPackage* package = nullptr;
  cddRef ref = cddFalse;
  uint32_t generation = 0;  // the set-up of the package the reference was counted in; 0: none
};

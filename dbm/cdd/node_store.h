#pragma once
// Memory of the diagram nodes: an arena of 64 KiB blocks addressed by 32-bit word offsets, one
// pool per node width with a free list and one unique table per level, reference counts with
// death and revival, and collection of dead nodes. Between calls every node of a pool is free,
// live (its children counted, reference count possibly 0 while a caller has not yet taken it)
// or dead (count 0, still findable in its unique table, its children no longer counted).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cdd {

class OperationCache;

// Node words: [0] chain link (next node of its unique-table chain, or next free node);
// [1] header: bits 0-19 level, bits 20-29 reference count, bit 30 dead flag;
// then `width` pairs (child reference, upper bound). A reference is the word offset of its node
// in the arena, with bit 0 set for a complemented edge; nodes start at even offsets. The
// terminal node sits at offset 0, so the false diagram is 0 and the true diagram 1.
constexpr uint32_t NODE_HEADER_WORDS = 2;
constexpr uint32_t TERMINAL_LEVEL = 0xfffff;
constexpr uint32_t COUNT_SATURATED = 1023;  // a count that reached this is never changed again

// Statistics of one pool; total = free + live + dead.
struct PoolStatistics {
  uint64_t total = 0;
  uint64_t free = 0;
  uint64_t live = 0;
  uint64_t dead = 0;
  uint32_t blocks = 0;
  uint32_t collections = 0;
  double collectionSeconds = 0;
};

// Owned by the diagram package; created by cddInit and freed by cddDone. The cache is not owned:
// a collection asks it to forget every entry that mentions a dead node.
class NodeStore {
public:
  explicit NodeStore(uint32_t widthHint);
  ~NodeStore();
  NodeStore(const NodeStore&) = delete;
  NodeStore& operator=(const NodeStore&) = delete;

  void setCache(OperationCache* operationCache) { cache = operationCache; }

  // The node's words; the complement bit of `ref` is ignored. Nodes never move.
  const uint32_t* node(uint32_t ref) const {
    const uint32_t offset = ref & ~1u;
    return units[offset >> UNIT_SHIFT] + (offset & UNIT_MASK);
  }
  static bool isTerminal(uint32_t ref) { return ref <= 1; }
  uint32_t levelOf(uint32_t ref) const { return node(ref)[1] & LEVEL_MASK; }
  uint32_t countOf(uint32_t ref) const { return (node(ref)[1] >> COUNT_SHIFT) & COUNT_MASK; }
  bool isDead(uint32_t ref) const { return (node(ref)[1] & DEAD_FLAG) != 0; }
  // Number of intervals of an inner node, read from the header of the block that holds it.
  uint32_t widthOf(uint32_t ref) const { return units[(ref & ~1u) >> UNIT_SHIFT][1]; }

  // The node of `level` with the given (child, bound) pairs, found in its unique table (revived
  // when dead) or built with count 0 and its children counted. The pairs must be in canonical
  // form (width >= 2, no equal neighbours, first child not complemented) and must not live in
  // memory that the call can move. May collect garbage in the pool of that width; throws
  // std::bad_alloc when the arena is exhausted.
  uint32_t findOrMake(uint32_t level, const uint32_t* pairs, uint32_t width);

  // Takes one reference; a dead node comes back to life first (its children counted again).
  void increment(uint32_t ref);
  // Releases one reference; at 0 the node dies and releases its children in turn. Returns 0, or
  // -4 when the count already was 0 (nothing is changed then).
  int32_t decrement(uint32_t ref);
  // Releases a reference that protected a result about to be handed out uncounted: the count
  // may reach 0 but the node stays live.
  void releaseKeep(uint32_t ref);
  // Makes a dead node live with count 0 (a lookup found it); no-op on a live node.
  void revive(uint32_t ref);

  bool getPoolStatistics(uint32_t width, PoolStatistics& out) const;
  // Total of the live counts of every pool.
  uint64_t getLiveNodes() const;

private:
  static constexpr uint32_t UNIT_SHIFT = 14;  // 16384 words = 64 KiB per arena unit
  static constexpr uint32_t UNIT_WORDS = 1u << UNIT_SHIFT;
  static constexpr uint32_t UNIT_MASK = UNIT_WORDS - 1;
  static constexpr uint64_t UNIT_BYTES = uint64_t{UNIT_WORDS} * sizeof(uint32_t);
  static constexpr uint32_t MAX_UNITS = 1u << (32 - UNIT_SHIFT);  // offsets stay below 2^32
  static constexpr uint32_t LEVEL_MASK = 0xfffff;
  static constexpr uint32_t COUNT_SHIFT = 20;
  static constexpr uint32_t COUNT_MASK = 0x3ff;
  static constexpr uint32_t DEAD_FLAG = 1u << 30;

  struct UniqueTable;
  struct Pool;

  uint32_t* words(uint32_t ref) {
    const uint32_t offset = ref & ~1u;
    return units[offset >> UNIT_SHIFT] + (offset & UNIT_MASK);
  }
  Pool& poolOf(uint32_t width);
  UniqueTable& tableOf(Pool& pool, uint32_t level);
  uint32_t* findSlot(UniqueTable& table, uint32_t hash, const uint32_t* pairs, uint32_t width,
                     uint32_t& found);
  uint32_t allocate(Pool& pool, bool& collected);
  void addBlock(Pool& pool);
  void collect(Pool& pool);
  void grow(UniqueTable& table, uint32_t width);
  // Sets or clears the dead flag and moves the node between the live and dead counts.
  void markLiveness(uint32_t offset, bool live);
  // Counts one more reference unless the count is saturated; true when the node was dead, and
  // the caller then revives it.
  bool takeReference(uint32_t ref);
  // Counts one reference less unless the count is saturated; true when it reached 0, and the
  // caller then kills the node unless it keeps it live on purpose.
  bool dropReference(uint32_t ref);
  // Revival (live) marks the node live and counts its children again, reviving the dead ones in
  // turn; death marks it dead and releases its children, killing those that reach 0.
  void spreadLiveness(uint32_t offset, bool live);
  void reviveNode(uint32_t offset) { spreadLiveness(offset, true); }
  void killNode(uint32_t offset) { spreadLiveness(offset, false); }

  std::vector<uint32_t*> units;  // arena units by number; unit 0 holds only the terminal
  std::vector<std::unique_ptr<uint32_t[]>> blocks;  // the allocations behind the units
  std::vector<std::unique_ptr<Pool>> pools;         // by width, created on demand
  std::vector<uint32_t> work;                       // explicit stack for death and revival
  OperationCache* cache = nullptr;
};

}  // namespace cdd

#include "dbm/cdd/node_store.h"

#include <cassert>
#include <chrono>
#include <new>

#include "base/hash.h"
#include "base/memory_budget.h"
#include "dbm/cdd/operation_cache.h"

namespace cdd {

// One table per pool and level: chains of nodes of equal width and level, each chain sorted by
// node content so that a search stops at the first larger node. The bucket of a node is the top
// bits of the hash of its pairs; doubling splits chain i, in order, into chains 2i and 2i + 1.
struct NodeStore::UniqueTable {
  std::vector<uint32_t> buckets = std::vector<uint32_t>(256, 0);  // chain heads, 0 ends a chain
  uint32_t capacity = 1024;  // the table doubles when it holds more keys than this
  uint32_t shift = 24;       // bucket = hash >> shift
  uint32_t keys = 0;         // nodes in the table, dead ones included
  uint32_t dead = 0;
};

// The nodes of one width: blocks chained through their first word, a free list threaded through
// the nodes' link words, and the unique tables indexed by level.
struct NodeStore::Pool {
  uint32_t width = 0;
  uint32_t nodeWords = 0;
  uint32_t freeList = 0;    // offset of the first free node, 0 when empty
  uint32_t firstBlock = 0;  // unit number of the most recent block, 0 when none
  PoolStatistics stats;
  std::vector<std::unique_ptr<UniqueTable>> tables;
};

namespace {

int compareWords(const uint32_t* a, const uint32_t* b, uint32_t n) {
  for (uint32_t k = 0; k < n; ++k) {
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  }
  return 0;
}

uint32_t hashPairs(const uint32_t* pairs, uint32_t width) {
  return base::hashWords(pairs, 2 * width, width);
}

}  // namespace

NodeStore::NodeStore(uint32_t widthHint) {
  // Unit 0 holds only the terminal node: link 0, its level and a saturated count.
  blocks.emplace_back(new uint32_t[NODE_HEADER_WORDS]);
  blocks.back()[0] = 0;
  blocks.back()[1] = TERMINAL_LEVEL | (COUNT_SATURATED << COUNT_SHIFT);
  units.push_back(blocks.back().get());
  pools.resize(widthHint + 1);
}

// Every unit but the terminal's (unit 0, a few words) is charged to the memory budget while the
// store holds it.
NodeStore::~NodeStore() { base::releaseMemory((units.size() - 1) * UNIT_BYTES); }

NodeStore::Pool& NodeStore::poolOf(uint32_t width) {
  if (width >= pools.size()) pools.resize(size_t{width} + 1);
  std::unique_ptr<Pool>& pool = pools[width];
  if (!pool) {
    const uint64_t nodeWords = NODE_HEADER_WORDS + 2 * uint64_t{width};
    if (nodeWords + NODE_HEADER_WORDS > uint64_t{MAX_UNITS - 1} * UNIT_WORDS) {
      throw std::bad_alloc();
    }
    pool = std::make_unique<Pool>();
    pool->width = width;
    pool->nodeWords = static_cast<uint32_t>(nodeWords);
  }
  return *pool;
}

NodeStore::UniqueTable& NodeStore::tableOf(Pool& pool, uint32_t level) {
  if (level >= pool.tables.size()) pool.tables.resize(size_t{level} + 1);
  std::unique_ptr<UniqueTable>& table = pool.tables[level];
  if (!table) table = std::make_unique<UniqueTable>();
  return *table;
}

uint32_t* NodeStore::findSlot(UniqueTable& table, uint32_t hash, const uint32_t* pairs,
                              uint32_t width, uint32_t& found) {
  uint32_t* link = &table.buckets[hash >> table.shift];
  while (*link != 0) {
    uint32_t* candidate = words(*link);
    const int order = compareWords(candidate + NODE_HEADER_WORDS, pairs, 2 * width);
    if (order == 0) {
      found = *link;
      return link;
    }
    if (order > 0) break;
    link = candidate;  // the link word is the node's first word
  }
  found = 0;
  return link;
}

uint32_t NodeStore::findOrMake(uint32_t level, const uint32_t* pairs, uint32_t width) {
  assert(width >= 2 && "a single interval is never a node");
  assert((pairs[0] & 1) == 0 && "the first child of a node is never complemented");
#ifndef NDEBUG
  for (uint32_t t = 0; t < width; ++t) {
    const uint32_t child = pairs[2 * t];
    assert((isTerminal(child) || levelOf(child) > level) && "children lie below their node");
    if (t == 0) continue;
    assert(child != pairs[2 * t - 2] && "neighbouring intervals differ");
    assert(static_cast<int32_t>(pairs[2 * t - 1]) < static_cast<int32_t>(pairs[2 * t + 1]) &&
           "bounds strictly increase");
  }
  assert(pairs[2 * width - 1] == 0x7ffffffe && "the last interval is unbounded");
#endif
  Pool& pool = poolOf(width);
  UniqueTable& table = tableOf(pool, level);
  const uint32_t hash = hashPairs(pairs, width);
  uint32_t found = 0;
  uint32_t* link = findSlot(table, hash, pairs, width, found);
  if (found != 0) {
    if (isDead(found)) reviveNode(found);
    return found;
  }
  // Count the children before allocating, so that a collection cannot take them.
  for (uint32_t t = 0; t < width; ++t) increment(pairs[2 * t]);
  bool collected = false;
  const uint32_t offset = allocate(pool, collected);
  if (collected) link = findSlot(table, hash, pairs, width, found);
  uint32_t* fresh = words(offset);
  fresh[1] = level;
  for (uint32_t k = 0; k < 2 * width; ++k) fresh[NODE_HEADER_WORDS + k] = pairs[k];
  fresh[0] = *link;
  *link = offset;
  if (++table.keys > table.capacity) grow(table, width);
  return offset;
}

uint32_t NodeStore::allocate(Pool& pool, bool& collected) {
  if (pool.freeList == 0) {
    // Grow while at most a fifth of the pool is dead; otherwise reclaim the dead nodes.
    if (pool.stats.total * 20 >= pool.stats.dead * 100) {
      addBlock(pool);
    } else {
      collect(pool);
      collected = true;
    }
  }
  assert(pool.freeList != 0);
  const uint32_t offset = pool.freeList;
  pool.freeList = words(offset)[0];
  --pool.stats.free;
  ++pool.stats.live;
  return offset;
}

void NodeStore::addBlock(Pool& pool) {
  // A block is one 64 KiB unit, or as many units as one node of a very wide pool needs. Its
  // first two words chain the pool's blocks and name the width of its nodes.
  const uint64_t needed = NODE_HEADER_WORDS + uint64_t{pool.nodeWords};
  const uint32_t unitCount = static_cast<uint32_t>((needed + UNIT_WORDS - 1) / UNIT_WORDS);
  if (units.size() + unitCount > MAX_UNITS) throw std::bad_alloc();
  units.reserve(units.size() + unitCount);
  blocks.reserve(blocks.size() + 1);  // so that recording the block cannot throw and leak it
  blocks.emplace_back(new uint32_t[size_t{unitCount} * UNIT_WORDS]);
  base::chargeMemory(unitCount * UNIT_BYTES);
  uint32_t* memory = blocks.back().get();
  const uint32_t firstUnit = static_cast<uint32_t>(units.size());
  for (uint32_t u = 0; u < unitCount; ++u) units.push_back(memory + size_t{u} * UNIT_WORDS);
  memory[0] = pool.firstBlock;
  memory[1] = pool.width;
  pool.firstBlock = firstUnit;

  const uint32_t count = (unitCount * UNIT_WORDS - NODE_HEADER_WORDS) / pool.nodeWords;
  const uint32_t first = firstUnit * UNIT_WORDS + NODE_HEADER_WORDS;
  for (uint32_t m = count; m-- > 0;) {  // the free list runs in address order
    const uint32_t offset = first + m * pool.nodeWords;
    words(offset)[0] = pool.freeList;
    pool.freeList = offset;
  }
  pool.stats.total += count;
  pool.stats.free += count;
  ++pool.stats.blocks;
}

void NodeStore::collect(Pool& pool) {
  const auto start = std::chrono::steady_clock::now();
  if (cache != nullptr) cache->dropDead(*this);
  for (const std::unique_ptr<UniqueTable>& table : pool.tables) {
    if (!table || table->dead == 0) continue;
    for (uint32_t& head : table->buckets) {
      uint32_t* link = &head;
      while (*link != 0) {
        uint32_t* n = words(*link);
        if ((n[1] & DEAD_FLAG) != 0) {
          const uint32_t offset = *link;
          *link = n[0];
          n[0] = pool.freeList;
          n[1] = 0;
          pool.freeList = offset;
        } else {
          link = n;
        }
      }
    }
    table->keys -= table->dead;
    table->dead = 0;
  }
  pool.stats.free += pool.stats.dead;
  pool.stats.dead = 0;
  ++pool.stats.collections;
  pool.stats.collectionSeconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void NodeStore::grow(UniqueTable& table, uint32_t width) {
  assert(table.shift > 0);
  const uint32_t oldCount = static_cast<uint32_t>(table.buckets.size());
  const uint32_t shift = table.shift - 1;
  std::vector<uint32_t> grown(size_t{oldCount} * 2, 0);
  for (uint32_t i = 0; i < oldCount; ++i) {
    uint32_t* tails[2] = {&grown[2 * size_t{i}], &grown[2 * size_t{i} + 1]};
    uint32_t offset = table.buckets[i];
    while (offset != 0) {
      uint32_t* n = words(offset);
      const uint32_t next = n[0];
      const uint32_t bit = (hashPairs(n + NODE_HEADER_WORDS, width) >> shift) & 1;
      *tails[bit] = offset;
      tails[bit] = n;
      offset = next;
    }
    *tails[0] = 0;
    *tails[1] = 0;
  }
  table.buckets.swap(grown);
  table.capacity *= 2;
  table.shift = shift;
}

void NodeStore::markLiveness(uint32_t offset, bool live) {
  uint32_t* n = words(offset);
  Pool& pool = *pools[widthOf(offset)];
  UniqueTable& table = *pool.tables[n[1] & LEVEL_MASK];
  if (live) {
    n[1] &= ~DEAD_FLAG;
    ++pool.stats.live;
    --pool.stats.dead;
    --table.dead;
  } else {
    n[1] |= DEAD_FLAG;
    --pool.stats.live;
    ++pool.stats.dead;
    ++table.dead;
  }
}

bool NodeStore::takeReference(uint32_t ref) {
  uint32_t* n = words(ref);
  if (((n[1] >> COUNT_SHIFT) & COUNT_MASK) == COUNT_SATURATED) return false;
  n[1] += 1u << COUNT_SHIFT;
  return (n[1] & DEAD_FLAG) != 0;
}

bool NodeStore::dropReference(uint32_t ref) {
  uint32_t* n = words(ref);
  const uint32_t count = (n[1] >> COUNT_SHIFT) & COUNT_MASK;
  if (count == COUNT_SATURATED) return false;
  assert(count > 0 && "a reference is released only after it was taken");
  n[1] -= 1u << COUNT_SHIFT;
  return count == 1;
}

void NodeStore::spreadLiveness(uint32_t offset, bool live) {
  // Iterative: diagrams can be as deep as there are levels.
  const size_t bottom = work.size();
  markLiveness(offset & ~1u, live);
  work.push_back(offset & ~1u);
  while (work.size() > bottom) {
    const uint32_t current = work.back();
    work.pop_back();
    const uint32_t width = widthOf(current);
    for (uint32_t t = 0; t < width; ++t) {
      const uint32_t child = node(current)[NODE_HEADER_WORDS + 2 * t];
      if (!(live ? takeReference(child) : dropReference(child))) continue;
      markLiveness(child & ~1u, live);
      work.push_back(child & ~1u);
    }
  }
}

void NodeStore::increment(uint32_t ref) {
  if (takeReference(ref)) reviveNode(ref);
}

int32_t NodeStore::decrement(uint32_t ref) {
  if (countOf(ref) == 0) return -4;
  if (dropReference(ref)) killNode(ref);
  return 0;
}

void NodeStore::releaseKeep(uint32_t ref) { dropReference(ref); }

void NodeStore::revive(uint32_t ref) {
  if (!isTerminal(ref) && isDead(ref)) reviveNode(ref);
}

bool NodeStore::getPoolStatistics(uint32_t width, PoolStatistics& out) const {
  if (width >= pools.size() || !pools[width]) return false;
  out = pools[width]->stats;
  return true;
}

uint64_t NodeStore::getLiveNodes() const {
  uint64_t live = 0;
  for (const std::unique_ptr<Pool>& pool : pools) {
    if (pool) live += pool->stats.live;
  }
  return live;
}

}  // namespace cdd

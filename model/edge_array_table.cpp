#include "model/edge_array_table.h"

#include <new>

namespace model {

namespace {

const Edge* const EMPTY_ARRAY[1] = {nullptr};

constexpr uint32_t INITIAL_BITS = 12;  // 4096 buckets
constexpr size_t BLOCK_BYTES = size_t{1} << 16;

bool sameEdges(const Edge* const* stored, const Edge* const* edges, uint32_t length) {
  for (uint32_t k = 0; k < length; ++k) {
    if (stored[k] != edges[k]) return false;
  }
  return true;
}

}  // namespace

// A stored list: its chain link, its hash and its length, followed in the same allocation by
// the edges and the terminator.
struct EdgeArrayTable::Node {
  Node* next;
  uint32_t hash;
  uint32_t length;  // edges before the terminator

  const Edge** edges() { return reinterpret_cast<const Edge**>(this + 1); }
};

ConstEdgeArray emptyEdgeArray() { return ConstEdgeArray(EMPTY_ARRAY); }

// Chained hash table with 2^bits buckets, indexed by the top bits of the hash. Nodes are carved
// from large arena blocks: lists are stored once and freed with the table.
EdgeArrayTable::EdgeArrayTable()
    : buckets(size_t{1} << INITIAL_BITS, nullptr), bits(INITIAL_BITS) {}

EdgeArrayTable::~EdgeArrayTable() = default;

ConstEdgeArray EdgeArrayTable::intern(const Edge* const* edges) {
  // Each edge's process, number and copy (the copies of an edge with select variables share
  // its number) folded in order, a multiply and a rotate per edge, and a final avalanche for the
  // top bits that index the table. Fields beyond 20 bits only make collisions likelier.
  uint32_t length = 0;
  uint64_t mixed = 0;
  for (; edges[length] != nullptr; ++length) {
    const Edge& e = *edges[length];
    const uint64_t key = (uint64_t{static_cast<uint32_t>(e.process)} << 40) ^
                         (uint64_t{static_cast<uint32_t>(e.number)} << 20) ^
                         static_cast<uint32_t>(e.copy);
    mixed = (mixed ^ key) * 0x9fb21c651e98df25ull;
    mixed = (mixed << 29) | (mixed >> 35);
  }
  if (length == 0) return emptyEdgeArray();
  mixed ^= mixed >> 32;
  mixed *= 0xd6e8feb86659fd93ull;
  const auto hash = static_cast<uint32_t>(mixed >> 32);

  for (Node* node = buckets[hash >> (32 - bits)]; node != nullptr; node = node->next) {
    if (node->hash == hash && node->length == length && sameEdges(node->edges(), edges, length)) {
      return ConstEdgeArray(node->edges());
    }
  }
  Node* node = allocate(length);
  node->hash = hash;
  node->length = length;
  const Edge** copy = node->edges();
  for (uint32_t k = 0; k < length; ++k) copy[k] = edges[k];
  copy[length] = nullptr;
  Node*& head = buckets[hash >> (32 - bits)];
  node->next = head;
  head = node;
  if (++count > 2 * buckets.size()) grow();
  return ConstEdgeArray(copy);
}

EdgeArrayTable::Node* EdgeArrayTable::allocate(uint32_t length) {
  const size_t bytes = sizeof(Node) + sizeof(const Edge*) * (size_t{length} + 1);
  if (bytes > BLOCK_BYTES) {  // a transition of thousands of processes: a block of its own
    blocks.emplace_back(new char[bytes]);
    return new (blocks.back().get()) Node;
  }
  if (blockEnd - blockNext < static_cast<std::ptrdiff_t>(bytes)) {
    blocks.emplace_back(new char[BLOCK_BYTES]);
    blockNext = blocks.back().get();
    blockEnd = blockNext + BLOCK_BYTES;
  }
  Node* node = new (blockNext) Node;
  blockNext += (bytes + alignof(Node) - 1) / alignof(Node) * alignof(Node);
  return node;
}

// Doubles the buckets: the nodes of bucket i move to 2i or 2i + 1 by the next hash bit.
void EdgeArrayTable::grow() {
  std::vector<Node*> grown(buckets.size() * 2, nullptr);
  ++bits;
  for (Node* chain : buckets) {
    while (chain != nullptr) {
      Node* following = chain->next;
      Node*& head = grown[chain->hash >> (32 - bits)];
      chain->next = head;
      head = chain;
      chain = following;
    }
  }
  buckets.swap(grown);
}

}  // namespace model

// A table of interned edge arrays. Interning a null-terminated list of edges returns the one
// stored copy of that list, so equal transitions share one array and compare by address. Keys
// are hashed from the edges' processes, template-local numbers and select copies, never from
// their addresses, so no order or hash that a client can see depends on where memory lands.
// Stored copies stay as long as the table; it grows by doubling and never shrinks. Each
// compiled system owns one, written by the searches over that system one at a time: the table
// is not safe to share between threads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/edge.h"

namespace model {

// The shared empty array: a single terminator, never stored in a table.
ConstEdgeArray emptyEdgeArray();

class EdgeArrayTable {
public:
  EdgeArrayTable();
  EdgeArrayTable(const EdgeArrayTable&) = delete;
  EdgeArrayTable& operator=(const EdgeArrayTable&) = delete;
  ~EdgeArrayTable();

  // The stored copy of the list edges[0], edges[1], ... up to its null terminator; the shared
  // empty array when the list is empty. The first occurrence of a list costs one copy into the
  // table's arena; later ones a hash and a comparison.
  ConstEdgeArray intern(const Edge* const* edges);

  // Number of lists stored so far.
  uint32_t size() const { return count; }

private:
  struct Node;

  Node* allocate(uint32_t length);
  void grow();

  std::vector<Node*> buckets;
  uint32_t bits;
  uint32_t count = 0;
  std::vector<std::unique_ptr<char[]>> blocks;
  char* blockNext = nullptr;
  char* blockEnd = nullptr;
};

}  // namespace model

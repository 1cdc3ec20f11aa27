// The process-wide table of interned edge arrays. Interning a null-terminated list of edges
// returns the one stored copy of that list, so equal transitions share one array and compare by
// address. Keys are hashed from the edges' processes, template-local numbers and select copies,
// never from their addresses, so no order or hash that a client can see depends on where memory
// lands. Stored copies stay for the life of the process; the table grows by doubling and never
// shrinks.
#pragma once

#include <cstdint>

#include "model/edge.h"

namespace verifier {

// The stored copy of the list edges[0], edges[1], ... up to its null terminator; the shared
// empty array when the list is empty. The first occurrence of a list costs one copy into the
// table's arena; later ones a hash and a comparison.
model::ConstEdgeArray internEdgeArray(const model::Edge* const* edges);

// The shared empty array: a single terminator, never stored in the table.
model::ConstEdgeArray emptyEdgeArray();

// Number of lists stored so far.
uint32_t internedEdgeArrayCount();

}  // namespace verifier

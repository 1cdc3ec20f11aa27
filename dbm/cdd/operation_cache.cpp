/*
 * Starts the memo empty and sweeps it linearly at the start of a collection, while dead nodes
 * still carry their flag.
 */
#include "dbm/cdd/operation_cache.h"

#include "dbm/cdd/node_store.h"

namespace cdd {

// Size 0 becomes 1, because indexOf takes a remainder by the entry count.
OperationCache::OperationCache(uint32_t size)
    : entries(size > 0 ? size : 1, Entry{0, 0, 0, NO_OPERATION}) {}

void OperationCache::dropDead(const NodeStore& store) {
  const auto dead = [&store](uint32_t ref) {
    return !NodeStore::isTerminal(ref) && store.isDead(ref);
  };
  for (Entry& e : entries) {
    if (e.op == NO_OPERATION) continue;
    if (dead(e.a) || dead(e.b) || dead(e.result)) e = Entry{0, 0, 0, NO_OPERATION};
  }
}

}  // namespace cdd

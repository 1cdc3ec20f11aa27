/*
 * Stores trace entries in blocks and turns their parent links back into traces. An identifier
 * splits into a block number and an offset, and both create methods climb from the wanted entry
 * towards its root, prepending as they go so that the result reads forwards.
 */
#include "trace/trace_store.h"

#include <cassert>
#include <limits>
#include <new>

#include "base/errors.h"
#include "base/memory_budget.h"

namespace verifier {

MemoryTraceStore::~MemoryTraceStore() {
  // Counts blocks rather than entries, because removed entries keep their block.
  base::releaseMemory(blocks.size() * sizeof(TraceEntry) * BLOCK_ENTRIES);
}

int32_t MemoryTraceStore::add(model::ConstEdgeArray edges, int32_t parent) {
  assert((parent == NO_TRACE || isEntry(parent)) && "trace parent is not an entry of the store");
  return append(edges, parent);
}

int32_t MemoryTraceStore::append(model::ConstEdgeArray edges, int32_t parent) {
  if (count == std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
  const auto index = static_cast<uint32_t>(count);
  // With 4096 entries to a block, identifier 5000 lies in block 1 at offset 904.
  const uint32_t block = index >> BLOCK_SHIFT;
  if (block == blocks.size()) {
    blocks.reserve(blocks.size() + 1);  // so that recording the block cannot throw and leak it
    blocks.emplace_back(new TraceEntry[BLOCK_ENTRIES]);
    base::chargeMemory(sizeof(TraceEntry) * BLOCK_ENTRIES);
  }
  blocks[block][index & (BLOCK_ENTRIES - 1)] = TraceEntry{edges, parent};
  return count++;
}

void MemoryTraceStore::removeLast(int32_t id) {
  assert(id == count - 1 && "removeLast must undo the most recent add");
  // Tested again so that a wrong id changes nothing when assertions are compiled out; `count > 0`
  // rules out id -1 on an empty store.
  if (id == count - 1 && count > 0) --count;
}

const TraceEntry& MemoryTraceStore::entry(int32_t id) const {
  assert(isEntry(id) && "trace identifier out of range");
  const auto index = static_cast<uint32_t>(id);
  return blocks[index >> BLOCK_SHIFT][index & (BLOCK_ENTRIES - 1)];
}

TraceRef MemoryTraceStore::createTraceFromRoot(int32_t to) {
  if (!isEntry(to)) return TraceRef(new NullTrace);
  auto* trace = new MTSTrace;
  TraceRef result(trace);
  // The loop stops at the root before prepending it, since a root's edges are null.
  for (int32_t i = to; entry(i).parent != NO_TRACE; i = entry(i).parent) {
    trace->prepend(entry(i).edges);
  }
  trace->reset();
  return result;
}

TraceRef MemoryTraceStore::createTrace(int32_t from, int32_t to) {
  if (to == from || !isEntry(to) || !isEntry(from)) return TraceRef(new NullTrace);
  auto* trace = new MTSTrace;
  TraceRef result(trace);
  // Parents precede their children, so once the walk passes below `from` it can never meet it.
  for (int32_t i = to; i != from; i = entry(i).parent) {
    // If entries 1 and 3 both have parent 0 and 2 has parent 1, createTrace(2, 3) steps from 3 to
    // 0, which is below 2, and throws.
    if (i < from || entry(i).parent == NO_TRACE) {
      throw base::Bug("Invalid arguments in call to MemoryTraceStore::createTrace");
    }
    trace->prepend(entry(i).edges);
  }
  trace->reset();
  return result;
}

}  // namespace verifier

// How a search reached each of its states: for every state handed on by the successor chain,
// the transition that produced it and the store entry of the state it came from. A state's
// traceId names its entry. Entries are appended, and removed only from the back straight after
// a refused hand-over, so an identifier stays valid as long as the store lives and every
// parent's identifier is smaller than its child's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/object.h"
#include "model/edge.h"
#include "trace/trace.h"

namespace verifier {

// The identifier of no entry: a state of a search that records no trace, or a root's parent.
constexpr int32_t NO_TRACE = -1;

class TraceStore : public base::Object {
public:
  // Appends an entry and returns its identifier. `edges` are the interned edges of the
  // transition (null for a root entry), `parent` the identifier of the state it left (NO_TRACE
  // for a root; otherwise an existing entry, asserted). Throws std::bad_alloc when memory or the
  // 32-bit identifiers run out.
  virtual int32_t add(model::ConstEdgeArray edges, int32_t parent) = 0;
  // Removes entry `id`, which must be the last one (asserted): the caller undoes its own add
  // after the next element refused the state. Entries added later would refer to it, so an id
  // that is not the last is kept.
  virtual void removeLast(int32_t id) = 0;
  // The transitions from the root of `to`'s chain up to and including entry `to`; an empty
  // trace for a root entry and a NullTrace when `to` is NO_TRACE or not an entry.
  virtual TraceRef createTraceFromRoot(int32_t to) = 0;
  // The transitions after entry `from` up to and including entry `to`. A NullTrace when `to`
  // equals `from`, `to` is NO_TRACE, or either is not an entry. Throws base::Bug "Invalid
  // arguments in call to MemoryTraceStore::createTrace" when `from` is not an ancestor of `to`.
  virtual TraceRef createTrace(int32_t from, int32_t to) = 0;
};

using TraceStoreRef = base::Ref<TraceStore>;

struct TraceEntry {
  model::ConstEdgeArray edges;  // null for a root entry
  int32_t parent;               // NO_TRACE for a root entry
};

// The store in memory: entries in fixed blocks that are allocated as the store grows and kept
// when entries are removed, so appending costs no allocation per entry and nothing moves.
// Created empty by the checker for each search that wants a trace. The blocks are charged to
// the memory budget while the store holds them.
class MemoryTraceStore final : public TraceStore {
public:
  MemoryTraceStore() = default;
  MemoryTraceStore(const MemoryTraceStore&) = delete;
  MemoryTraceStore& operator=(const MemoryTraceStore&) = delete;
  ~MemoryTraceStore() override;

  int32_t add(model::ConstEdgeArray edges, int32_t parent) override;
  void removeLast(int32_t id) override;
  TraceRef createTraceFromRoot(int32_t to) override;
  TraceRef createTrace(int32_t from, int32_t to) override;

  // add without the check of the parent: for a store whose parents may name entries of
  // other stores (one worker's part of a parallel search's trace).
  int32_t append(model::ConstEdgeArray edges, int32_t parent);

  int32_t size() const { return count; }
  // Precondition (asserted): 0 <= id < size().
  const TraceEntry& entry(int32_t id) const;

private:
  static constexpr uint32_t BLOCK_SHIFT = 12;
  static constexpr uint32_t BLOCK_ENTRIES = 1u << BLOCK_SHIFT;

  bool isEntry(int32_t id) const { return id >= 0 && id < count; }

  std::vector<std::unique_ptr<TraceEntry[]>> blocks;
  int32_t count = 0;
};

}  // namespace verifier

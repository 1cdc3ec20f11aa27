// The trace store of a parallel search: one MemoryTraceStore per worker, so that each worker
// appends without a lock, and identifiers that say which worker's store holds the entry
// (entry k of worker w is k * workers + w). A parent may live in another worker's store: the
// state that a worker expands may have been produced by any worker. Traces are rebuilt after
// the search, walking back across the stores.
//
// Every worker compiles its own copy of the model, so an entry holds the edges of its worker's
// copy; a rebuilt trace names the edges of worker 0's system, which the checker and its
// clients know.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/object.h"
#include "model/system.h"
#include "trace/trace_store.h"

namespace verifier {

class TraceShards final : public base::Object {
public:
  // Stores for `workers` workers; `system` is worker 0's compiled system.
  TraceShards(uint32_t workers, base::Ref<model::System> system);

  uint32_t workers() const { return static_cast<uint32_t>(stores.size()); }
  // Appends to worker `w`'s store; the global identifier. Throws std::bad_alloc when the
  // identifiers run out.
  int32_t add(uint32_t w, model::ConstEdgeArray edges, int32_t parent);
  void removeLast(uint32_t w, int32_t id);
  // As TraceStore's, over all workers' entries, with worker 0's edges. Call only when no
  // worker appends.
  TraceRef createTraceFromRoot(int32_t to);
  TraceRef createTrace(int32_t from, int32_t to);

  // For traces across processes, where each process holds only its own worker's store.
  // Whether the entry `id` is here (in a store or adopted).
  bool holds(int32_t id) const { return isEntry(id); }
  // The parent of a held entry.
  int32_t parentOf(int32_t id) const { return entry(id).parent; }
  // The entry `id` (held) as words another process can read: the parent, the number of
  // edges, then process, number and copy of each edge.
  std::vector<int32_t> describe(int32_t id) const;
  // Takes in the entry `id` of another process's store from its description, with the
  // edges of worker 0's system. Throws base::Bug when the description names no such edge.
  void adopt(int32_t id, const std::vector<int32_t>& description);

private:
  bool isEntry(int32_t id) const;
  const TraceEntry& entry(int32_t id) const;
  // The same transition in worker 0's system.
  model::ConstEdgeArray translate(uint32_t w, model::ConstEdgeArray edges);
  // Worker 0's edge `number` (copy `copy`) of process `process`, or null.
  const model::Edge* counterpart(int32_t process, int32_t number, int32_t copy) const;

  std::vector<std::unique_ptr<MemoryTraceStore>> stores;
  base::Ref<model::System> system;
  std::unordered_map<const model::Edge*, const model::Edge*> sameEdge;
  std::unordered_map<int32_t, TraceEntry> adopted;  // entries of other processes' stores
};

// One worker's view of the shards: appends go to its own store.
class ShardTraceStore final : public TraceStore {
public:
  ShardTraceStore(base::Ref<TraceShards> shards, uint32_t worker)
      : shards(std::move(shards)), worker(worker) {}

  int32_t add(model::ConstEdgeArray edges, int32_t parent) override {
    return shards->add(worker, edges, parent);
  }
  void removeLast(int32_t id) override { shards->removeLast(worker, id); }
  TraceRef createTraceFromRoot(int32_t to) override { return shards->createTraceFromRoot(to); }
  TraceRef createTrace(int32_t from, int32_t to) override { return shards->createTrace(from, to); }

private:
  base::Ref<TraceShards> shards;
  uint32_t worker;
};

}  // namespace verifier

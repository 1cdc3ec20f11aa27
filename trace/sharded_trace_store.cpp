#include "trace/sharded_trace_store.h"

#include <limits>
#include <new>

#include "base/errors.h"
#include "model/edge_array_table.h"
#include "model/process.h"

namespace verifier {

TraceShards::TraceShards(uint32_t workers, base::Ref<model::System> system)
    : system(std::move(system)) {
  if (workers == 0) throw base::Bug("Trace shards need a worker");
  for (uint32_t w = 0; w < workers; ++w) stores.push_back(std::make_unique<MemoryTraceStore>());
}

int32_t TraceShards::add(uint32_t w, model::ConstEdgeArray edges, int32_t parent) {
  const int64_t id = int64_t{stores[w]->size()} * workers() + w;
  if (id > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
  stores[w]->append(edges, parent);
  return static_cast<int32_t>(id);
}

void TraceShards::removeLast(uint32_t w, int32_t id) {
  stores[w]->removeLast(id / static_cast<int32_t>(workers()));
}

bool TraceShards::isEntry(int32_t id) const {
  if (id < 0) return false;
  const uint32_t w = static_cast<uint32_t>(id) % workers();
  return id / static_cast<int32_t>(workers()) < stores[w]->size();
}

const TraceEntry& TraceShards::entry(int32_t id) const {
  const uint32_t w = static_cast<uint32_t>(id) % workers();
  return stores[w]->entry(id / static_cast<int32_t>(workers()));
}

model::ConstEdgeArray TraceShards::translate(uint32_t w, model::ConstEdgeArray edges) {
  if (w == 0 || edges.isNull()) return edges;
  std::vector<const model::Edge*> same;
  for (const model::Edge* const* e = edges.get(); *e != nullptr; ++e) {
    auto found = sameEdge.find(*e);
    if (found == sameEdge.end()) {
      const model::Edge* match = nullptr;
      for (const base::Ref<model::Edge>& candidate :
           system->getProcess(static_cast<uint32_t>((*e)->process))->edges) {
        if (candidate->number == (*e)->number && candidate->copy == (*e)->copy) {
          match = candidate.get();
          break;
        }
      }
      if (match == nullptr) throw base::Bug("A worker's edge has no counterpart");
      found = sameEdge.emplace(*e, match).first;
    }
    same.push_back(found->second);
  }
  same.push_back(nullptr);
  return system->getEdgeArrays().intern(same.data());
}

TraceRef TraceShards::createTraceFromRoot(int32_t to) {
  if (!isEntry(to)) return TraceRef(new NullTrace);
  auto* trace = new MTSTrace;
  TraceRef result(trace);
  for (int32_t i = to; entry(i).parent != NO_TRACE; i = entry(i).parent) {
    trace->prepend(translate(static_cast<uint32_t>(i) % workers(), entry(i).edges));
  }
  trace->reset();
  return result;
}

TraceRef TraceShards::createTrace(int32_t from, int32_t to) {
  if (to == from || !isEntry(to) || !isEntry(from)) return TraceRef(new NullTrace);
  auto* trace = new MTSTrace;
  TraceRef result(trace);
  for (int32_t i = to; i != from; i = entry(i).parent) {
    if (entry(i).parent == NO_TRACE) {
      throw base::Bug("Invalid arguments in call to MemoryTraceStore::createTrace");
    }
    trace->prepend(translate(static_cast<uint32_t>(i) % workers(), entry(i).edges));
  }
  trace->reset();
  return result;
}

}  // namespace verifier

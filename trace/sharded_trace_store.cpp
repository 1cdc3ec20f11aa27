/*
 * Rebuilds transition sequences from parent links that cross the stores of several workers. During
 * a search, an append touches just the store of the worker it names. Afterwards a trace is built
 * backwards: an identifier is split into worker and position, the entry's edges are mapped to
 * worker 0's system, and its parent gives the next identifier. Entries of another process have to
 * be adopted before such a walk, because a parent that is not held ends it with an exception.
 */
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
  // The size before the append is the new entry's position: with 3 workers, entry 4 of worker 2
  // gets 4 * 3 + 2 = 14. The value is computed in 64 bits and checked first, so running out of
  // identifiers leaves the store unchanged.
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
  return id / static_cast<int32_t>(workers()) < stores[w]->size() || adopted.count(id) != 0;
}

const TraceEntry& TraceShards::entry(int32_t id) const {
  const uint32_t w = static_cast<uint32_t>(id) % workers();
  const int32_t k = id / static_cast<int32_t>(workers());
  // For 14 with 3 workers this looks at position 4 of store 2. Past that store's end only an
  // adopted entry can answer; otherwise at() throws std::out_of_range.
  if (k < stores[w]->size()) return stores[w]->entry(k);
  return adopted.at(id);
}

const model::Edge* TraceShards::counterpart(int32_t process, int32_t number, int32_t copy) const {
  if (process < 0 || static_cast<uint32_t>(process) >= system->getProcessCount()) return nullptr;
  for (const base::Ref<model::Edge>& candidate :
       system->getProcess(static_cast<uint32_t>(process))->edges) {
    if (candidate->number == number && candidate->copy == copy) return candidate.get();
  }
  return nullptr;
}

model::ConstEdgeArray TraceShards::translate(uint32_t w, model::ConstEdgeArray edges) {
  if (w == 0 || edges.isNull()) return edges;
  std::vector<const model::Edge*> same;
  for (const model::Edge* const* e = edges.get(); *e != nullptr; ++e) {
    // Remembering the match limits the linear search in counterpart() to one per distinct edge.
    // The map is filled without a lock.
    auto found = sameEdge.find(*e);
    if (found == sameEdge.end()) {
      const model::Edge* match = counterpart((*e)->process, (*e)->number, (*e)->copy);
      if (match == nullptr) throw base::Bug("A worker's edge has no counterpart");
      found = sameEdge.emplace(*e, match).first;
    }
    same.push_back(found->second);
  }
  same.push_back(nullptr);
  return system->getEdgeArrays().intern(same.data());
}

std::vector<int32_t> TraceShards::describe(int32_t id) const {
  const TraceEntry& held = entry(id);
  std::vector<int32_t> words{held.parent, 0};
  if (held.edges.isNull()) return words;
  for (const model::Edge* const* e = held.edges.get(); *e != nullptr; ++e) {
    words.insert(words.end(), {(*e)->process, (*e)->number, (*e)->copy});
    ++words[1];
  }
  return words;
}

void TraceShards::adopt(int32_t id, const std::vector<int32_t>& description) {
  // Two edges need 2 + 3 * 2 = 8 words. The sign is tested before the cast, which would turn a
  // negative count into a huge one.
  if (description.size() < 2 || description[1] < 0 ||
      description.size() != 2 + 3 * static_cast<size_t>(description[1])) {
    throw base::Bug("A malformed trace entry");
  }
  TraceEntry taken{model::ConstEdgeArray(), description[0]};
  if (description[1] > 0) {
    std::vector<const model::Edge*> edges;
    for (size_t at = 2; at < description.size(); at += 3) {
      const model::Edge* match =
          counterpart(description[at], description[at + 1], description[at + 2]);
      if (match == nullptr) throw base::Bug("A process's edge has no counterpart");
      edges.push_back(match);
    }
    edges.push_back(nullptr);
    taken.edges = system->getEdgeArrays().intern(edges.data());
  }
  // Reached only after every edge has matched, so a bad description adopts nothing. A repeated id
  // replaces the earlier entry.
  adopted[id] = taken;
}

TraceRef TraceShards::createTraceFromRoot(int32_t to) {
  if (!isEntry(to)) return TraceRef(new NullTrace);
  auto* trace = new MTSTrace;
  TraceRef result(trace);
  // Stops at the root without adding an element for it, so a trace to a root is empty but no
  // NullTrace.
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
    // Meeting a root before `from` means that `from` is not an ancestor of `to`.
    if (entry(i).parent == NO_TRACE) {
      throw base::Bug("Invalid arguments in call to MemoryTraceStore::createTrace");
    }
    trace->prepend(translate(static_cast<uint32_t>(i) % workers(), entry(i).edges));
  }
  trace->reset();
  return result;
}

}  // namespace verifier

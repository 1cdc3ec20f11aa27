// The symbolic forward search for a state that satisfies a property: from the start state it
// takes waiting states one at a time, computes their successors (transition, successor, delay,
// normalisation), stores the new ones in the passed and waiting list and tests each against the
// property. States that satisfy it go to the next element (a stop sink), which may stop the
// search. The filter and its passed and waiting list outlive one search: the checker keeps
// them so that the next property can continue the same exploration.
//
// Chain of a search, absent elements skipped:
//   head (observer of the sorting element) -> transition -> [progress] -> successor ->
//   [sorting] -> [trace store] -> delay -> searchMark -> normalisation -> fork
//   fork -> passed and waiting list, and for accepted states -> query -> next
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/system.h"
#include "model/transition.h"
#include "pipeline/compound_filter.h"
#include "pipeline/observable_filter.h"
#include "property/filter_configuration.h"
#include "property/statistics.h"
#include "state/global_state.h"
#include "storage/passed_waiting_list.h"

namespace exchange {
class Endpoint;
}

namespace verifier {

class ExpansionFilter;
class QueryFilter;
class ReachabilityFork;
class RoutingFilter;
class SortingFilter;

class ReachabilityFilter final
    : public pipeline::CompoundFilter<model::GlobalState, model::GlobalState>,
      public AbstractStatisticsProvider {
public:
  // Creates the elements from the configuration ("normalisation-filter", "delay-filter",
  // "new-successor-filter", "new-transition-filter", "progress-filter", "tracestore-filter",
  // "sorting-filter"); a name without factory leaves its element out. Throws base::Bug when an
  // element does not have the item types of its place.
  explicit ReachabilityFilter(const FilterConfiguration& configuration);
  ~ReachabilityFilter() override;

  // Reacts to "old-marlin:STOP" (ends the search loop), "old-marlin:SILENT" and
  // "old-marlin:REUSE" (bool values), "old-marlin:SYSTEM", "old-marlin:TRACESTORE" (whether a
  // store is given) and "old-marlin:PWLISTFACTORY" (creates the list once and announces it to
  // the members as "old-marlin:PWLIST"), then forwards every key to the members.
  void setProperty(const char* key, void* value) override;
  // Wires the chain for the current settings, then initialises the members. Call again after
  // a setting changed. Throws base::Bug without a list, a system or a transition element.
  void initialise() override;
  // Finishes the members and forgets the per-job connections: the next element, the job, its
  // statistics collector and the trace store. Also to be called when a search ended by an
  // exception.
  void finish() override;
  void connect(pipeline::Sink<model::GlobalState>* sink) override;

  // Searches from `start` (not taken: a copy is searched), forgetting whatever the list held;
  // with a null start, continues the stored exploration: with reuse on, every stored state (and
  // what reduction left out of storage) is tested against the property first, then the waiting
  // states are explored. Ends when the list has no waiting state or "old-marlin:STOP" arrived.
  // True. Throws base::MemoryBudgetExceeded, before taking the next waiting state, once the
  // search structures have passed the memory budget; the list is then left as it was.
  bool put(model::GlobalState* start) override;

  // Makes this search one worker of a parallel search that exchanges states through
  // `endpoint` (not owned; it must outlive the next put), or a search of its own with null.
  // Takes effect at the next initialise. A worker stores only the states it owns and sends the
  // others to their owners; a fresh search's start state enters at worker 0 and goes to its
  // owner, and the loop ends when every worker is idle and no state is on its way, or when any
  // worker stopped the search.
  // With `byLevels` (breadth-first lists) the workers expand the search level by level: all
  // states waiting when a level starts, then a barrier, so that no worker runs ahead of the
  // others into levels whose states the zones of an earlier level would have covered.
  void setRouting(exchange::Endpoint* endpoint, bool byLevels = false);
  // After a parallel search stopped early (a target found) and every worker's loop ended:
  // sends the states still in this worker's batches (sendPending), then, once every worker
  // sent them, stores the states that arrived (storePending), so that an exploration continued
  // later misses none of them.
  void sendPending();
  // Whether any batch arrived; states handed over to expand are expanded.
  bool storePending();
  // The routing element of the current parallel search, or null.
  const RoutingFilter* getRouting() const { return routing.get(); }

  // A worker's counters as its loop last published them (every few dozen states), for the
  // progress of a parallel search, read from other threads.
  struct PublishedCounts {
    std::atomic<uint64_t> explored{0};
    std::atomic<uint32_t> stored{0};
    std::atomic<uint32_t> waiting{0};
  };
  const PublishedCounts& getPublished() const { return published; }

  // States expanded in the last put: taken from the waiting list, or handed over by another
  // worker of a parallel search.
  uint64_t getExploredCount() const;
  // States the list holds.
  uint32_t getStoredCount() const { return pwList == nullptr ? 0 : pwList->storedCount(); }
  // The most states the list held at once during the search (see peakHeldCount).
  uint32_t getPeakHeldCount() const { return pwList == nullptr ? 0 : pwList->peakHeldCount(); }
  // Statistic 1, "Explored": the states taken from the waiting list so far in this search,
  // registered with the job's collector ("old-marlin:STATISTICS") for the search's duration.
  int32_t statisticValue(int32_t id) override;

private:
  using TransitionFilter = pipeline::Filter<model::Transition, model::Transition>;

  base::Ref<model::System> system;
  storage::PassedWaitingList* pwList = nullptr;
  bool silent = true;
  bool reuse = false;
  bool stop = false;
  bool traceWanted = false;
  uint64_t explored = 0;
  PublishedCounts published;

  // The loop of a worker of a parallel search: expands its own waiting states, delivers the
  // states that arrive and sends its batches, until the search is over.
  void exploreAsWorker();
  void exploreByLevels();
  void publish();
  // When another worker is hungry and this one has `available` waiting states to spare (a
  // few dozen or more), hands it up to half of them to expand; the number handed over.
  uint32_t shareWork(uint32_t available);
  // Expands one waiting state; false when none is waiting.
  bool expandNext();
  // The next waiting state, taken from the list into a state of this search's pool, or null
  // when none waits.
  model::GlobalState* takeWaiting();

  pipeline::Sink<model::GlobalState>* head = nullptr;
  ExpansionFilter* expansion = nullptr;  // the member, when reuse is on

  pipeline::Filter<model::GlobalState, model::GlobalState>* normalisation = nullptr;
  ExpansionFilter* expansionElement = nullptr;
  TransitionFilter* delay = nullptr;
  QueryFilter* query = nullptr;
  TransitionFilter* successor = nullptr;
  pipeline::Filter<model::GlobalState, model::Transition>* transition = nullptr;
  TransitionFilter* progress = nullptr;
  TransitionFilter* traceStore = nullptr;
  ReachabilityFork* fork = nullptr;
  pipeline::Filter<model::Transition, model::GlobalState>* toState = nullptr;
  SortingFilter* sorting = nullptr;
  pipeline::ObservableFilter<model::GlobalState>* observerHead = nullptr;
  exchange::Endpoint* endpoint = nullptr;
  bool byLevels = false;
  std::unique_ptr<RoutingFilter> routing;  // between normalisation and fork, with an endpoint
  std::vector<model::GlobalState*> sharing;
  // Where the start state enters: the first of delay and the state conversion.
  pipeline::Sink<model::Transition>* startEntry = nullptr;
};

}  // namespace verifier

// The checker of one installed model with one set of options: it owns the compiled system (as
// a ZelkovaSystem), the filter configuration the searches are built from, and the model's
// initial state. Built by the server when a command first needs it and released when the
// model or an option changes; the server holds it through a counted reference.
//
// Serving a job (`check`) compiles the property, chooses the extrapolation, runs the search
// that fits the property kind and derives the verdict. Between jobs the checker keeps the last
// reachability search with its passed and waiting list, so that the next property can continue
// that exploration when nothing it depends on changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "checker/rank_commands.h"
#include "property/abstract_job.h"
#include "property/checker_options.h"
#include "property/filter_configuration.h"
#include "property/tctl_expression.h"
#include "state/global_state.h"
#include "storage/list_factories.h"
#include "storage/normalisation_info.h"
#include "successor/zelkova_system.h"
#include "trace/sharded_trace_store.h"
#include "trace/trace_store.h"

namespace verifier {

class ReachabilityFilter;
class StopSink;

// What the last search of a checker did, for benchmarks and tests.
struct SearchCounts {
  uint64_t explored = 0;  // states taken from the waiting list
  uint32_t stored = 0;    // states the passed list held at the end
  uint32_t peakHeld = 0;  // the most states the list held at once (see peakHeldCount)
  bool reused = false;    // the search continued the previous exploration
  uint32_t workers = 1;   // the workers that shared the search
  uint64_t sent = 0;      // states a worker handed to another (parallel searches)
  std::vector<uint32_t> storedPerWorker;  // the states each worker stored (parallel searches)
  // The cost of the goal found by a minimal-cost search (shortest: transitions, fastest: the
  // least time), -1 otherwise.
  int32_t goalCost = -1;
  // Distributed searches: the processes (ranks) that shared it, with one worker each, the
  // batches and bytes of states they sent each other, and the first rank that failed (-1).
  uint32_t ranks = 0;
  uint64_t batchesSent = 0;
  uint64_t bytesSent = 0;
  std::vector<uint64_t> sentPerRank;  // the states each rank sent to the others
  int32_t failedRank = -1;
};

class ModelChecker : public ZelkovaSystem {
public:
  // Compiles the model (see ZelkovaSystem, whose exceptions pass through), records the options'
  // settings in the model's context and creates its initial state. A fastest trace turns
  // automatic extrapolation into LU and adds the hidden clock; with any extrapolation other than
  // automatic or LU it throws InvalidOptionsException "Must use LU normalisation for continous
  // cost". A shortest trace counts the depth in "#depth". An initial update that cannot be
  // evaluated throws CannotEvaluateExpression. The random depth-first order starts every search
  // from the options' seed, or from one drawn from the C library's generator without one.
  ModelChecker(Quill::TimedAutomataSystem& model, const CheckerOptions& options,
               Quill::ErrorHandler* handler = nullptr);
  ~ModelChecker() override;

  // A fresh state of this checker's system (contents undefined).
  model::GlobalState* createState();
  // A new copy of the model's initial state (invariants not applied).
  model::GlobalState* initialState();
  void releaseState(model::GlobalState* state) { state->release(); }

  // Decides the job's property and reports the verdict (and, when the options ask for one and
  // the answer is exact, the trace) to the job. Kinds 0 (A[]) and 1 (E<>) are decided by the
  // reachability search, kinds 2 (E[]) and 3 (A<>) by the liveness search and kind 4
  // (leads-to) by the leads-to search. Throws
  // SystemException "Representation not supported" for Representation::UNSUPPORTED,
  // "Need difference extrapolation for system with difference constraints" and "Cannot use LU
  // extrapolation for this property" when the extrapolation the options force cannot serve
  // the model or property, and base::Bug for a kind outside 0 to 4. Whatever ends a job early
  // (these, the job's error, an allocation failure) leaves the checker ready for the next job;
  // only the stored exploration is dropped.
  void check(AbstractJob& job);

  // The workers a job of `kind` runs on with this checker's options: the options' count for
  // reachability properties, one for the searches that cannot be shared.
  uint32_t workersFor(int32_t kind) const;

  // Shares the reachability searches with the other processes of a distributed run, one
  // worker per process (`commands` is not owned and outlives the checker's searches). On
  // rank 0 the checker drives each search; on the others `check` takes this rank's part in
  // the search of the property and then throws SearchAbandoned, as it does at once for the
  // properties that rank 0 decides alone.
  void setRankCommands(RankCommands* given);
  bool isDistributed() const { return commands != nullptr; }

  const CheckerOptions& getOptions() const { return options; }
  const SearchCounts& getLastSearchCounts() const { return counts; }
  FilterConfiguration& getConfiguration() { return *configuration; }
  // The cost of a state for shortest (the depth) and fastest (the least value of the hidden
  // clock) traces; null otherwise.
  model::StateCostFunction getCostFunction() const { return costFunction; }

private:
  struct SearchResult {
    bool found = false;
    int32_t first = -1;     // trace identifier of the state found
    int32_t second = -1;    // trace identifier that ends the continuation (-1: none)
    bool deadlock = false;  // a liveness search found a deadlocked state
  };

  // Where the lower/upper extrapolation may serve a search: anywhere, only when the options
  // leave the choice to the checker, or nowhere.
  enum class LuUse { ALLOWED, AUTOMATIC_ONLY, FORBIDDEN };

  // Chooses the normalisation filter and decides whether the stored exploration can go on for
  // a search from `start` (taken) with the property's information `info`. Afterwards
  // searchStart is the search's start state, unless the exploration is reused.
  void prepareExploration(model::GlobalState* start, const storage::NormalisationInfo& info,
                          LuUse lu);
  // The cached reachability search, created when there is none, with the settings of `job`.
  ReachabilityFilter& prepareReachability(AbstractJob& job);
  // Runs the reachability search for `property` on behalf of `job`.
  SearchResult searchReachable(AbstractJob& job, const TCTLExpressionRef& property);
  // The same on searchWorkers workers: this checker is worker 0 and the helpers, each with
  // its own compiled copy of the model, the others; `formula` is compiled again for each.
  SearchResult searchReachableInParallel(AbstractJob& job, const Quill::expression_t& formula,
                                         const TCTLExpressionRef& property);
  // The helpers for `workers` workers, compiled when first needed.
  void prepareHelpers(uint32_t workers);
  // What each worker of a search shared by `workers` (threads or processes) sets alike: the
  // sink of its goals, and its part of the bit-state table's size.
  std::unique_ptr<StopSink> sharedGoalSink(ReachabilityFilter& search) const;
  int32_t sharedPassedSize(uint32_t workers) const;
  // The same over the ranks of a distributed run, this process being worker `shard`.
  SearchResult searchDistributed(AbstractJob& job, const TCTLExpressionRef& property);
  // Brings the trace entries from `goal` back to the root that other ranks hold into this
  // rank's shards (rank 0 asks, the holders answer); every rank calls it.
  void fetchTrace(int32_t goal);
  // Runs the liveness search for a run along which `property` holds for ever, from the
  // search's start state (E[]; A<> arrives with its property negated).
  SearchResult searchLive(AbstractJob& job, const TCTLExpressionRef& property);
  // Runs the leads-to search for `property`, the OrExpr of both sides, through the cached
  // reachability search (continuing its exploration when it is reused).
  SearchResult searchLeadsTo(AbstractJob& job, const TCTLExpressionRef& property);
  // The part both searches share: the liveness configuration, the property and the trace sink
  // that stops the search at the first run found, whose trace identifiers are returned.
  template <class Search>
  SearchResult runLivenessSearch(Search& search, AbstractJob& job,
                                 const TCTLExpressionRef& property, model::GlobalState* start);
  void dropExploration();
  // The filters only this checker makes: "progress-filter" and, for the random depth-first
  // order, "sorting-filter".
  void registerSearchFilters();

  CheckerOptions options;
  storage::ListFactory listFactory;          // for the reachability search
  storage::ListFactory livenessListFactory;  // for the passed lists of the liveness searches
  model::StateCostFunction costFunction = nullptr;
  model::StateCostFunction pruningFunction = nullptr;
  base::Ref<FilterConfiguration> configuration;
  model::GlobalState* initial = nullptr;  // owned: the model's initial state

  // What the stored exploration was made with, and the exploration itself.
  std::unique_ptr<ReachabilityFilter> reachabilityFilter;
  model::GlobalState* searchStart = nullptr;  // owned
  storage::NormalisationInfo normalisationInfo{1};
  bool hasDifferenceConstraints = false;
  LuUse luUse = LuUse::FORBIDDEN;
  bool luInUse = false;  // the exploration is extrapolated with lower/upper constants
  bool reused = false;
  TraceStoreRef traceStore;  // null when no trace is wanted
  // The workers of the coming search and of the stored exploration, this checker's place
  // among them and, with several, the trace stores they share.
  uint32_t searchWorkers = 1;
  uint32_t explorationWorkers = 1;
  uint32_t shard = 0;
  base::Ref<TraceShards> traceShards;
  std::vector<base::Ref<ModelChecker>> helpers;  // workers 1, 2, ... of parallel searches
  RankCommands* commands = nullptr;              // the other processes of a distributed run
  uint32_t randomSeed = 0;
  SearchCounts counts;
};

}  // namespace verifier

#include "checker/model_checker.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "checker/checker_errors.h"
#include "compiler/compile_error.h"
#include "dbm/raw_bound.h"
#include "liveness/leads_to_checker.h"
#include "liveness/liveness_checker.h"
#include "parser/ast/expression.h"
#include "property/and_or_expr.h"
#include "property/property_keys.h"
#include "reachability/job_progress_filter.h"
#include "reachability/reachability_filter.h"
#include "reachability/sorting_filter.h"
#include "reachability/stop_sink.h"
#include "state/model_context.h"
#include "state/state_guard.h"
#include "state/variable_registry.h"
#include "storage/list_factories.h"
#include "storage/normalisation_registration.h"
#include "storage/passed_list.h"
#include "storage/storage_state_set.h"
#include "successor/successor_filters.h"
#include "successor/successor_to_global_state_filter.h"
#include "trace/trace_stop_sink.h"
#include "trace/trace_store_filter.h"

namespace verifier {

namespace {

// Finishes a search that ends by an exception (the memory budget, a job's error), so that the
// states on its stacks go back to their pool.
struct FinishOnUnwind {
  pipeline::Connectable& search;
  bool done = false;
  ~FinishOnUnwind() {
    if (!done) search.finish();
  }
};

const char FILTER_PROGRESS[] = "progress-filter";
const char FILTER_SORTING[] = "sorting-filter";

// The number of transitions taken: the meta variable "#depth".
int32_t depthCost(model::GlobalState* state) {
  return state->getMetaVariables()[state->getContext().depthIndex];
}

// The least value of the hidden clock in the zone: minus the bound of x_0 - x_tau.
int32_t elapsedCost(model::GlobalState* state) {
  const auto tau = static_cast<uint32_t>(state->getContext().hiddenClock);
  return -dbmBoundValue(state->getZone()[tau]);
}

const CheckerOptions& validated(const CheckerOptions& options) {
  if (options.trace == TraceKind::FASTEST && options.extrapolation != Extrapolation::AUTOMATIC &&
      options.extrapolation != Extrapolation::LOWER_UPPER) {
    throw InvalidOptionsException("Must use LU normalisation for continous cost");
  }
  return options;
}

// A configuration with the filters of the layers the checker builds its searches from.
FilterConfiguration* newConfiguration() {
  auto* configuration = new FilterConfiguration();
  storage::registerNormalisationFilters(*configuration);
  registerSuccessorFilters(*configuration);
  registerTraceStoreFilter(*configuration);
  return configuration;
}

// Whether the formula mentions the deadlock predicate anywhere. Walks with an explicit stack:
// a property text may nest deeply.
bool mentionsDeadlock(const Quill::expression_t& formula) {
  std::vector<Quill::expression_t> pending{formula};
  while (!pending.empty()) {
    const Quill::expression_t e = pending.back();
    pending.pop_back();
    if (e.empty()) continue;
    if (e.getKind() == Quill::DEADLOCK) return true;
    for (uint32_t k = 0; k < e.getSize(); ++k) pending.push_back(e[k]);
  }
  return false;
}

}  // namespace

ModelChecker::ModelChecker(Quill::TimedAutomataSystem& model, const CheckerOptions& given,
                           Quill::ErrorHandler* handler)
    : ZelkovaSystem(model, validated(given).trace == TraceKind::FASTEST,
                    given.trace == TraceKind::SHORTEST, given.passedMode, given.stepLimit, handler),
      options(given), configuration(newConfiguration()) {
  if (options.trace == TraceKind::FASTEST) options.extrapolation = Extrapolation::LOWER_UPPER;
  if (options.trace == TraceKind::SHORTEST) {
    costFunction = &depthCost;
  } else if (options.trace == TraceKind::FASTEST) {
    costFunction = &elapsedCost;
  }
  pruningFunction = costFunction;
  // Without a seed of its own the random order differs from process to process, as the
  // process-wide generator is seeded with the time at start-up.
  randomSeed = options.seed ? *options.seed : static_cast<uint32_t>(std::rand());
  registerSearchFilters();
  storage::StorageSettings settings;
  settings.representation = options.representation;
  settings.order = options.order;
  settings.sweepLine = options.sweepLine;
  settings.diagnostics = options.diagnostics;
  settings.system = getSystem().get();
  listFactory = storage::ListFactory(settings);
  // The passed list of the liveness searches stores exact zones also under the
  // over-approximation: a convex hull of explored zones covers states that no explored state can
  // stand in for, and a search that skipped them could miss the only run it looks for while the
  // verdict counts its "not found" as exact.
  if (settings.representation == Representation::OVER) {
    settings.representation = Representation::DBM;
  }
  livenessListFactory = storage::ListFactory(settings);

  model::ModelContext& context = getContext();
  context.diagnostics = options.diagnostics;
  context.reduction = options.reduction;
  context.costFunction = costFunction;
  initial = getSystem()->createInitialState();
}

ModelChecker::~ModelChecker() {
  reachabilityFilter.reset();
  if (searchStart != nullptr) searchStart->release();
  if (initial != nullptr) initial->release();
}

uint32_t ModelChecker::workersFor(int32_t kind) const {
  const bool reachability = kind == PROPERTY_INVARIANTLY || kind == PROPERTY_POSSIBLY;
  // The sweep-line list deletes states by a progress measure that only one list can follow.
  if (!reachability || options.sweepLine) return 1;
  if (commands != nullptr) return commands->group().size();
  return std::max<uint32_t>(options.workers, 1);
}

void ModelChecker::setRankCommands(RankCommands* given) {
  commands = given;
  shard = given != nullptr ? given->group().rank() : 0;
  dropExploration();
}

void ModelChecker::registerSearchFilters() {
  configuration->registerFilter(FILTER_PROGRESS,
                                []() -> pipeline::Connectable* { return new JobProgressFilter; });
  if (options.order == SearchOrder::RANDOM_DEPTH_FIRST) {
    configuration->registerFilter(FILTER_SORTING, [this]() -> pipeline::Connectable* {
      return new RandomSortingFilter(randomSeed);
    });
  }
}

model::GlobalState* ModelChecker::createState() { return getSystem()->createState(); }

model::GlobalState* ModelChecker::initialState() { return initial->clone(); }

void ModelChecker::dropExploration() {
  reachabilityFilter.reset();
  traceStore = nullptr;  // its entries belong to the exploration
}

void ModelChecker::check(AbstractJob& job) {
  // Any way out of a job other than its end leaves the exploration in an unknown state.
  struct DropOnUnwind {
    ModelChecker& checker;
    bool done = false;
    ~DropOnUnwind() {
      if (!done) checker.dropExploration();
    }
  } guard{*this};

  job.setStatus(JOB_RUNNING);
  counts = SearchCounts();
  if (options.representation == Representation::UNSUPPORTED) {
    throw SystemException("Representation not supported");
  }

  // The search looks for a counterexample of A[] and A<> properties.
  const int32_t kind = job.getType();
  const Quill::expression_t formula = job.getFormula();
  TCTLExpressionRef property;
  try {
    switch (kind) {
    case PROPERTY_INVARIANTLY:
    case PROPERTY_POSSIBLY:
    case PROPERTY_POTENTIALLY_ALWAYS:
    case PROPERTY_EVENTUALLY: property = getCompiler().compileProperty(formula); break;
    case PROPERTY_LEADS_TO:
      property = new OrExpr(getCompiler().compileProperty(formula[0]),
                            getCompiler().compileProperty(formula[1]));
      break;
    default: throw base::Bug("Invalid property type");
    }
  } catch (const compiler::CompileError& e) {
    job.error(e.what());
  }
  if (kind == PROPERTY_INVARIANTLY || kind == PROPERTY_EVENTUALLY) property = property->negate();

  model::StateGuard start(createState());
  job.initialState(start.get());
  searchWorkers = workersFor(kind);

  // The lower/upper extrapolation keeps reachability, and it keeps infinite runs along which
  // the property holds (cycles and time passing for ever), but not deadlocks: it adds points
  // simulated by reachable ones, and such a point may be stuck where the points simulating it
  // are not. A liveness search under it therefore only trusts a deadlock once a search with
  // the local constants has found one too; a property that mentions deadlocks never uses it.
  const bool reachability = kind == PROPERTY_INVARIANTLY || kind == PROPERTY_POSSIBLY;
  LuUse lu = LuUse::FORBIDDEN;
  if (!mentionsDeadlock(formula)) {
    if (reachability) {
      lu = LuUse::ALLOWED;
    } else if (options.trace != TraceKind::FASTEST) {
      lu = LuUse::AUTOMATIC_ONLY;
    }
  }
  storage::NormalisationInfo info(getContext());
  property->accept(info);
  if (!reachability) {
    // Every state of a liveness search keeps the property along its delays, and a run of the
    // extrapolated graph stands for a run of the model only if each constant of the property
    // bounds the clock both from below and from above.
    for (uint32_t k = 0; k < info.getDim(); ++k) {
      const int32_t both = std::max(info.lowerBounds[k], info.upperBounds[k]);
      info.lowerBounds[k] = both;
      info.upperBounds[k] = both;
    }
  }
  prepareExploration(start.take(), info, lu);

  const bool under = options.representation == Representation::UNDER;
  const bool diffAndResets = hasDifferenceConstraints && hasClockResets();
  const bool over = options.representation == Representation::OVER || diffAndResets;
  if (under && diffAndResets) {
    job.error("Cannot use under-approximation for system with expressions over clock differences "
              "and non-zero assignments to clocks.");
  }

  const bool distributed = commands != nullptr && searchWorkers > 1;
  if (commands != nullptr && !commands->isRoot() && !distributed) throw SearchAbandoned();

  SearchResult result;
  switch (kind) {
  case PROPERTY_INVARIANTLY:
  case PROPERTY_POSSIBLY:
    result = distributed         ? searchDistributed(job, property)
             : searchWorkers > 1 ? searchReachableInParallel(job, formula, property)
                                 : searchReachable(job, property);
    break;
  case PROPERTY_POTENTIALLY_ALWAYS:
  case PROPERTY_EVENTUALLY: result = searchLive(job, property); break;
  case PROPERTY_LEADS_TO: result = searchLeadsTo(job, property); break;
  default: throw base::Bug("Unsupported property type.");
  }
  if (result.found && result.deadlock && luInUse) {
    // Decide again with the local constants, which keep deadlocks exactly.
    const uint64_t explored = counts.explored;
    model::StateGuard again(createState());
    job.initialState(again.get());
    prepareExploration(again.take(), info, LuUse::FORBIDDEN);
    result = kind == PROPERTY_LEADS_TO ? searchLeadsTo(job, property) : searchLive(job, property);
    counts.explored += explored;
  }

  // 0: satisfied, 1: maybe, 2: not satisfied, for the searched expression; the kinds that
  // search for a counterexample turn it round.
  int32_t value = result.found ? (over ? 1 : 0) : (under ? 1 : 2);
  if (kind == PROPERTY_INVARIANTLY || kind == PROPERTY_EVENTUALLY || kind == PROPERTY_LEADS_TO) {
    value = 2 - value;
  }
  static const int32_t STATUS[] = {JOB_SATISFIED, JOB_MAYBE_SATISFIED, JOB_NOT_SATISFIED};
  // An over-approximation may have found a state that no run reaches: no trace to show.
  if (result.found && !over && traceStore) {
    job.setTraces(traceStore->createTraceFromRoot(result.first),
                  traceStore->createTrace(result.first, result.second));
  }
  guard.done = true;
  job.setStatus(STATUS[value]);
}

void ModelChecker::prepareExploration(model::GlobalState* start,
                                      const storage::NormalisationInfo& given, LuUse lu) {
  model::StateGuard holder(start);
  storage::NormalisationInfo info = given;
  if (options.trace == TraceKind::FASTEST) {
    info.keepUnextrapolated(static_cast<uint32_t>(getContext().hiddenClock));
  }
  storage::NormalisationInfo withModel = info;
  getSystem()->accept(withModel);
  hasDifferenceConstraints = !withModel.differences.empty();

  const bool reusable =
      reachabilityFilter && !hasDifferenceConstraints && info == normalisationInfo &&
      searchStart != nullptr && start->equal(*searchStart) && costFunction == nullptr &&
      pruningFunction == nullptr && options.representation != Representation::UNDER &&
      options.reuse && lu == luUse && explorationWorkers == searchWorkers;
  reused = reusable;
  if (reusable) return;

  dropExploration();
  if (searchStart != nullptr) searchStart->release();
  searchStart = holder.take();
  traceStore = nullptr;
  // An over-approximation never shows a trace, so it records none: the convex-hull set merges
  // states whose trace entries a recording search would then have to keep consistent.
  if (options.trace != TraceKind::NONE && options.representation != Representation::OVER) {
    if (searchWorkers == 1) {
      traceStore = new MemoryTraceStore;
    } else {
      // Worker 0 makes the shards; the helpers, prepared after it, join them. Each process
      // of a distributed search makes its own.
      if (shard == 0 || commands != nullptr) {
        traceShards = new TraceShards(searchWorkers, getSystem());
      }
      traceStore = new ShardTraceStore(traceShards, shard);
    }
  }
  explorationWorkers = searchWorkers;
  searchStart->traceId = traceStore ? traceStore->add(model::ConstEdgeArray(), NO_TRACE) : NO_TRACE;
  normalisationInfo = info;
  luUse = lu;

  const char* filter = nullptr;
  const char* const needDifference =
      "Need difference extrapolation for system with difference constraints";
  switch (options.extrapolation) {
  case Extrapolation::AUTOMATIC:
    filter = hasDifferenceConstraints ? FILTER_DIFFERENCE_NORMALISATION
             : lu != LuUse::FORBIDDEN ? FILTER_LU_LOCAL_NORMALISATION
                                      : FILTER_LOCAL_NORMALISATION;
    break;
  case Extrapolation::DIFFERENCE: filter = FILTER_DIFFERENCE_NORMALISATION; break;
  case Extrapolation::LOCAL:
    if (hasDifferenceConstraints) throw SystemException(needDifference);
    filter = FILTER_LOCAL_NORMALISATION;
    break;
  case Extrapolation::LOWER_UPPER:
    if (hasDifferenceConstraints) throw SystemException(needDifference);
    if (lu != LuUse::ALLOWED) {
      throw SystemException("Cannot use LU extrapolation for this property");
    }
    filter = FILTER_LU_LOCAL_NORMALISATION;
    break;
  default:
    if (hasDifferenceConstraints) throw SystemException(needDifference);
    break;
  }
  if (filter != nullptr) configuration->alias(FILTER_NORMALISATION, filter);
  luInUse = filter == FILTER_LU_LOCAL_NORMALISATION;
}

ReachabilityFilter& ModelChecker::prepareReachability(AbstractJob& job) {
  if (!reachabilityFilter) {
    reachabilityFilter = std::make_unique<ReachabilityFilter>(*configuration);
    bool reuse = options.reuse;
    reachabilityFilter->setProperty(KEY_REUSE, &reuse);
    reachabilityFilter->setProperty(KEY_PWLISTFACTORY, &listFactory);
    reachabilityFilter->setProperty(KEY_SYSTEM, getSystem().get());
  }
  ReachabilityFilter& search = *reachabilityFilter;
  // The per-job connections are made again for every job and cut by finish.
  search.setProperty(KEY_TRACESTORE, traceStore.get());
  search.setProperty(KEY_EXPRESSION_INFO, &normalisationInfo);
  bool silent = !options.progress;
  search.setProperty(KEY_SILENT, &silent);
  search.setProperty(KEY_JOB, &job);
  if (StatisticsCollector* statistics = job.getStatistics()) {
    search.setProperty(KEY_STATISTICS, statistics);
  }
  return search;
}

ModelChecker::SearchResult ModelChecker::searchReachable(AbstractJob& job,
                                                         const TCTLExpressionRef& property) {
  ReachabilityFilter& search = prepareReachability(job);

  std::unique_ptr<StopSink> sink;
  switch (options.trace) {
  case TraceKind::NONE:
  case TraceKind::SOME: sink = std::make_unique<StopSink>(search, costFunction); break;
  case TraceKind::SHORTEST:
  case TraceKind::FASTEST: sink = std::make_unique<MinCostSink>(search, costFunction); break;
  default: throw base::Bug("Cannot handle the requested trace type.");
  }

  FinishOnUnwind finisher{search};
  search.connect(sink.get());
  search.setProperty(KEY_EXPRESSION, property.get());
  search.setProperty(KEY_PRUNING, reinterpret_cast<void*>(pruningFunction));
  search.setProperty(KEY_PASSEDSIZE, &options.passedSize);
  search.initialise();
  search.put(reused ? nullptr : searchStart);
  finisher.done = true;
  search.finish();

  counts.explored = search.getExploredCount();
  counts.stored = search.getStoredCount();
  counts.peakHeld = search.getPeakHeldCount();
  counts.reused = reused;
  SearchResult result;
  if (model::GlobalState* found = sink->getFound()) {
    result.found = true;
    result.first = found->traceId;
    if (costFunction != nullptr) counts.goalCost = sink->getCost();
  }
  return result;
}

namespace {

// The keys a liveness search needs besides its property. With progress reports on, the job
// hears of every transition expanded, which is also where a front end can stop the search.
void configureLiveness(pipeline::Connectable& search, storage::ListFactory& lists,
                       model::System& system, const TraceStoreRef& store,
                       storage::NormalisationInfo& info, AbstractJob& job, bool progress) {
  search.setProperty(KEY_PASSEDLISTFACTORY, &lists);
  search.setProperty(KEY_SYSTEM, &system);
  search.setProperty(KEY_TRACESTORE, store.get());
  search.setProperty(KEY_EXPRESSION_INFO, &info);
  bool silent = !progress;
  search.setProperty(KEY_SILENT, &silent);
  search.setProperty(KEY_JOB, &job);
  if (StatisticsCollector* statistics = job.getStatistics()) {
    search.setProperty(KEY_STATISTICS, statistics);
  }
}

}  // namespace

template <class Search>
ModelChecker::SearchResult ModelChecker::runLivenessSearch(Search& search, AbstractJob& job,
                                                           const TCTLExpressionRef& property,
                                                           model::GlobalState* start) {
  TraceStopSink sink(&search);
  search.connect(&sink);
  FinishOnUnwind finisher{search};
  configureLiveness(search, livenessListFactory, *getSystem(), traceStore, normalisationInfo, job,
                    options.progress);
  search.setProperty(KEY_EXPRESSION, property.get());
  search.setProperty(KEY_PASSEDSIZE, &options.passedSize);  // receivers copy the value
  search.initialise();
  search.put(start);
  finisher.done = true;
  search.finish();
  return SearchResult{sink.found, sink.first, sink.second};
}

ModelChecker::SearchResult ModelChecker::searchLive(AbstractJob& job,
                                                    const TCTLExpressionRef& property) {
  LivenessChecker search(*configuration);
  SearchResult result = runLivenessSearch(search, job, property, searchStart);
  result.deadlock = search.reportedDeadlock();
  counts.explored = search.getExploredCount();
  counts.stored = search.getStoredCount();
  counts.peakHeld = counts.stored;
  counts.reused = false;
  return result;
}

ModelChecker::SearchResult ModelChecker::searchLeadsTo(AbstractJob& job,
                                                       const TCTLExpressionRef& property) {
  ReachabilityFilter& reachability = prepareReachability(job);
  LeadsToChecker search(reachability, *configuration);
  SearchResult result = runLivenessSearch(search, job, property, reused ? nullptr : searchStart);
  result.deadlock = search.reportedDeadlock();
  counts.explored = reachability.getExploredCount() + search.getLivenessExploredCount();
  counts.stored = reachability.getStoredCount();
  counts.peakHeld = reachability.getPeakHeldCount();
  counts.reused = reused;
  return result;
}

}  // namespace verifier

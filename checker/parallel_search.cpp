// The reachability search on several workers. This checker is worker 0 and runs on the
// calling thread; each helper is a checker of its own over its own compiled copy of the model,
// and runs on a thread of its own. Every worker keeps its own passed and waiting list, state
// pool and trace store, and stores only the states it owns (reachability/routing_filter.h); the
// memory budget is the process's one counter.
#include <climits>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "checker/checker_errors.h"
#include "checker/model_checker.h"
#include "exchange/state_exchange.h"
#include "parser/ast/expression.h"
#include "property/property_keys.h"
#include "reachability/reachability_filter.h"
#include "reachability/routing_filter.h"
#include "reachability/stop_sink.h"
#include "state/model_context.h"
#include "state/state_guard.h"

namespace verifier {

namespace {

// The job a helper's search holds: it reports no progress (worker 0 does) and has nothing to
// say to the client.
class HelperJob final : public AbstractJob {
public:
  HelperJob(int32_t kind, const Quill::expression_t& formula) : kind(kind), formula(formula) {}
  void setTraces(const base::Ref<Trace>&, const base::Ref<Trace>&) override {}
  void setStatus(int32_t) override {}
  int32_t getType() override { return kind; }
  Quill::expression_t getFormula() override { return formula; }
  StatisticsCollector* getStatistics() override { return nullptr; }
  void progress() override {}
  void initialState(model::GlobalState*) override {
    throw base::Bug("A helper's job has no initial state");
  }
  [[noreturn]] void error(const char* message) override { throw SystemException(message); }

private:
  int32_t kind;
  Quill::expression_t formula;
};

// The job worker 0's search holds: the client's job, whose progress it reports, without the
// statistics collector, which hears the sums of all workers instead (WorkerCounts).
class FirstWorkerJob final : public AbstractJob {
public:
  explicit FirstWorkerJob(AbstractJob& job) : job(job) {}
  void setTraces(const base::Ref<Trace>& first, const base::Ref<Trace>& second) override {
    job.setTraces(first, second);
  }
  void setStatus(int32_t status) override { job.setStatus(status); }
  int32_t getType() override { return job.getType(); }
  Quill::expression_t getFormula() override { return job.getFormula(); }
  StatisticsCollector* getStatistics() override { return nullptr; }
  void progress() override { job.progress(); }
  void initialState(model::GlobalState* state) override { job.initialState(state); }
  [[noreturn]] void error(const char* message) override {
    job.error(message);
    throw base::Bug("A job's error returned");
  }

private:
  AbstractJob& job;
};

// The counters of the search as a whole, summed over the workers' published counts: states
// explored, stored and waiting, under the names the sequential search registers them with.
class WorkerCounts final : public AbstractStatisticsProvider {
public:
  explicit WorkerCounts(const std::vector<ReachabilityFilter*>& searches) : searches(searches) {}
  ~WorkerCounts() override { setCollector(nullptr); }

  void attach(StatisticsCollector* target) {
    setCollector(target);
    if (target == nullptr) return;
    target->addStatistic(StatisticDescriptor{1, this, "Search", "Explored", "states", 0, 1, 1});
    target->addStatistic(
        StatisticDescriptor{2, this, "Passed/Waiting set", "Size", "states", 0, 1, 1});
    target->addStatistic(
        StatisticDescriptor{3, this, "Passed/Waiting set", "Load", "states", 0, 1, 1});
  }

  int32_t statisticValue(int32_t id) override {
    uint64_t sum = 0;
    for (const ReachabilityFilter* search : searches) {
      const ReachabilityFilter::PublishedCounts& counts = search->getPublished();
      switch (id) {
      case 1: sum += counts.explored.load(std::memory_order_relaxed); break;
      case 2: sum += counts.stored.load(std::memory_order_relaxed); break;
      case 3: sum += counts.waiting.load(std::memory_order_relaxed); break;
      default: throw base::Bug("Unknown statistics ID");
      }
    }
    return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
  }

private:
  const std::vector<ReachabilityFilter*>& searches;
};

// Hands the evaluation failures a helper meets to worker 0's listener, one at a time.
class SharedListener final : public model::EvaluationFailureListener {
public:
  explicit SharedListener(model::EvaluationFailureListener* target) : target(target) {}
  void evaluationFailed(const char* prefix, const std::exception& failure,
                        const std::string& where) override {
    std::lock_guard<std::mutex> lock(mutex);
    target->evaluationFailed(prefix, failure, where);
  }

private:
  model::EvaluationFailureListener* target;
  std::mutex mutex;
};

// Finishes every worker's search, however the run ended, so that states go back to their
// pools and the per-job connections are cut.
struct FinishAll {
  std::vector<ReachabilityFilter*>& searches;
  ~FinishAll() {
    for (ReachabilityFilter* search : searches) {
      search->setRouting(nullptr);
      search->finish();
    }
  }
};

}  // namespace

std::unique_ptr<StopSink> ModelChecker::sharedGoalSink(ReachabilityFilter& search) const {
  // A minimal-cost search goes on after a goal, each worker pruning by the cheapest goal it
  // found itself (costs only grow along a path, so no cheaper goal lies behind a state that
  // costs as much); the cheapest of all workers' goals is the answer.
  if (costFunction != nullptr) return std::make_unique<MinCostSink>(search, costFunction);
  return std::make_unique<StopSink>(search, nullptr);
}

int32_t ModelChecker::sharedPassedSize(uint32_t workers) const {
  // The bit-state tables share the one size among the workers, each holding a part.
  if (options.representation != Representation::UNDER) return options.passedSize;
  return std::max<int32_t>(options.passedSize / static_cast<int32_t>(workers), 1);
}

void ModelChecker::prepareHelpers(uint32_t workers) {
  while (helpers.size() + 1 < workers) {
    CheckerOptions own = options;
    own.workers = 1;
    // Each worker draws its own random order, the same for the same seed.
    own.seed = randomSeed + static_cast<uint32_t>(helpers.size()) + 1;
    helpers.push_back(new ModelChecker(getModel(), own));
  }
}

ModelChecker::SearchResult
ModelChecker::searchReachableInParallel(AbstractJob& job, const Quill::expression_t& formula,
                                        const TCTLExpressionRef& property) {
  const uint32_t n = searchWorkers;
  prepareHelpers(n);
  const int32_t kind = job.getType();

  // The helpers follow worker 0: the same start, extrapolation and exploration to continue.
  std::vector<int32_t> packedStart(searchStart->packedWords());
  searchStart->pack(packedStart.data());
  std::vector<ModelChecker*> workers{this};
  std::vector<TCTLExpressionRef> properties{property};
  for (uint32_t w = 1; w < n; ++w) {
    ModelChecker& helper = *helpers[w - 1];
    helper.searchWorkers = n;
    helper.shard = w;
    helper.traceShards = traceShards;
    if (!reused) helper.dropExploration();
    model::StateGuard start(helper.createState());
    start.get()->unpack(packedStart.data());
    helper.prepareExploration(start.take(), normalisationInfo, luUse);
    if (helper.reused != reused) throw base::Bug("The workers disagree on the exploration");
    TCTLExpressionRef own = helper.getCompiler().compileProperty(formula);
    properties.push_back(kind == PROPERTY_INVARIANTLY ? own->negate() : own);
    workers.push_back(&helper);
  }

  exchange::SharedMemoryExchange exchange(n);
  std::vector<std::unique_ptr<HelperJob>> helperJobs;
  std::vector<std::unique_ptr<StopSink>> sinks;
  std::vector<ReachabilityFilter*> searches;
  model::EvaluationFailureListener* listener = getContext().evaluationListener;
  std::unique_ptr<SharedListener> shared;
  if (listener != nullptr) {
    shared = std::make_unique<SharedListener>(listener);
    getContext().evaluationListener = shared.get();
  }
  struct ListenerBack {
    std::vector<ModelChecker*>& workers;
    model::EvaluationFailureListener* listener;
    ~ListenerBack() {
      workers[0]->getContext().evaluationListener = listener;
      for (size_t w = 1; w < workers.size(); ++w) {
        workers[w]->getContext().evaluationListener = nullptr;
      }
    }
  } listenerBack{workers, listener};
  FinishAll finisher{searches};
  FirstWorkerJob firstJob(job);
  WorkerCounts workerCounts(searches);
  int32_t passedSize = sharedPassedSize(n);
  for (uint32_t w = 0; w < n; ++w) {
    ModelChecker& worker = *workers[w];
    AbstractJob* workerJob = &firstJob;
    if (w > 0) {
      helperJobs.push_back(std::make_unique<HelperJob>(kind, formula));
      workerJob = helperJobs.back().get();
      worker.getContext().evaluationListener = shared.get();
    }
    ReachabilityFilter& search = worker.prepareReachability(*workerJob);
    searches.push_back(&search);
    search.setRouting(&exchange.endpoint(w), options.order == SearchOrder::BREADTH_FIRST);
    sinks.push_back(sharedGoalSink(search));
    search.connect(sinks.back().get());
    search.setProperty(KEY_EXPRESSION, properties[w].get());
    search.setProperty(KEY_PRUNING, reinterpret_cast<void*>(pruningFunction));
    search.setProperty(KEY_PASSEDSIZE, &passedSize);
    search.initialise();
  }

  workerCounts.attach(job.getStatistics());

  std::vector<std::exception_ptr> failures(n);
  auto run = [&](uint32_t w) {
    try {
      searches[w]->put(workers[w]->reused ? nullptr : workers[w]->searchStart);
    } catch (...) {
      failures[w] = std::current_exception();
      exchange.endpoint(w).stop();
    }
  };
  {
    std::vector<std::jthread> threads;
    for (uint32_t w = 1; w < n; ++w) threads.emplace_back(run, w);
    run(0);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  // A stopped search leaves states on their way between workers: they are stored, so that
  // the next property that continues the exploration sees them, and states handed over to
  // expand are expanded, their successors sent in turn, until nothing is on its way.
  for (bool arrived = true; arrived;) {
    for (ReachabilityFilter* search : searches) search->sendPending();
    arrived = false;
    for (ReachabilityFilter* search : searches) arrived = search->storePending() || arrived;
  }

  counts.workers = n;
  counts.reused = reused;
  SearchResult result;
  int32_t cheapest = STOP_SINK_NO_COST;
  for (uint32_t w = 0; w < n; ++w) {
    ReachabilityFilter& search = *searches[w];
    counts.explored += search.getExploredCount();
    counts.stored += search.getStoredCount();
    counts.peakHeld += search.getPeakHeldCount();
    counts.storedPerWorker.push_back(search.getStoredCount());
    if (const RoutingFilter* routing = search.getRouting()) counts.sent += routing->getStatesSent();
    model::GlobalState* found = sinks[w]->getFound();
    if (found != nullptr && (!result.found || sinks[w]->getCost() < cheapest)) {
      result.found = true;
      result.first = found->traceId;
      cheapest = sinks[w]->getCost();
    }
  }
  if (result.found && costFunction != nullptr) counts.goalCost = cheapest;
  return result;
}

}  // namespace verifier

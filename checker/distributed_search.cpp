// The reachability search over the processes of a distributed run: each process (rank) is one
// worker with its own compiled model, passed and waiting list and trace store, and stores only
// the states it owns (reachability/routing_filter.h); states cross between processes through
// the group's exchange. Rank 0 drives: it announces the search, gathers what every rank found
// and counted, and brings the trace entries it needs from the ranks that hold them.
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/interrupt.h"
#include "base/memory_budget.h"
#include "checker/checker_errors.h"
#include "checker/model_checker.h"
#include "exchange/group.h"
#include "property/property_keys.h"
#include "reachability/reachability_filter.h"
#include "reachability/routing_filter.h"
#include "reachability/stop_sink.h"

namespace verifier {

namespace {

// How a rank's part of the search ended.
enum Failure : int64_t { NONE = 0, MEMORY = 1, INTERRUPTED = 2, OTHER = 3 };

// The words of each rank's record, gathered once the search is over.
enum Field { FAILURE, FOUND, COST, TRACE, EXPLORED, STORED, SENT, BATCHES, WORDS, FIELDS };

Failure failureOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return MEMORY;
  } catch (const base::Interrupted&) {
    return INTERRUPTED;
  } catch (...) {
    return OTHER;
  }
}

// Cuts the per-search connections of the search (once there is one) however the run ends.
struct Unrouted {
  ReachabilityFilter*& search;
  ~Unrouted() {
    if (search == nullptr) return;
    search->setRouting(nullptr);
    search->finish();
  }
};

}  // namespace

ModelChecker::SearchResult ModelChecker::searchDistributed(AbstractJob& job,
                                                           const TCTLExpressionRef& property) {
  exchange::Group& group = commands->group();
  const uint32_t ranks = group.size();
  const bool root = commands->isRoot();
  const int32_t kind = job.getType();

  // Every rank says it is here, for which kind of property, and whether it would continue
  // its stored exploration; the exploration goes on only where all of them would.
  if (root) {
    commands->send(RankCommand::SEARCH);
  } else {
    std::vector<int32_t> command = commands->receive();
    if (command[0] != static_cast<int32_t>(RankCommand::SEARCH)) {
      commands->unread(std::move(command));
      throw SearchAbandoned();
    }
  }
  const std::vector<std::vector<int64_t>> present = group.gatherAll({1, reused ? 1 : 0, kind});
  bool allReused = true;
  for (uint32_t r = 0; r < ranks; ++r) {
    if (present[r][0] == 0 || present[r][2] != kind) {
      if (!root) throw SearchAbandoned();
      throw SystemException(
          ("Rank " + std::to_string(r) + " could not take part in the search").c_str());
    }
    allReused = allReused && present[r][1] == 1;
  }
  if (reused && !allReused) {
    model::GlobalState* start = searchStart->clone();
    dropExploration();
    prepareExploration(start, storage::NormalisationInfo(normalisationInfo), luUse);
  }

  std::unique_ptr<exchange::GroupEndpoint> endpoint = group.openExchange();
  ReachabilityFilter* search = nullptr;
  std::unique_ptr<StopSink> sink;
  std::exception_ptr failure;
  {
    Unrouted unrouted{search};
    int32_t passedSize = sharedPassedSize(ranks);
    // From here on a rank that fails still takes its part in the exchange, so that the others
    // are not left waiting for it.
    try {
      search = &prepareReachability(job);
      sink = sharedGoalSink(*search);
      search->setRouting(endpoint.get(), options.order == SearchOrder::BREADTH_FIRST);
      search->connect(sink.get());
      search->setProperty(KEY_EXPRESSION, property.get());
      search->setProperty(KEY_PRUNING, reinterpret_cast<void*>(pruningFunction));
      search->setProperty(KEY_PASSEDSIZE, &passedSize);
      search->initialise();
      search->put(reused ? nullptr : searchStart);
    } catch (...) {
      // The other ranks stop too; this one waits until they all know.
      failure = std::current_exception();
      endpoint->stop();
      while (!endpoint->over()) endpoint->wait();
    }

    // States still on their way (a stopped search leaves some) are stored, so that the next
    // property that continues the exploration sees them, and so that none is left in the
    // exchange when it closes. A rank that failed only drops what arrives.
    endpoint->resume();
    bool storing = !failure;
    for (;;) {
      bool arrived = false;
      try {
        if (storing) search->sendPending();
        arrived = storing ? search->storePending() : endpoint->discard();
      } catch (...) {
        if (!failure) failure = std::current_exception();
        storing = false;
        arrived = true;
      }
      if (arrived) continue;
      endpoint->idle();
      if (endpoint->over()) break;
      endpoint->wait();
    }
  }
  const exchange::Traffic traffic = endpoint->traffic();
  endpoint.reset();

  std::vector<int64_t> record(FIELDS, 0);
  record[FAILURE] = failure ? failureOf(failure) : NONE;
  if (model::GlobalState* found = sink ? sink->getFound() : nullptr) {
    record[FOUND] = 1;
    record[COST] = sink->getCost();
    record[TRACE] = found->traceId;
  }
  if (search != nullptr) {
    record[EXPLORED] = static_cast<int64_t>(search->getExploredCount());
    record[STORED] = search->getStoredCount();
    if (const RoutingFilter* routing = search->getRouting()) {
      record[SENT] = static_cast<int64_t>(routing->getStatesSent());
    }
  }
  record[BATCHES] = static_cast<int64_t>(traffic.batchesSent);
  record[WORDS] = static_cast<int64_t>(traffic.wordsSent);
  const std::vector<std::vector<int64_t>> all = group.gatherAll(record);

  for (uint32_t r = 0; r < ranks; ++r) {
    if (all[r][FAILURE] == NONE) continue;
    counts.failedRank = static_cast<int32_t>(r);
    if (failure) std::rethrow_exception(failure);
    if (!root) throw SearchAbandoned();
    if (all[r][FAILURE] == MEMORY) throw base::MemoryBudgetExceeded();
    if (all[r][FAILURE] == INTERRUPTED) throw base::Interrupted();
    throw SystemException(("The search failed on rank " + std::to_string(r)).c_str());
  }

  counts.workers = ranks;
  counts.ranks = ranks;
  counts.reused = reused;
  SearchResult result;
  int64_t cheapest = 0;
  for (uint32_t r = 0; r < ranks; ++r) {
    counts.explored += static_cast<uint64_t>(all[r][EXPLORED]);
    counts.stored += static_cast<uint32_t>(all[r][STORED]);
    counts.storedPerWorker.push_back(static_cast<uint32_t>(all[r][STORED]));
    counts.sent += static_cast<uint64_t>(all[r][SENT]);
    counts.sentPerRank.push_back(static_cast<uint64_t>(all[r][SENT]));
    counts.batchesSent += static_cast<uint64_t>(all[r][BATCHES]);
    counts.bytesSent += static_cast<uint64_t>(all[r][WORDS]) * sizeof(int32_t);
    if (all[r][FOUND] == 1 && (!result.found || all[r][COST] < cheapest)) {
      result.found = true;
      result.first = static_cast<int32_t>(all[r][TRACE]);
      cheapest = all[r][COST];
    }
  }
  if (result.found && costFunction != nullptr) counts.goalCost = static_cast<int32_t>(cheapest);
  // Every rank knows whether a trace is wanted (the same options) and where it ends.
  if (result.found && traceStore) fetchTrace(result.first);
  if (!root) return SearchResult();
  return result;
}

void ModelChecker::fetchTrace(int32_t goal) {
  exchange::Group& group = commands->group();
  const auto ranks = static_cast<int32_t>(group.size());
  std::vector<int32_t> asked;
  if (commands->isRoot()) {
    for (int32_t id = goal; id != NO_TRACE; id = traceShards->parentOf(id)) {
      if (traceShards->holds(id)) continue;
      asked = {id};
      group.broadcast(asked, 0);
      std::vector<int32_t> description;
      group.broadcast(description, static_cast<uint32_t>(id % ranks));
      traceShards->adopt(id, description);
    }
    asked = {NO_TRACE};
    group.broadcast(asked, 0);
    return;
  }
  for (;;) {
    group.broadcast(asked, 0);
    if (asked.empty() || asked[0] == NO_TRACE) return;
    const int32_t id = asked[0];
    const auto holder = static_cast<uint32_t>(id % ranks);
    std::vector<int32_t> description;
    if (holder == group.rank()) description = traceShards->describe(id);
    group.broadcast(description, holder);
  }
}

}  // namespace verifier

#include "reachability/reachability_filter.h"

#include <algorithm>

#include "base/errors.h"
#include "base/memory_budget.h"
#include "exchange/state_exchange.h"
#include "model/edge_array_table.h"
#include "property/property_keys.h"
#include "reachability/query_filter.h"
#include "reachability/reachability_fork.h"
#include "reachability/routing_filter.h"
#include "reachability/sorting_filter.h"
#include "storage/list_factories.h"
#include "successor/configured_element.h"
#include "successor/expansion_filter.h"
#include "successor/successor_to_global_state_filter.h"

namespace verifier {

namespace {

const char FILTER_PROGRESS[] = "progress-filter";
const char FILTER_SORTING[] = "sorting-filter";

}  // namespace

ReachabilityFilter::ReachabilityFilter(const FilterConfiguration& configuration) {
  using StateFilter = pipeline::Filter<model::GlobalState, model::GlobalState>;
  normalisation =
      createConfiguredElement<StateFilter>(configuration, FILTER_NORMALISATION, members);
  expansionElement = new ExpansionFilter(configuration);
  members.add(expansionElement);
  delay = createConfiguredElement<TransitionFilter>(configuration, FILTER_DELAY, members);
  query = new QueryFilter;
  members.add(query);
  successor =
      createConfiguredElement<TransitionFilter>(configuration, FILTER_NEW_SUCCESSOR, members);
  transition = createConfiguredElement<pipeline::Filter<model::GlobalState, model::Transition>>(
      configuration, FILTER_NEW_TRANSITION, members);
  progress = createConfiguredElement<TransitionFilter>(configuration, FILTER_PROGRESS, members);
  traceStore = createConfiguredElement<TransitionFilter>(configuration, FILTER_TRACESTORE, members);
  fork = new ReachabilityFork;
  members.add(fork);
  toState = new SuccessorToGlobalStateFilter;
  members.add(toState);
  sorting = createConfiguredElement<SortingFilter>(configuration, FILTER_SORTING, members);
  if (sorting != nullptr) {
    observerHead = new pipeline::ObservableFilter<model::GlobalState>(sorting);
    members.add(observerHead);
  }
}

ReachabilityFilter::~ReachabilityFilter() { setCollector(nullptr); }

int32_t ReachabilityFilter::statisticValue(int32_t id) {
  if (id != 1) throw base::Bug("Unknown statistics ID");
  return explored > INT32_MAX ? INT32_MAX : static_cast<int32_t>(explored);
}

void ReachabilityFilter::setProperty(const char* key, void* value) {
  if (key == KEY_STOP) {
    stop = true;
  } else if (key == KEY_SILENT) {
    silent = *static_cast<bool*>(value);
  } else if (key == KEY_REUSE) {
    reuse = *static_cast<bool*>(value);
  } else if (key == KEY_SYSTEM) {
    system = static_cast<model::System*>(value);
  } else if (key == KEY_STATISTICS) {
    auto* collector = static_cast<StatisticsCollector*>(value);
    setCollector(collector);
    if (collector != nullptr) {
      collector->addStatistic(StatisticDescriptor{1, this, "Search", "Explored", "states",
                                                  /*firstFlag=*/0, /*secondFlag=*/1,
                                                  /*option=*/1});
    }
  } else if (key == KEY_TRACESTORE) {
    traceWanted = value != nullptr;
  } else if (key == KEY_PWLISTFACTORY) {
    if (pwList == nullptr) {
      pwList = static_cast<const storage::ListFactory*>(value)->createPassedWaitingList();
      members.add(pwList);
      setProperty(KEY_PWLIST, pwList);
    }
  }
  members.setPropertyAll(key, value);
}

void ReachabilityFilter::connect(pipeline::Sink<model::GlobalState>* sink) {
  next = sink;
  query->connect(sink);
}

void ReachabilityFilter::initialise() {
  if (pwList == nullptr || !system || transition == nullptr) {
    throw base::Bug("The reachability search needs a passed and waiting list, a system and a "
                    "transition filter");
  }
  head = transition;
  if (observerHead != nullptr) {
    observerHead->connect(transition);
    head = observerHead;
  }

  // transition -> [progress] -> successor -> [sorting] -> [trace store] -> delay -> state
  pipeline::Generator<model::Transition>* tail = transition;
  startEntry = nullptr;
  TransitionFilter* const chain[] = {silent ? nullptr : progress, successor, sorting,
                                     traceWanted ? traceStore : nullptr, delay};
  for (TransitionFilter* element : chain) {
    if (element == nullptr) continue;
    tail->connect(element);
    tail = element;
  }
  tail->connect(toState);
  startEntry = delay != nullptr ? static_cast<pipeline::Sink<model::Transition>*>(delay) : toState;

  // state -> normalisation -> [routing] -> fork -> (list, query -> next)
  routing.reset();
  pipeline::Sink<model::GlobalState>* store = fork;
  if (endpoint != nullptr) {
    routing = std::make_unique<RoutingFilter>(*endpoint, *system);
    routing->connect(fork);
    routing->setExpansion(head);
    store = routing.get();
  }
  if (normalisation != nullptr) {
    toState->connect(normalisation);
    normalisation->connect(store);
  } else {
    toState->connect(store);
  }
  fork->connect(pwList);
  fork->setSecond(query);
  query->connect(next);

  expansion = nullptr;
  if (reuse) {
    expansion = expansionElement;
    expansion->connect(query);
  }
  CompoundFilter::initialise();
}

void ReachabilityFilter::finish() {
  CompoundFilter::finish();
  next = nullptr;
  query->connect(nullptr);
  members.setPropertyAll(KEY_JOB, nullptr);
  members.setPropertyAll(KEY_STATISTICS, nullptr);
  setCollector(nullptr);
  members.setPropertyAll(KEY_TRACESTORE, nullptr);
}

void ReachabilityFilter::setRouting(exchange::Endpoint* given, bool levels) {
  endpoint = given;
  byLevels = levels;
}

uint64_t ReachabilityFilter::getExploredCount() const {
  return explored + (routing != nullptr ? routing->getStatesExpanded() : 0);
}

void ReachabilityFilter::sendPending() {
  if (routing != nullptr) routing->flush();
}

bool ReachabilityFilter::storePending() { return routing != nullptr && routing->deliver(); }

bool ReachabilityFilter::put(model::GlobalState* start) {
  stop = false;
  explored = 0;
  if (start != nullptr && endpoint != nullptr && endpoint->self() != 0) {
    pwList->clear();  // the start state enters at worker 0
  } else if (start != nullptr) {
    pwList->clear();
    model::GlobalState* copy = start->clone();
    copy->searchMark = 1;
    model::Transition item{copy, model::emptyEdgeArray()};
    startEntry->put(&item);
  } else if (expansion != nullptr) {
    std::unique_ptr<pipeline::Source<storage::GlobalStateReference*>> stored(pwList->enumerate());
    storage::GlobalStateReference* reference = nullptr;
    while (stored && !stop && stored->get(reference)) expansion->put(reference);
  }

  if (routing != nullptr) {
    publish();
    if (byLevels) {
      exploreByLevels();
    } else {
      exploreAsWorker();
    }
    return true;
  }
  while (!stop && expandNext()) {}
  return true;
}

namespace {

// How many states a worker expands between two looks at its inbox: often enough that the
// states others send do not pile up, seldom enough that the lock costs nothing.
constexpr uint32_t DELIVER_EVERY = 64;

}  // namespace

model::GlobalState* ReachabilityFilter::takeWaiting() {
  storage::GlobalStateReference* reference = nullptr;
  if (!pwList->get(reference)) return nullptr;
  model::GlobalState* state = system->createState();
  reference->getState(*state);
  reference->release(state->searchMark == 0);
  return state;
}

bool ReachabilityFilter::expandNext() {
  model::GlobalState* state = takeWaiting();
  if (state == nullptr) return false;
  // Between two states nothing is half done: the place to give up when memory runs out.
  if (base::isOverMemoryBudget()) {
    state->release();
    throw base::MemoryBudgetExceeded();
  }
  ++explored;
  head->put(state);
  return true;
}

uint32_t ReachabilityFilter::shareWork(uint32_t available) {
  // Fewer states are not worth a batch; more in one go would leave this worker idle instead.
  constexpr uint32_t FEWEST = 32;
  constexpr uint32_t MOST = 256;
  if (available < FEWEST) return 0;
  const int32_t hungry = endpoint->hungryWorker();
  if (hungry < 0) return 0;
  sharing.clear();
  const uint32_t count = std::min(available / 2, MOST);
  while (sharing.size() < count) {
    model::GlobalState* state = takeWaiting();
    if (state == nullptr) break;
    sharing.push_back(state);
  }
  const auto shared = static_cast<uint32_t>(sharing.size());
  routing->handOver(static_cast<uint32_t>(hungry), sharing);
  sharing.clear();
  return shared;
}

void ReachabilityFilter::publish() {
  published.explored.store(getExploredCount(), std::memory_order_relaxed);
  published.stored.store(pwList->storedCount(), std::memory_order_relaxed);
  published.waiting.store(pwList->size(), std::memory_order_relaxed);
}

void ReachabilityFilter::exploreAsWorker() {
  uint32_t sinceDelivery = 0;
  for (;;) {
    if (stop) {
      // The stop reaches every worker; over() says when it has.
      endpoint->stop();
      while (!endpoint->over()) endpoint->wait();
      return;
    }
    if (endpoint->stopped()) return;
    if (expandNext()) {
      if (++sinceDelivery == DELIVER_EVERY) {
        sinceDelivery = 0;
        routing->deliver();
        shareWork(pwList->size());
        publish();
      }
      continue;
    }
    // Nothing of its own to expand: hand on what was computed, then look for work.
    publish();
    routing->flush();
    if (routing->deliver()) continue;
    endpoint->idle();
    endpoint->setHungry(true);
    while (!endpoint->over()) {
      if (routing->deliver()) break;
      endpoint->wait();
    }
    endpoint->setHungry(false);
    if (endpoint->over()) return;
  }
}

void ReachabilityFilter::exploreByLevels() {
  // The states waiting when a level starts are that level's: the list hands out in the order
  // states came in, and every state put during the level is a successor. (A state of the
  // level that a successor covers gives up its place, so a level may end one state early or
  // late; that changes the order a little, never what is found.)
  do {
    uint32_t level = pwList->size();
    uint32_t sinceDelivery = 0;
    while (level > 0 && !stop && !endpoint->stopped() && expandNext()) {
      --level;
      if (++sinceDelivery == DELIVER_EVERY) {
        sinceDelivery = 0;
        routing->deliver();
        level -= shareWork(level);
        publish();
      }
    }
    if (stop) endpoint->stop();
    if (endpoint->stopped()) return;
    // The level is over once every worker expanded its part, and what others handed it, and
    // every successor arrived.
    publish();
    routing->flush();
    endpoint->idle();
    endpoint->setHungry(true);
    while (!endpoint->over()) {
      if (routing->deliver()) {
        if (stop) endpoint->stop();
        routing->flush();
        endpoint->idle();
        endpoint->setHungry(true);
      } else {
        endpoint->wait();
      }
    }
    endpoint->setHungry(false);
    if (stop) endpoint->stop();
  } while (endpoint->nextLevel(pwList->size() > 0));
}

}  // namespace verifier

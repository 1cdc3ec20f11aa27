#include "reachability/reachability_filter.h"

#include "base/errors.h"
#include "base/memory_budget.h"
#include "model/edge_array_table.h"
#include "property/property_keys.h"
#include "reachability/query_filter.h"
#include "reachability/reachability_fork.h"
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

  // state -> normalisation -> fork -> (list, query -> next)
  if (normalisation != nullptr) {
    toState->connect(normalisation);
    normalisation->connect(fork);
  } else {
    toState->connect(fork);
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

bool ReachabilityFilter::put(model::GlobalState* start) {
  stop = false;
  explored = 0;
  if (start != nullptr) {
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

  storage::GlobalStateReference* reference = nullptr;
  while (!stop && pwList->get(reference)) {
    // Between two states nothing is half done: the place to give up when memory runs out.
    base::checkMemoryBudget();
    model::GlobalState* state = system->createState();
    reference->getState(*state);
    reference->release(state->searchMark == 0);
    ++explored;
    head->put(state);
  }
  return true;
}

}  // namespace verifier

#include "liveness/liveness_checker.h"

#include <cassert>

#include "base/errors.h"
#include "base/memory_budget.h"
#include "liveness/convex_delay_filter.h"
#include "liveness/deadlock_detector.h"
#include "liveness/dfs_stack.h"
#include "liveness/restricted_delay_filter.h"
#include "liveness/unboundedness_detector.h"
#include "liveness/waiting_stack.h"
#include "model/edge_array_table.h"
#include "property/property_keys.h"
#include "property/tctl_expression.h"
#include "storage/list_factories.h"
#include "successor/configured_element.h"
#include "successor/enumerating_transition_filter.h"
#include "successor/successor_to_global_state_filter.h"
#include "successor/successor_wrapper_filter.h"

namespace verifier {

namespace {

// The configuration's normalisation filter lifted to transitions, or null when the
// configuration has none.
SUCCESSORWrapperFilter* createNormaliser(const FilterConfiguration& configuration) {
  pipeline::Connectable* made = configuration.create(FILTER_NORMALISATION);
  if (made == nullptr) return nullptr;
  auto* filter = dynamic_cast<SUCCESSORWrapperFilter::StateFilter*>(made);
  if (filter == nullptr) {
    delete made;
    throw base::Bug("Filter \"%s\" has the wrong item types", FILTER_NORMALISATION);
  }
  return new SUCCESSORWrapperFilter(filter);
}

}  // namespace

LivenessChecker::LivenessChecker(const FilterConfiguration& configuration) {
  waitingStack = new WaitingStack;
  members.add(waitingStack);
  dfsStack = new DFSStack;
  members.add(dfsStack);
  transitionFilter = new EnumeratingTransitionFilter;
  members.add(transitionFilter);
  toState = new SuccessorToGlobalStateFilter;
  members.add(toState);
  successorFilter =
      createConfiguredElement<TransitionFilter>(configuration, FILTER_NEW_SUCCESSOR, members);
  traceFilter =
      createConfiguredElement<TransitionFilter>(configuration, FILTER_TRACESTORE, members);
  normaliser = createNormaliser(configuration);
  members.add(normaliser);
  deadlockDetector = new DeadlockDetector;
  members.add(deadlockDetector);
  unboundednessDetector = new UnboundednessDetector;
  members.add(unboundednessDetector);
  fanOut = new pipeline::While<model::Transition>;
  members.add(fanOut);
  exactFanOut = new pipeline::While<model::Transition>;
  members.add(exactFanOut);
  restrictedDelay = new RestrictedDelayFilter;
  members.add(restrictedDelay);
  convexDelay = new ConvexDelayFilter;
  members.add(convexDelay);

  // The fixed part of the wiring; what depends on the settings is done by initialise. A new
  // state's transitions are queued before the detectors look at it, so that the deadlock
  // detector finds them on the waiting stack rather than enumerating them a second time; the
  // detectors still report after the depth-first stack and in their own order, and a report
  // empties the waiting stack.
  //
  // The unboundedness detector looks at each state before it is extrapolated. Extrapolation
  // may drop an upper bound that an invariant or the property put on a clock (the lower/upper
  // extrapolation drops every bound above the clock's lower-bound constant), and the state
  // would then look as if time could pass in it for ever.
  fanOut->connect(dfsStack);
  fanOut->connect(toState);
  fanOut->connect(deadlockDetector);
  exactFanOut->connect(unboundednessDetector);
  toState->connect(transitionFilter);
  transitionFilter->connect(waitingStack);
  deadlockDetector->takeTransitionsFrom(waitingStack);
}

LivenessChecker::~LivenessChecker() { setCollector(nullptr); }

int32_t LivenessChecker::statisticValue(int32_t id) {
  uint64_t value = 0;
  switch (id) {
  case 1: value = dfsStack->getPushCount(); break;
  case 2: value = dfsStack->getPassedCount(); break;
  case 3: value = dfsStack->depth(); break;
  default: throw base::Bug("Unknown statistics ID");
  }
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

void LivenessChecker::setProperty(const char* key, void* value) {
  CompoundFilter::setProperty(key, value);
  if (key == KEY_STOP) {
    stop = true;
  } else if (key == KEY_EXPRESSION) {
    const auto* property = static_cast<TCTLExpression*>(value);
    delayFilter = property == nullptr        ? nullptr
                  : property->isConstraint() ? static_cast<TransitionFilter*>(convexDelay)
                                             : restrictedDelay;
  } else if (key == KEY_PASSEDLISTFACTORY) {
    if (passedList == nullptr) {
      passedList = static_cast<const storage::ListFactory*>(value)->createPassedList();
      members.add(passedList);
      setProperty(KEY_PASSEDLIST, passedList);
    }
  } else if (key == KEY_TRACESTORE) {
    traceWanted = value != nullptr;
  } else if (key == KEY_JOB) {
    job = static_cast<AbstractJob*>(value);
  } else if (key == KEY_SILENT) {
    silent = *static_cast<bool*>(value);
  } else if (key == KEY_STATISTICS) {
    auto* collector = static_cast<StatisticsCollector*>(value);
    setCollector(collector);
    if (collector != nullptr) {
      const char* const names[] = {"Explored", "Stored", "Depth"};
      for (int32_t id = 1; id <= 3; ++id) {
        collector->addStatistic(StatisticDescriptor{id, this, "Liveness", names[id - 1], "states",
                                                    /*firstFlag=*/0,
                                                    /*secondFlag=*/1, /*option=*/1});
      }
    }
  }
}

void LivenessChecker::initialise() {
  if (successorFilter == nullptr || delayFilter == nullptr) {
    throw base::Bug("The liveness search needs a successor filter and a property");
  }
  pipeline::Generator<model::Transition>* tail = successorFilter;
  if (traceWanted && traceFilter != nullptr) {
    tail->connect(traceFilter);
    tail = traceFilter;
  }
  tail->connect(delayFilter);
  tail = delayFilter;
  tail->connect(exactFanOut);
  tail = exactFanOut;
  if (normaliser != nullptr) {
    tail->connect(normaliser);
    tail = normaliser;
  }
  tail->connect(fanOut);
  dfsStack->connect(next);
  deadlockDetector->connect(next);
  unboundednessDetector->connect(next);
  CompoundFilter::initialise();
}

void LivenessChecker::finish() {
  setCollector(nullptr);
  dfsStack->clear();
  waitingStack->clear();
  if (passedList != nullptr) passedList->clear();
}

bool LivenessChecker::put(model::GlobalState* start) {
  stop = false;
  dfsStack->setSource(DFSStack::NO_SOURCE);
  model::Transition first{start->clone(), model::emptyEdgeArray()};
  delayFilter->put(&first);
  while (!stop) {
    // Between two transitions nothing is half done: the place to give up when memory runs out.
    base::checkMemoryBudget();
    model::Transition pending{};
    if (!waitingStack->get(pending)) {
      while (dfsStack->depth() > 0) dfsStack->pop();
      return true;
    }
    // The transitions above this one belonged to states whose exploration is now complete.
    while (dfsStack->topState() != pending.state) dfsStack->pop();
    dfsStack->setSource(dfsStack->depth() - 1);
    if (job != nullptr && !silent) job->progress();
    model::Transition item{pending.state->clone(), pending.edges};
    successorFilter->put(&item);
  }
  dfsStack->clear();
  waitingStack->clear();
  return true;
}

uint64_t LivenessChecker::getExploredCount() const { return dfsStack->getPushCount(); }

uint32_t LivenessChecker::getStoredCount() const { return dfsStack->getPassedCount(); }

bool LivenessChecker::reportedDeadlock() const { return deadlockDetector->getReportCount() != 0; }

}  // namespace verifier

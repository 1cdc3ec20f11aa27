/*
 * Turns the storage settings into a concrete list by choosing a state set, a waiting order and a
 * list type. The representation decides the set, the search order decides between stack and queue,
 * and sweepLine switches to the layered list. Finished lists pass through withReduce, which tells
 * them whether zones are kept compactly; the bit-state passed and waiting list is returned without
 * that step.
 */
#include "storage/list_factories.h"

#include "base/errors.h"
#include "model/system.h"
#include "property/property_keys.h"
#include "storage/bit_state_hashing_passed_waiting_list.h"
#include "storage/bit_state_passed_list.h"
#include "storage/convex_hull_state_set.h"
#include "storage/shared_state_set.h"
#include "storage/simple_passed_waiting_list.h"
#include "storage/storage_state_set.h"
#include "storage/sweep_line_passed_waiting_list.h"

namespace storage {

using verifier::Representation;
using verifier::SearchOrder;

namespace {

// A stack hands out the newest state first and so searches depth first; a queue hands out the
// oldest first and so searches breadth first.
template <class T> StateOrder<T>* createOrder(bool depthFirst) {
  if (depthFirst) return new StackOrder<T>();
  return new QueueOrder<T>();
}

// Tells a new list whether the compact representation is in use.
template <class List> List* withReduce(List* list, Representation representation) {
  // The list receives the address of this local, which is valid during the setProperty call alone,
  // so the flag has to be read there and the pointer not kept.
  bool reduce = representation == Representation::COMPACT;
  list->setProperty(verifier::KEY_REDUCE, &reduce);
  return list;
}

bool isDepthFirst(SearchOrder order) {
  switch (order) {
  case SearchOrder::BREADTH_FIRST: return false;
  case SearchOrder::DEPTH_FIRST:
  case SearchOrder::RANDOM_DEPTH_FIRST: return true;
  }
  // Reached by a value outside the enum, since the switch has no default.
  throw base::Bug("Order not supported");
}

// Whether the representation stores zones in convex hulls; Bug for one no list supports.
bool isConvexHull(Representation representation) {
  switch (representation) {
  case Representation::DBM:
  case Representation::COMPACT:
  case Representation::UNDER: return false;
  case Representation::OVER: return true;
  case Representation::UNSUPPORTED: break;
  }
  throw base::Bug("Representation not supported");
}

}  // namespace

PassedWaitingList* ListFactory::createPassedWaitingList() const {
  const Representation representation = settings.representation;
  // Both checks run before anything is allocated, so an unsupported representation or order throws
  // without leaving a half-built list behind.
  const bool hull = isConvexHull(representation);
  const bool depthFirst = isDepthFirst(settings.order);

  // Tested before sweepLine, so UNDER gives the bit-state list even when a sweep line is asked
  // for.
  if (representation == Representation::UNDER) {
    using List = BitStateHashingPassedWaitingList<void const*>;
    return new List(new SharedStateSet(), createOrder<List::Item>(depthFirst));
  }
  if (settings.sweepLine) {
    // Layers come and go, so their sets intern their parts rather than keep shared storages.
    StateSet<void const*>* set =
        hull ? static_cast<StateSet<void const*>*>(new ConvexHullStateSet()) : new SharedStateSet();
    using List = SweepLinePassedWaitingList<void const*>;
    const List::MeasureList none;
    auto* list = new List(createOrder<void const*>(depthFirst), set,
                          settings.system != nullptr ? settings.system->progressMeasures : none,
                          settings.diagnostics);
    return withReduce(list, representation);
  }
  // The cast gives both branches of the conditional a common type; two pointers to unrelated
  // derived classes would not compile.
  StateSet<void const*>* set =
      hull ? static_cast<StateSet<void const*>*>(new ConvexHullStateSet()) : new StorageStateSet();
  auto* list = new SimplePassedWaitingList<void const*>(set, createOrder<void const*>(depthFirst));
  return withReduce(list, representation);
}

// The order and sweepLine settings play no part here, as a passed list has no waiting states to
// arrange.
PassedList* ListFactory::createPassedList() const {
  const Representation representation = settings.representation;
  PassedList* list = nullptr;
  switch (representation) {
  case Representation::DBM:
  case Representation::COMPACT:
    list = new SimplePassedList<void const*>(new StorageStateSet());
    break;
  case Representation::UNDER: list = new BitStatePassedList(); break;
  case Representation::OVER:
    list = new SimplePassedList<void const*>(new ConvexHullStateSet());
    break;
  default: throw base::Bug("Representation not supported");
  }
  return withReduce(list, representation);
}

}  // namespace storage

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

namespace {

template <class T> StateOrder<T>* createOrder(bool depthFirst) {
  if (depthFirst) return new StackOrder<T>();
  return new QueueOrder<T>();
}

// Tells a new list whether the compact representation is in use.
template <class List> List* withReduce(List* list, int32_t representation) {
  bool reduce = representation == 1;
  list->setProperty(verifier::KEY_REDUCE, &reduce);
  return list;
}

}  // namespace

PassedWaitingList* ListFactory::createPassedWaitingList() const {
  const int32_t representation = settings.representation;
  if (representation > 3) throw base::Bug("Representation not supported");
  if (settings.order < 0 || settings.order > 2) throw base::Bug("Order not supported");
  const bool depthFirst = settings.order != 0;

  if (representation == 2) {
    using List = BitStateHashingPassedWaitingList<void const*>;
    return new List(new SharedStateSet(), createOrder<List::Item>(depthFirst));
  }
  if (representation < 0) throw base::Bug("Representation not supported");
  if (settings.sweepLine) {
    // Layers come and go, so their sets intern their parts rather than keep shared storages.
    StateSet<void const*>* set = representation == 3
                                     ? static_cast<StateSet<void const*>*>(new ConvexHullStateSet())
                                     : new SharedStateSet();
    using List = SweepLinePassedWaitingList<void const*>;
    const List::MeasureList none;
    auto* list = new List(createOrder<void const*>(depthFirst), set,
                          settings.system != nullptr ? settings.system->progressMeasures : none,
                          settings.diagnostics);
    return withReduce(list, representation);
  }
  StateSet<void const*>* set = representation == 3
                                   ? static_cast<StateSet<void const*>*>(new ConvexHullStateSet())
                                   : new StorageStateSet();
  auto* list = new SimplePassedWaitingList<void const*>(set, createOrder<void const*>(depthFirst));
  return withReduce(list, representation);
}

PassedList* ListFactory::createPassedList() const {
  const int32_t representation = settings.representation;
  PassedList* list = nullptr;
  switch (representation) {
  case 0:
  case 1: list = new SimplePassedList<void const*>(new StorageStateSet()); break;
  case 2: list = new BitStatePassedList(); break;
  case 3: list = new SimplePassedList<void const*>(new ConvexHullStateSet()); break;
  default: throw base::Bug("Representation not supported");
  }
  return withReduce(list, representation);
}

}  // namespace storage

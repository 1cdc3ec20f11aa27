#pragma once
// A passed and waiting list that forgets explored states once no later state can lead back to
// them. Every state gets a progress value, the vector of the model's progress measures on it,
// and lives in the layer of that value; layers are kept in sweep order and each has its own
// waiting order and state set, cloned from the prototypes. States are taken from the current
// layer only; when it has no waiting state left its set keeps only waiting and marked
// (persistent) entries, and the sweep moves on. A state whose value does not dominate the
// current layer's (a regress) goes to an earlier layer, marked, and is explored by a further
// sweep; the search ends when a whole sweep finds nothing waiting.
//
// Invariant between calls: every layer's key dominates the progress values of the states in
// it; the first layer is the initial one, whose key (all PROGRESS_UNDEFINED) dominates every
// clamped value and which only the first sweep explores. The list owns its prototypes and
// layers; it keeps no set of passed states (storedCount is 0), so it cannot enumerate.
//
// A state set has a fixed cost of its own (its hash tables), which would make memory grow with
// the number of layers. A passed layer left with no persistent state therefore hands its empty
// set to a spare list, from which new layers take their sets, and gets one back only when a
// regress state lands in it; so the sets alive are those of the layers that hold states.

#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "bytecode/expression.h"
#include "storage/passed_waiting_list.h"
#include "storage/state_order.h"
#include "storage/state_set.h"

namespace storage {

template <class T>
class SweepLinePassedWaitingList : public PassedWaitingList, public GlobalStateReference {
public:
  // (guard or null, measure) for each progress measure, in the model's order.
  using MeasureList = std::vector<std::pair<compiler::ExpressionRef, compiler::ExpressionRef>>;

  // Takes ownership of both prototypes, which only ever serve as patterns for cloneEmpty. With
  // `diagnostics`, the sweep writes what it does on the error stream ("inserting (1 2)").
  SweepLinePassedWaitingList(StateOrder<T>* orderPrototype, StateSet<T>* setPrototype,
                             const MeasureList& progressMeasures, bool diagnostics = false);
  ~SweepLinePassedWaitingList() override;

  // Forwarded to the order and then the set of every layer, in sweep order.
  void initialise() override;
  void finish() override;
  // Forwarded to both prototypes, then to the order and the set of every layer.
  void setProperty(const char* key, void* value) override;

  // Stores the state in the layer of its progress value, creating the layer when it is new;
  // a regress state is stored marked. Whether the layer's set accepted it.
  bool put(model::GlobalState* state) override;
  // The next waiting state of the current layer, sweeping on when the layer runs empty and
  // starting a further sweep after the last layer. False once a whole sweep found nothing.
  bool get(GlobalStateReference*& reference) override;
  uint32_t size() override;
  // Both throw base::Bug "Not implemented": passed layers are cleared as the sweep goes.
  pipeline::Source<GlobalStateReference*>* enumerate() override;
  bool addPassed(model::GlobalState& state) override;
  // Drops every layer and starts again from a fresh initial layer.
  void clear() override;
  // The most states all layers' sets held together since the last clear.
  uint32_t peakHeldCount() override { return peakHeld; }

  void getState(model::GlobalState& target) override;
  // A discarded state leaves its layer unless it is marked persistent.
  void release(bool discard) override;

private:
  struct ProgressLayer {
    std::vector<int32_t> key;
    std::unique_ptr<StateOrder<T>> order;
    std::unique_ptr<StateSet<T>> set;  // null while a passed layer holds no state
  };
  using Layers = std::list<ProgressLayer>;
  using LayerPos = typename Layers::iterator;

  // Fills `progress` with the state's progress value, clamped to the initial layer's key.
  void computeProgress(model::GlobalState& state);
  // The layer that receives a state of value `progress`, or the position before which a layer
  // for it must be made (the end included).
  LayerPos layerFor(bool ahead);
  // Takes the next stored waiting state from the current layer on, clearing and passing every
  // layer that runs empty; false at the end of the sweep.
  bool advance(GlobalStateReference*& reference);
  // A new layer with an empty order and set, already initialised, so that layers made after the
  // list's initialise work as well as those made before.
  ProgressLayer makeLayer(const std::vector<int32_t>& key);
  // An empty, initialised set: a spare one, else a clone of the prototype.
  std::unique_ptr<StateSet<T>> takeSet();
  // Unlocks every waiting key and destroys every layer.
  void dropLayers();
  // Accounts for a change of a layer set's size from `before` to `after`.
  void countHeld(uint32_t before, uint32_t after);

  std::unique_ptr<StateOrder<T>> orderPrototype;
  std::unique_ptr<StateSet<T>> setPrototype;
  bool diagnostics;
  std::vector<compiler::ExpressionRef> measures;
  Layers layers;
  LayerPos currentLayer;
  std::vector<std::unique_ptr<StateSet<T>>> spareSets;  // empty, initialised
  T current{};
  std::vector<int32_t> progress;  // the progress value of the state being put
  bool outstanding = false;       // a reference was handed out and not yet released
  uint32_t held = 0;              // states in all layers' sets
  uint32_t peakHeld = 0;
};

extern template class SweepLinePassedWaitingList<void const*>;

}  // namespace storage

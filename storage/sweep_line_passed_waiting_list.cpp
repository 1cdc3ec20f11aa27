#include "storage/sweep_line_passed_waiting_list.h"

#include <cassert>
#include <iostream>

#include "base/errors.h"
#include "state/global_state.h"
#include "state/runtime_error.h"

namespace storage {

namespace {

// Every entry of v is at least the entry of w with the same index.
bool dominates(const std::vector<int32_t>& v, const std::vector<int32_t>& w) {
  assert(v.size() == w.size() && "progress values of one model have one length");
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] < w[i]) return false;
  }
  return true;
}

// The sweep's own trace lines ("inserting (1 2)").
void traceSweep(const char* what, const std::vector<int32_t>* value) {
  std::cerr << what;
  if (value != nullptr) {
    std::cerr << '(';
    for (size_t i = 0; i < value->size(); ++i) std::cerr << (i == 0 ? "" : " ") << (*value)[i];
    std::cerr << ')';
  }
  std::cerr << std::endl;
}

}  // namespace

template <class T>
SweepLinePassedWaitingList<T>::SweepLinePassedWaitingList(StateOrder<T>* orderPrototype,
                                                          StateSet<T>* setPrototype,
                                                          const MeasureList& progressMeasures,
                                                          bool diagnostics)
    : orderPrototype(orderPrototype), setPrototype(setPrototype), diagnostics(diagnostics) {
  for (const auto& [guard, measure] : progressMeasures) {
    measures.push_back(
        guard ? compiler::ExpressionRef(new compiler::ProgressExpression(guard, measure))
              : measure);
  }
  progress.resize(measures.size());
  clear();
}

template <class T> SweepLinePassedWaitingList<T>::~SweepLinePassedWaitingList() { dropLayers(); }

template <class T> void SweepLinePassedWaitingList<T>::initialise() {
  for (ProgressLayer& layer : layers) {
    layer.order->initialise();
    if (layer.set) layer.set->initialise();
  }
  for (auto& set : spareSets) set->initialise();
}

template <class T> void SweepLinePassedWaitingList<T>::finish() {
  for (ProgressLayer& layer : layers) {
    layer.order->finish();
    if (layer.set) layer.set->finish();
  }
  for (auto& set : spareSets) set->finish();
}

template <class T> void SweepLinePassedWaitingList<T>::setProperty(const char* key, void* value) {
  orderPrototype->setProperty(key, value);
  setPrototype->setProperty(key, value);
  for (ProgressLayer& layer : layers) {
    layer.order->setProperty(key, value);
    if (layer.set) layer.set->setProperty(key, value);
  }
  for (auto& set : spareSets) set->setProperty(key, value);
}

template <class T> void SweepLinePassedWaitingList<T>::computeProgress(model::GlobalState& state) {
  for (size_t i = 0; i < measures.size(); ++i) {
    int32_t value = compiler::PROGRESS_UNDEFINED;
    try {
      value = measures[i]->evaluate(state);
    } catch (const model::CannotEvaluateExpression&) {
      // A measure without a value on this state counts as undefined, as one whose guard is
      // false; that only makes the state stay longer, never lost.
    }
    // Values below the initial layer's key would escape the layer search: clamp them.
    progress[i] = value < compiler::PROGRESS_UNDEFINED ? compiler::PROGRESS_UNDEFINED : value;
  }
}

template <class T>
typename SweepLinePassedWaitingList<T>::LayerPos
SweepLinePassedWaitingList<T>::layerFor(bool ahead) {
  if (ahead) {
    // The current layer or a later one: the first whose key dominates the value, else the end.
    for (LayerPos pos = currentLayer; pos != layers.end(); ++pos) {
      if (dominates(pos->key, progress)) return pos;
    }
    return layers.end();
  }
  // A regress: the first layer after the initial one whose key dominates the value, else the
  // current layer (before which a layer for the value is then made). The initial layer's key
  // dominates every clamped value, so a regress never happens while it is current.
  assert(currentLayer != layers.begin() && "every value is ahead of the initial layer");
  LayerPos pos = std::next(layers.begin());
  for (; pos != currentLayer; ++pos) {
    if (dominates(pos->key, progress)) return pos;
  }
  return currentLayer;
}

template <class T> bool SweepLinePassedWaitingList<T>::put(model::GlobalState* state) {
  assert(!outstanding && "release the waiting reference before adding successors");
  computeProgress(*state);
  // After a finished search no layer is current: every state then counts as a regress and
  // waits, persistent, for the next sweep.
  const bool ahead = currentLayer != layers.end() && dominates(progress, currentLayer->key);
  LayerPos layer = layerFor(ahead);
  if (layer == layers.end() || layer->key != progress) {
    if (diagnostics) traceSweep("inserting ", &progress);
    layer = layers.insert(layer, makeLayer(progress));
  }
  if (!layer->set) layer->set = takeSet();
  T key{};
  const uint32_t before = layer->set->size();
  const int32_t result = layer->set->add(*state, true, key, !ahead);
  countHeld(before, layer->set->size());
  if (result & STATE_PUSH_KEY) layer->order->push(state, key);
  return (result & STATE_ACCEPTED) != 0;
}

template <class T> bool SweepLinePassedWaitingList<T>::advance(GlobalStateReference*& reference) {
  while (currentLayer != layers.end()) {
    if (!currentLayer->set) {
      // Passed before, with nothing kept and nothing put since: nothing waits here.
      if (++currentLayer == layers.end()) return false;
      if (diagnostics) traceSweep("advancing to ", &currentLayer->key);
      continue;
    }
    StateSet<T>& set = *currentLayer->set;
    T key{};
    if (currentLayer->order->pop(key)) {
      current = key;
      if (set.isStored(key)) {
        outstanding = true;
        reference = this;
        return true;
      }
      set.unlock(key);
      continue;
    }
    // The layer is done: keep only what waits or must persist, and move on. A set left empty
    // serves the next layer that needs one.
    const uint32_t before = set.size();
    set.clear();
    countHeld(before, set.size());
    if (set.size() == 0) spareSets.push_back(std::move(currentLayer->set));
    if (++currentLayer == layers.end()) return false;
    if (diagnostics) traceSweep("advancing to ", &currentLayer->key);
  }
  return false;
}

template <class T> bool SweepLinePassedWaitingList<T>::get(GlobalStateReference*& reference) {
  assert(!outstanding && "release the waiting reference before taking the next");
  if (advance(reference)) return true;
  if (diagnostics) traceSweep("beginning sweep", nullptr);
  currentLayer = std::next(layers.begin());
  return advance(reference);
}

template <class T> uint32_t SweepLinePassedWaitingList<T>::size() {
  uint32_t waiting = 0;
  for (ProgressLayer& layer : layers) waiting += layer.order->size();
  return waiting;
}

template <class T>
pipeline::Source<GlobalStateReference*>* SweepLinePassedWaitingList<T>::enumerate() {
  throw base::Bug("Not implemented");
}

template <class T> bool SweepLinePassedWaitingList<T>::addPassed(model::GlobalState&) {
  throw base::Bug("Not implemented");
}

template <class T> void SweepLinePassedWaitingList<T>::getState(model::GlobalState& target) {
  currentLayer->set->readState(current, target);
}

template <class T> void SweepLinePassedWaitingList<T>::release(bool discard) {
  StateSet<T>& set = *currentLayer->set;
  if (discard && !set.isMarked(current)) {
    const uint32_t before = set.size();
    set.remove(current);
    countHeld(before, set.size());
  }
  set.unlock(current);
  outstanding = false;
}

template <class T>
typename SweepLinePassedWaitingList<T>::ProgressLayer
SweepLinePassedWaitingList<T>::makeLayer(const std::vector<int32_t>& key) {
  ProgressLayer layer{key, std::unique_ptr<StateOrder<T>>(orderPrototype->cloneEmpty()), takeSet()};
  layer.order->initialise();
  return layer;
}

template <class T> std::unique_ptr<StateSet<T>> SweepLinePassedWaitingList<T>::takeSet() {
  if (!spareSets.empty()) {
    std::unique_ptr<StateSet<T>> set = std::move(spareSets.back());
    spareSets.pop_back();
    return set;
  }
  std::unique_ptr<StateSet<T>> set(setPrototype->cloneEmpty());
  set->initialise();
  return set;
}

template <class T> void SweepLinePassedWaitingList<T>::countHeld(uint32_t before, uint32_t after) {
  held = held + after - before;
  if (held > peakHeld) peakHeld = held;
}

template <class T> void SweepLinePassedWaitingList<T>::dropLayers() {
  for (ProgressLayer& layer : layers) {
    T key{};
    while (layer.order->pop(key)) layer.set->unlock(key);
  }
  layers.clear();
  spareSets.clear();
}

template <class T> void SweepLinePassedWaitingList<T>::clear() {
  assert(!outstanding && "no waiting reference may be outstanding when a list is cleared");
  dropLayers();
  held = 0;
  peakHeld = 0;
  layers.push_back(makeLayer(std::vector<int32_t>(measures.size(), compiler::PROGRESS_UNDEFINED)));
  currentLayer = layers.begin();
}

template class SweepLinePassedWaitingList<void const*>;

}  // namespace storage

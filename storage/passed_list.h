#pragma once
// Passed lists: sinks that remember the states put into them, for searches that keep their
// own waiting states. put returns true when the state was new and is now remembered; the
// caller keeps the state it passed in.

#include "pipeline/roles.h"
#include "storage/state_set.h"

namespace model {
class GlobalState;
}

namespace storage {

class PassedList : public pipeline::Sink<model::GlobalState> {
public:
  // Forgets every state.
  virtual void clear() = 0;
  // Whether a remembered state covers the state.
  virtual bool contains(model::GlobalState& state) = 0;
  // put and contains for a caller that has the state's discrete hash
  // (AbstractStateSet::discreteHash) at hand; lists that do not key by it ignore it.
  virtual bool putHashed(model::GlobalState* state, uint32_t discreteHash) {
    (void)discreteHash;
    return put(state);
  }
  virtual bool containsHashed(model::GlobalState& state, uint32_t discreteHash) {
    (void)discreteHash;
    return contains(state);
  }
};

// A passed list over a state set, which it owns.
template <class T> class SimplePassedList : public PassedList {
public:
  explicit SimplePassedList(StateSet<T>* set) : set(set) {}
  ~SimplePassedList() override { delete set; }

  void initialise() override { set->initialise(); }
  void setProperty(const char* key, void* value) override { set->setProperty(key, value); }
  bool put(model::GlobalState* state) override {
    T key{};
    return (set->add(*state, false, key, false) & STATE_ACCEPTED) != 0;
  }
  bool putHashed(model::GlobalState* state, uint32_t discreteHash) override {
    T key{};
    return (set->addHashed(*state, discreteHash, false, key, false) & STATE_ACCEPTED) != 0;
  }
  void clear() override { set->clear(); }
  bool contains(model::GlobalState& state) override { return set->covers(state); }
  bool containsHashed(model::GlobalState& state, uint32_t discreteHash) override {
    return set->coversHashed(state, discreteHash);
  }

private:
  StateSet<T>* set;
};

}  // namespace storage

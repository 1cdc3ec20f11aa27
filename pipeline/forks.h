#pragma once
// Elements that offer one item to several sinks.

#include <vector>

#include "pipeline/roles.h"

namespace pipeline {

// Offers an item to `first`, and only when first accepted, to `second`. connect sets first;
// the owner sets second. The result is true only when both accepted.
template <class T> class IfThenFork : public Filter<T, T> {
public:
  void connect(Sink<T>* sink) override { first = sink; }
  void setSecond(Sink<T>* sink) { second = sink; }

  bool put(T* item) override {
    if (!first->put(item)) return false;
    return second->put(item);
  }

protected:
  Sink<T>* first = nullptr;
  Sink<T>* second = nullptr;
};

// Offers an item to every connected sink in the order of connection, stopping at the first
// refusal. With no sinks every item is accepted.
template <class T> class While : public Filter<T, T> {
public:
  void connect(Sink<T>* sink) override { sinks.push_back(sink); }

  bool put(T* item) override {
    for (Sink<T>* sink : sinks) {
      if (!sink->put(item)) return false;
    }
    return true;
  }

protected:
  std::vector<Sink<T>*> sinks;
};

}  // namespace pipeline

#pragma once
// A pass-through filter whose observer may stop an item before it is passed on and decides
// the final result after the successor answered.

#include "pipeline/roles.h"

namespace pipeline {

template <class T> class ObservableFilter : public AbstractFilter<T, T> {
public:
  class Observer {
  public:
    virtual ~Observer() = default;
    // False stops the item: put returns false without passing it on.
    virtual bool beforePut(T* item) = 0;
    // Receives the successor's answer and returns put's result.
    virtual bool afterPut(bool accepted) = 0;
  };

  // The observer is not owned.
  explicit ObservableFilter(Observer* observer) : observer(observer) {}

  bool put(T* item) override {
    if (!observer->beforePut(item)) return false;
    return observer->afterPut(this->next->put(item));
  }

private:
  Observer* observer;
};

}  // namespace pipeline

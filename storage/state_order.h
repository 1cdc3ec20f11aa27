#pragma once
// The orders in which waiting items leave a passed and waiting list: first in, first out for
// breadth-first search and last in, first out for depth-first search. Items sit in a deque,
// so pushing and popping cost no allocation per item once the deque has grown; its blocks are
// charged to the memory budget.

#include <cstdint>
#include <deque>

#include "base/memory_budget.h"
#include "pipeline/connectable.h"

namespace model {
class GlobalState;
}

namespace storage {

template <class T> class StateOrder : public virtual pipeline::Connectable {
public:
  // Adds an item; the state is there for orders that rank items by it.
  virtual void push(model::GlobalState* state, T item) = 0;
  // True and the next item, or false when the order is empty.
  virtual bool pop(T& item) = 0;
  virtual uint32_t size() = 0;
  // A new empty order of the same class; the caller owns it.
  virtual StateOrder* cloneEmpty() = 0;
};

template <class T> class QueueOrder : public StateOrder<T> {
public:
  void push(model::GlobalState*, T item) override { items.push_back(item); }
  bool pop(T& item) override {
    if (items.empty()) return false;
    item = items.front();
    items.pop_front();
    return true;
  }
  uint32_t size() override { return static_cast<uint32_t>(items.size()); }
  StateOrder<T>* cloneEmpty() override { return new QueueOrder(); }

private:
  std::deque<T, base::BudgetAllocator<T>> items;
};

template <class T> class StackOrder : public StateOrder<T> {
public:
  void push(model::GlobalState*, T item) override { items.push_back(item); }
  bool pop(T& item) override {
    if (items.empty()) return false;
    item = items.back();
    items.pop_back();
    return true;
  }
  uint32_t size() override { return static_cast<uint32_t>(items.size()); }
  StateOrder<T>* cloneEmpty() override { return new StackOrder(); }

private:
  std::deque<T, base::BudgetAllocator<T>> items;
};

}  // namespace storage

#pragma once
// A sink that hands every item to a function object: a member function bound to its object,
// or any callable taking an item pointer and returning whether the item was accepted.

#include <utility>

#include "pipeline/roles.h"

namespace pipeline {

template <class F, class T> class FunctionToSinkAdapter : public Sink<T> {
public:
  explicit FunctionToSinkAdapter(F function) : function(std::move(function)) {}

  bool put(T* item) override { return function(item); }

private:
  F function;
};

// Binds `object` and its member function `method`, which takes an item pointer and returns a
// truth value, into a callable for FunctionToSinkAdapter.
template <class C, class T> class BoundMember {
public:
  BoundMember(C* object, bool (C::*method)(T*)) : object(object), method(method) {}
  bool operator()(T* item) const { return (object->*method)(item); }

private:
  C* object;
  bool (C::*method)(T*);
};

template <class C, class T>
FunctionToSinkAdapter<BoundMember<C, T>, T>* makeMemberSink(C* object, bool (C::*method)(T*)) {
  return new FunctionToSinkAdapter<BoundMember<C, T>, T>(BoundMember<C, T>(object, method));
}

}  // namespace pipeline

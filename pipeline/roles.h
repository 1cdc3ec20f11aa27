#pragma once
// The generic roles of pipeline elements, as templates over the item type. Items travel as
// pointers by synchronous put calls: a put runs everything downstream before it returns.
// Connectable is a virtual base, so an element that is both a sink and a source has one
// Connectable part.

#include "pipeline/connectable.h"

namespace pipeline {

template <class T> class Sink : public virtual Connectable {
public:
  // True when the sink accepted the item. What acceptance means for the item's ownership is
  // stated by each concrete sink.
  virtual bool put(T* item) = 0;
};

template <class T> class Generator {
public:
  virtual ~Generator() = default;
  // Makes `sink` the receiver of the items this generator produces.
  virtual void connect(Sink<T>* sink) = 0;
};

// Consumes items of type A and produces items of type B.
template <class A, class B> class Filter : public Sink<A>, public Generator<B> {};

// A one-in, one-out filter: connect stores the single successor in `next`.
template <class A, class B> class AbstractFilter : public Filter<A, B> {
public:
  void connect(Sink<B>* sink) override { next = sink; }

protected:
  Sink<B>* next = nullptr;
};

template <class T> class Source : public virtual Connectable {
public:
  // True when an item was available and has been stored in `item`; false once exhausted.
  virtual bool get(T& item) = 0;
};

// Items put in are held and handed out later through get, in the buffer's own order.
template <class A, class B> class Buffer : public Sink<A>, public Source<B> {};

}  // namespace pipeline

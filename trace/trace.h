// Diagnostic traces: a sequence of transitions (interned edge arrays) walked with a cursor. A
// search's trace store builds them for a reported state; the server replays them from a start
// state. Traces are counted and immutable apart from their cursor; the edge arrays they hold are
// interned and outlive every trace.
#pragma once

#include <cstdint>
#include <deque>

#include "base/object.h"
#include "model/edge.h"

namespace verifier {

class Trace : public base::Object {
public:
  // Puts the cursor on the first element (past the end for an empty trace).
  virtual void reset() = 0;
  // Moves the cursor one element on; does nothing once it is past the end.
  virtual void advance() = 0;
  virtual int32_t length() const = 0;
  // The element under the cursor. Precondition (asserted): not atEnd().
  virtual model::ConstEdgeArray current() const = 0;
  // The cursor is past the last element.
  virtual bool atEnd() const = 0;
};

using TraceRef = base::Ref<Trace>;

// The trace of no transition at all, handed out where there is nothing to show (an identifier
// out of range, or the second part of a reachability counterexample). Its current() is the
// shared empty edge array.
class NullTrace final : public Trace {
public:
  void reset() override {}
  void advance() override {}
  int32_t length() const override { return 0; }
  model::ConstEdgeArray current() const override;
  bool atEnd() const override { return true; }
};

// A trace held as a list of edge arrays, built back to front from a store's parent links.
class MTSTrace final : public Trace {
public:
  // Puts `edges` before the first element; call reset() before walking the trace again.
  void prepend(model::ConstEdgeArray edges) { elements.push_front(edges); }

  void reset() override { cursor = 0; }
  void advance() override {
    if (cursor < elements.size()) ++cursor;
  }
  int32_t length() const override { return static_cast<int32_t>(elements.size()); }
  model::ConstEdgeArray current() const override;
  bool atEnd() const override { return cursor == elements.size(); }

private:
  std::deque<model::ConstEdgeArray> elements;
  size_t cursor = 0;
};

// Two non-empty traces walked one after the other: a liveness counterexample's path to the
// cycle followed by the cycle.
class ConcatTrace final : public Trace {
public:
  // Both parts must be non-empty (asserted); joinTraces() picks the right form for any pair.
  // Resets both parts: the cursor starts on the first element of `first`.
  ConcatTrace(TraceRef first, TraceRef second);

  void reset() override;
  void advance() override;
  int32_t length() const override { return first->length() + second->length(); }
  model::ConstEdgeArray current() const override;
  bool atEnd() const override { return active == nullptr; }

private:
  TraceRef first;
  TraceRef second;
  Trace* active = nullptr;  // the part being walked (first or second), or null past the end
};

// The transitions of `first` followed by those of `second`: one of them when the other is
// empty (so a join of two empty traces is `second`), a ConcatTrace otherwise. Neither may be
// null.
TraceRef joinTraces(const TraceRef& first, const TraceRef& second);

}  // namespace verifier

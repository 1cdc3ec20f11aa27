/*
 * Implements the parts of the trace classes that need the edge array table or switch between two
 * traces, with joinTraces() choosing which form a pair takes.
 */
#include "trace/trace.h"

#include <cassert>
#include <utility>

#include "model/edge_array_table.h"

namespace verifier {

model::ConstEdgeArray NullTrace::current() const { return model::emptyEdgeArray(); }

model::ConstEdgeArray MTSTrace::current() const {
  assert(!atEnd() && "MTSTrace::current called past the end");
  return elements[cursor];
}

ConcatTrace::ConcatTrace(TraceRef first, TraceRef second)
    : first(std::move(first)), second(std::move(second)) {
  assert(this->first->length() > 0 && this->second->length() > 0 &&
         "ConcatTrace joins two non-empty traces");
  reset();
}

void ConcatTrace::reset() {
  first->reset();
  // The second part is rewound here because advance() switches to it without resetting it.
  second->reset();
  active = first.get();
}

void ConcatTrace::advance() {
  if (active == nullptr) return;
  active->advance();
  // With parts of 2 and 1 elements, the second advance switches to `second` and the third sets
  // null.
  if (active->atEnd()) active = active == first.get() ? second.get() : nullptr;
}

model::ConstEdgeArray ConcatTrace::current() const {
  assert(active != nullptr && "ConcatTrace::current called past the end");
  return active->current();
}

TraceRef joinTraces(const TraceRef& first, const TraceRef& second) {
  if (first->length() == 0) return second;
  if (second->length() == 0) return first;
  return TraceRef(new ConcatTrace(first, second));
}

}  // namespace verifier

// The transitions a liveness search has still to explore, newest first. A transition's state
// is not owned here: it is the state on the search's depth-first stack that the transition
// leaves, and it stays there until every transition of it has been taken out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/transition.h"
#include "pipeline/roles.h"

namespace verifier {

class WaitingStack final : public pipeline::Buffer<model::Transition, model::Transition> {
public:
  // Pushes the transition with an interned copy of its edges; the end mark of an enumeration
  // (an empty edge list) is not stored. Always true.
  bool put(model::Transition* transition) override;
  // Pops the newest transition into `transition`; false when none is left.
  bool get(model::Transition& transition) override;

  uint32_t size() const { return static_cast<uint32_t>(items.size()); }
  // The newest transitions that leave `state`, oldest of them first: right after the state's
  // enumeration, all of its transitions. No other run can be confused with it, since every
  // state referenced here is alive and so has an address of its own.
  std::span<const model::Transition> newestOf(const model::GlobalState* state) const {
    size_t first = items.size();
    while (first > 0 && items[first - 1].state == state) --first;
    return {items.data() + first, items.size() - first};
  }
  // Drops every transition; the states are not touched.
  void clear() { items.clear(); }

private:
  std::vector<model::Transition> items;
};

}  // namespace verifier

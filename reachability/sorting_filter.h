// Reordering the successors of one state before they reach the waiting list. A sorting filter
// sits in the search chain after the successor element and observes the head of the chain: it
// buffers the transitions produced while the head handles one state and hands them on, in its
// own order, when the head is done. The random kind, together with a depth-first waiting order,
// gives the random depth-first search.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "model/transition.h"
#include "pipeline/observable_filter.h"
#include "pipeline/roles.h"
#include "state/global_state.h"

namespace verifier {

class SortingFilter : public pipeline::AbstractFilter<model::Transition, model::Transition>,
                      public pipeline::ObservableFilter<model::GlobalState>::Observer {
public:
  ~SortingFilter() override;

  // Buffers the transition (taking ownership of its state) until the head's put returns. True.
  bool put(model::Transition* transition) override;
  // Lets every state through.
  bool beforePut(model::GlobalState*) override { return true; }
  // Orders the buffer, hands every transition on in that order and empties the buffer. True.
  bool afterPut(bool accepted) override;
  // Releases the states of transitions still buffered (a search ended by an exception).
  void finish() override { discardBuffered(); }

protected:
  // Puts the buffered transitions into the order in which they are handed on.
  virtual void order(std::vector<model::Transition>& transitions) = 0;

private:
  void discardBuffered();

  std::vector<model::Transition> buffer;
  std::vector<model::Transition> flushing;  // the buffer being handed on; keeps its capacity
};

// Shuffles the successors of each state uniformly (Fisher-Yates). The generator restarts from
// the seed at every initialise, so the same search from the same state visits the states in
// the same order again.
class RandomSortingFilter final : public SortingFilter {
public:
  explicit RandomSortingFilter(uint32_t seed) : seed(seed), generator(seed) {}

  void initialise() override { generator.seed(seed); }

protected:
  // For i = 1 to n - 1 swaps items i and r mod (i + 1), r a fresh 32-bit draw; nothing is
  // drawn for fewer than two items.
  void order(std::vector<model::Transition>& transitions) override;

private:
  uint32_t seed;
  std::mt19937 generator;
};

}  // namespace verifier

#pragma once
// A stack of difference constraints x_u - x_v <= b (raw bounds: strict when b is even) with an
// incremental feasibility check, used while pruning unreachable intervals of a diagram. Between
// calls the clocks carry potentials that satisfy every edge below the first unchecked one, so a
// check only has to fit in the edges pushed since the last successful check.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cdd {

// An edge u -> v with bound b asks pot(v) <= pot(u) + b. Potentials and weights are 64-bit
// numbers in units of 2^-20: a bound c becomes c * 2^20, and a strict bound one unit less, which
// is exact because no simple path holds 2^20 strict edges. A new edge that the potentials
// violate lowers the potentials downstream of its target, nearest first (Dijkstra over reduced
// costs, which the satisfied edges keep non-negative); reaching its source again closes a
// negative cycle, and the tentative potentials are then discarded. Popping an edge never
// invalidates the potentials, so pops cost nothing.
//
// Edges are pushed and popped in stack order; each directed pair (u, v) is on the stack at most
// once at a time.
class ConstraintSystem {
public:
  // Forgets every edge and sets up `clockCount` clocks with potential 0. O(clockCount^2).
  void reset(uint32_t clockCount);

  // Adds x_u - x_v <= bound (u != v, both below the clock count, bound finite). Nothing is
  // checked until `check`.
  void push(uint32_t u, uint32_t v, int32_t bound);

  // Removes the most recently pushed edge that is still on the stack.
  void pop();

  // True when the pushed edges have a solution over the rationals. After a false result the
  // caller pops the offending edge; the system stays usable. O(clocks^2) per edge that the
  // potentials violate, O(1) per other edge.
  bool check();

  uint32_t getEdgeCount() const { return static_cast<uint32_t>(edges.size()); }

private:
  struct Edge {
    uint32_t from;
    uint32_t to;
    int64_t weight;
  };

  bool fit(uint32_t index);  // false when edge `index` closes a negative cycle

  uint32_t n = 0;
  std::vector<int64_t> potentials;
  std::vector<Edge> edges;              // the stack, in push order
  uint32_t satisfied = 0;               // edges [0, satisfied) hold under the potentials
  std::vector<uint32_t> outgoing;       // n rows of n - 1 edge indices, in push order
  std::vector<uint32_t> outgoingCount;  // number of edges in each row
  // Scratch of `fit`: the tentative lowering of each clock's potential (0: none), whether it is
  // final, and the clocks lowered so far.
  std::vector<int64_t> lowering;
  std::vector<bool> final;
  std::vector<uint32_t> lowered;
};

}  // namespace cdd

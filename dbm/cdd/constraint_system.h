#pragma once
// A stack of difference constraints x_u - x_v <= b (raw bounds: strict when b is even) with an
// incremental feasibility check, used while pruning unreachable intervals of a diagram. Between
// checks every clock carries a potential; after a successful check the potentials satisfy
// every pushed edge, and every clock with an edge that could still lower a potential is queued.

#include <cstdint>
#include <vector>

namespace cdd {

// The check is a first-in first-out label-correcting shortest-path search that keeps its
// shortest-path tree as a preorder thread with depths. Relabelling a clock first cuts its whole
// subtree out of the tree and the queue, so a negative cycle is found the moment the tree would
// close one. Potentials are pairs (value, number of strict edges) compared so that more strict
// edges count as smaller: a cycle of weight 0 through a strict edge is a negative cycle.
//
// Edges are pushed and popped in stack order; each directed pair (u, v) is on the stack at most
// once at a time. The potentials persist from one check to the next, so a check costs only the
// relabelling that the new edge causes.
class ConstraintSystem {
public:
  // Forgets every edge and sets up `clockCount` clocks with potential 0. O(clockCount).
  void reset(uint32_t clockCount);

  // Adds x_u - x_v <= bound (u != v, both below the clock count, bound finite). Queues u when
  // the edge can lower the potential of v. Nothing is checked until `check`.
  void push(uint32_t u, uint32_t v, int32_t bound);

  // Removes the most recently pushed edge that is still on the stack.
  void pop();

  // True when the pushed edges have a solution (over the rationals). After a false result the
  // caller pops the offending edge; the system stays usable.
  bool check();

  uint32_t getEdgeCount() const { return static_cast<uint32_t>(edges.size()); }

private:
  struct Edge {
    uint32_t from;
    uint32_t to;
    int32_t bound;
  };
  struct Potential {
    int64_t value;   // 64 bits: repeated failed checks may drive potentials far down
    int32_t strict;  // strict edges on the path that gave the value
  };

  bool improves(const Potential& from, int32_t bound, const Potential& to) const;
  Potential through(const Potential& from, int32_t bound) const;
  void enqueue(uint32_t clock);
  void unqueue(uint32_t clock);
  bool relabel(uint32_t u, uint32_t v, int32_t bound);  // false: negative cycle found
  void flattenTree();
  void requeueAfterCycle();

  uint32_t n = 0;
  std::vector<Potential> potentials;
  std::vector<Edge> edges;              // the stack, in push order
  std::vector<uint32_t> outgoing;       // n rows of n - 1 edge indices: edges leaving each clock
  std::vector<uint32_t> outgoingCount;  // number of edges in each row
  // Queue of clocks as a doubly linked list through n + 1 cells; cell n is the head.
  std::vector<uint32_t> queueNext;
  std::vector<uint32_t> queuePrev;
  std::vector<bool> queued;
  // Shortest-path tree below a virtual root (cell n), as a preorder thread with depths.
  std::vector<uint32_t> threadNext;
  std::vector<uint32_t> threadPrev;
  std::vector<uint32_t> depth;
  std::vector<uint32_t> parent;
  std::vector<bool> inTree;
};

}  // namespace cdd

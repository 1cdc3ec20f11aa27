#include "dbm/cdd/constraint_system.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dbm/tests/test_zone.h"

namespace {

using cdd::ConstraintSystem;

struct Edge {
  uint32_t u;
  uint32_t v;
  int32_t bound;
};

// Feasibility by the textbook closure of the edges alone (no implicit x >= 0).
bool feasible(const std::vector<Edge>& edges, uint32_t n) {
  std::vector<int32_t> m(size_t{n} * n, DBM_INFINITY);
  for (uint32_t i = 0; i < n; ++i) m[i * n + i] = DBM_LE_ZERO;
  for (const Edge& e : edges) {
    if (e.bound < m[e.u * n + e.v]) m[e.u * n + e.v] = e.bound;
  }
  return naiveClose(m.data(), n);
}

std::string describe(const std::vector<Edge>& edges) {
  std::string out;
  for (const Edge& e : edges) {
    out += "x" + std::to_string(e.u) + "-x" + std::to_string(e.v) +
           ((e.bound & 1) != 0 ? "<=" : "<") + std::to_string(e.bound >> 1) + " ";
  }
  return out;
}

TEST(ConstraintSystem, SmallCyclesDecideByWeightAndStrictness) {
  struct Case {
    std::vector<Edge> edges;
    bool feasible;
  };
  const Case cases[] = {
      {{{0, 1, weak(3)}, {1, 0, weak(-3)}}, true},     // x1 - x0 = -3 exactly
      {{{0, 1, weak(3)}, {1, 0, strict(-3)}}, false},  // zero cycle through a strict edge
      {{{0, 1, weak(3)}, {1, 0, weak(-4)}}, false},
      {{{0, 1, weak(1)}, {1, 2, weak(1)}, {2, 0, weak(-2)}}, true},
      {{{0, 1, weak(1)}, {1, 2, weak(1)}, {2, 0, strict(-2)}}, false},
      {{{1, 0, strict(0)}}, true},  // x1 < 0 is allowed: clocks carry no implicit lower bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.edges));
    ConstraintSystem cs;
    cs.reset(3);
    bool ok = true;
    for (const Edge& e : c.edges) {
      cs.push(e.u, e.v, e.bound);
      ok = cs.check();
      if (!ok) break;
    }
    EXPECT_EQ(ok, c.feasible);
  }
}

// Random stacks of edges, pushed, checked and popped in the order a diagram walk uses them (a
// failed check is followed by the pop of its edge), against the closure of the edges on the
// stack.
TEST(ConstraintSystem, AgreesWithClosureOnRandomStacks) {
  std::mt19937 rng(12345);
  for (uint32_t round = 0; round < 400; ++round) {
    const uint32_t n = 2 + rng() % 4;
    std::uniform_int_distribution<int32_t> raw(-12, 12);
    ConstraintSystem cs;
    cs.reset(n);
    std::vector<Edge> stack;
    for (uint32_t step = 0; step < 60; ++step) {
      const uint32_t u = rng() % n;
      const uint32_t v = (u + 1 + rng() % (n - 1)) % n;
      bool onStack = false;
      for (const Edge& e : stack) onStack = onStack || (e.u == u && e.v == v);
      if (onStack || (rng() % 4 == 0 && !stack.empty())) {
        const uint32_t pops = 1 + rng() % static_cast<uint32_t>(stack.size() + 1);
        for (uint32_t k = 0; k < pops && !stack.empty(); ++k) {
          cs.pop();
          stack.pop_back();
        }
        continue;
      }
      stack.push_back(Edge{u, v, raw(rng)});
      cs.push(u, v, stack.back().bound);
      if (rng() % 3 == 0) continue;  // several edges may be pushed before one check
      const bool expected = feasible(stack, n);
      ASSERT_EQ(cs.check(), expected) << "round " << round << ": " << describe(stack);
      if (!expected) {
        cs.pop();
        stack.pop_back();
      }
    }
  }
}

}  // namespace

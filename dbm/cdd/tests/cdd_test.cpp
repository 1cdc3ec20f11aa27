#include "dbm/cdd/cdd.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dbm/tests/test_zone.h"

namespace {

// The package every test of this file works in.
CDDPackage testPackage;

constexpr uint32_t CLOCKS = 4;  // the reference clock and x, y, z: zones of dim 2 to 4

class CDDTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(cddInit(testPackage, 64, 10000, 10000), 0);
    ASSERT_EQ(cddAddClocks(testPackage, CLOCKS), CLOCKS);
  }
  void TearDown() override { cddDone(testPackage); }
};

TestZone zone(const std::string& text, uint32_t dim) {
  TestZone z = TestZone::parse(text, TestZone::defaultClocks(dim));
  EXPECT_FALSE(z.isEmpty()) << text;
  return z;
}

// Whether the point (p[k] / scale for clock k, p[0] = 0) lies in the set of r: follow the
// interval that holds x_i - x_j at every node.
bool contains(cddRef r, const int64_t* p, int64_t scale) {
  while (r != cddFalse && r != cddTrue) {
    uint32_t i = 0;
    uint32_t j = 0;
    cddGetLevelClocks(testPackage, cddGetLevel(testPackage, r), i, j);
    const int64_t diff = p[i] - p[j];
    uint32_t t = 0;
    for (;; ++t) {
      const RawBound b = cddGetBound(testPackage, r, t);
      if (b == DBM_INFINITY) break;
      const int64_t limit = int64_t{b >> 1} * scale;
      if ((b & 1) != 0 ? diff <= limit : diff < limit) break;
    }
    r = cddGetChild(testPackage, r, t);
  }
  return r == cddTrue;
}

// Every point of the grid of step 1 / scale over [low, high] in each of dim - 1 clocks.
std::vector<std::vector<int64_t>> grid(uint32_t dim, int64_t low, int64_t high, int64_t scale) {
  std::vector<std::vector<int64_t>> points;
  std::vector<int64_t> p(dim, 0);
  for (uint32_t k = 1; k < dim; ++k) p[k] = low * scale;
  for (;;) {
    points.push_back(p);
    uint32_t k = 1;
    while (k < dim && p[k] == high * scale) p[k++] = low * scale;
    if (k == dim) return points;
    ++p[k];
  }
}

TEST(CDDBound, NegationSwapsTheInfinities) {
  struct Case {
    RawBound bound;
    RawBound negated;
  };
  const Case cases[] = {
      {CDD_MINUS_INFINITY, DBM_INFINITY},
      {DBM_INFINITY, CDD_MINUS_INFINITY},
      {weak(3), strict(-3)},  // not (d <= 3) is -d < -3
      {strict(0), weak(0)},
      {weak(-2), strict(2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cddNegateBound(c.bound), c.negated) << c.bound;
    EXPECT_EQ(cddNegateBound(c.negated), c.bound) << c.negated;
  }
}

TEST_F(CDDTest, CanonicalIdentities) {
  struct Case {
    const char* zone;
    uint32_t dim;
  };
  const Case cases[] = {
      {"", 2},
      {"x<=3", 2},
      {"x>1, x<4", 2},
      {"", 3},
      {"x==2, y-x>=0", 3},
      {"y-x<2, x>1", 3},
      {"x-y<=-1, z>3, z-x<2", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const TestZone z = zone(c.zone, c.dim);
    const CDDHandle r(testPackage, cddFromDbm(testPackage, z.data(), z.dim()));
    EXPECT_EQ(cddFromDbm(testPackage, z.data(), z.dim()),
              r.get());           // the same zone, the same reference
    EXPECT_NE(r.get(), cddTrue);  // even the unconstrained zone says x >= 0
    EXPECT_NE(r.get(), cddFalse);
    EXPECT_EQ(cddAnd(testPackage, r, cddNot(r)), cddFalse);
    EXPECT_EQ(cddAnd(testPackage, r, cddTrue), r.get());
    EXPECT_EQ(cddAnd(testPackage, cddTrue, r), r.get());
    EXPECT_EQ(cddAnd(testPackage, r, cddFalse), cddFalse);
    EXPECT_EQ(cddNot(cddNot(r)), r.get());
  }
  const TestZone none = zone("", 1);
  EXPECT_EQ(cddFromDbm(testPackage, none.data(), 1), cddTrue);
}

TEST_F(CDDTest, FromDbmBuildsOneNodePerConstraintPair) {
  // Each row: the zone, then the intervals of the root, read through its complement bit.
  struct Case {
    const char* zone;
    uint32_t dim;
    std::vector<cddRef> children;  // cddTrue / cddFalse, or 2 for "an inner node"
    std::vector<RawBound> bounds;
  };
  const Case cases[] = {
      {"", 2, {cddFalse, cddTrue}, {strict(0), DBM_INFINITY}},  // x >= 0
      {"x<=5", 2, {cddFalse, cddTrue, cddFalse}, {strict(0), weak(5), DBM_INFINITY}},
      {"x>3", 2, {cddFalse, cddTrue}, {weak(3), DBM_INFINITY}},
      {"x==2", 2, {cddFalse, cddTrue, cddFalse}, {strict(2), weak(2), DBM_INFINITY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const TestZone z = zone(c.zone, c.dim);
    const CDDHandle r(testPackage, cddFromDbm(testPackage, z.data(), z.dim()));
    ASSERT_EQ(cddGetWidth(testPackage, r), c.children.size());
    for (uint32_t t = 0; t < c.children.size(); ++t) {
      EXPECT_EQ(cddGetChild(testPackage, r, t), c.children[t]) << t;
      EXPECT_EQ(cddGetBound(testPackage, r, t), c.bounds[t]) << t;
    }
  }
}

TEST_F(CDDTest, ComplementedFirstChildMovesOntoTheReference) {
  // y - x <= 2 alone (no lower bound on y - x): the node's first interval leads to true, so the
  // node is stored with complemented children and reached through a complemented reference.
  const cddRef yx = cddFromIntervals(testPackage, 2, std::vector<cddRef>{cddTrue, cddFalse}.data(),
                                     std::vector<RawBound>{weak(2), DBM_INFINITY}.data(), 2);
  EXPECT_EQ(yx & 1, 1u);
  EXPECT_EQ(cddGetChild(testPackage, yx, 0), cddTrue);
  EXPECT_EQ(cddGetChild(testPackage, yx, 1), cddFalse);
  EXPECT_EQ(cddGetChild(testPackage, cddNot(yx), 0), cddFalse);
  const cddRef merged =
      cddFromIntervals(testPackage, 2, std::vector<cddRef>{cddTrue, cddTrue}.data(),
                       std::vector<RawBound>{weak(2), DBM_INFINITY}.data(), 2);
  EXPECT_EQ(merged, cddTrue);
}

// x1 <= 3 leads to N1 = (x2 > 10 leads to N2), N2 = (x2 - x1 <= 6 leads to true): the set is
// empty, but only the first interval's child changes when reduced. Levels with 4 clocks:
// 0 = (1, 0), 1 = (2, 0), 2 = (2, 1).
TEST_F(CDDTest, ReduceNotesAChangedFirstChild) {
  const CDDHandle n2(testPackage,
                     cddFromIntervals(testPackage, 2, std::vector<cddRef>{cddTrue, cddFalse}.data(),
                                      std::vector<RawBound>{weak(6), DBM_INFINITY}.data(), 2));
  const CDDHandle n1(testPackage,
                     cddFromIntervals(testPackage, 1, std::vector<cddRef>{cddFalse, n2}.data(),
                                      std::vector<RawBound>{weak(10), DBM_INFINITY}.data(), 2));
  const CDDHandle top(testPackage,
                      cddFromIntervals(testPackage, 0, std::vector<cddRef>{n1, cddFalse}.data(),
                                       std::vector<RawBound>{weak(3), DBM_INFINITY}.data(), 2));
  EXPECT_EQ(cddReduce(testPackage, top), cddFalse);
  EXPECT_EQ(cddReduce(testPackage, n1), n1.get());  // satisfiable as it stands: nothing to remove
  // Unreduced, the first path is no zone: the matrix comes back marked empty, the set unchanged.
  std::vector<int32_t> d(9, 0);
  EXPECT_EQ(cddExtractDbm(testPackage, top, d.data(), 3), top.get());
  EXPECT_EQ(d[0], -1);
}

TEST_F(CDDTest, ReduceRemovesOnlyUnreachableIntervals) {
  // (x <= 3 and y <= 2) or (x > 3 and y <= 5) intersected with x <= 2: the second branch is
  // unreachable and goes; the result is the diagram of the zone x <= 2, y <= 2.
  const TestZone a = zone("x<=3, y<=2", 3);
  const TestZone b = zone("x>3, y<=5", 3);
  const TestZone c = zone("x<=2", 3);
  const TestZone expected = zone("x<=2, y<=2", 3);
  CDDHandle u(testPackage, cddNot(cddAnd(testPackage, cddNot(cddFromDbm(testPackage, a.data(), 3)),
                                         cddNot(cddFromDbm(testPackage, b.data(), 3)))));
  u = cddAnd(testPackage, u, cddFromDbm(testPackage, c.data(), 3));
  EXPECT_EQ(cddReduce(testPackage, u), cddFromDbm(testPackage, expected.data(), 3));
}

TEST_F(CDDTest, ExtractingFromAZoneGivesItBack) {
  const char* const zones[] = {"", "x<=3", "x>1, x<4", "x==2, y-x>=0", "y-x<2, x>1, y<7"};
  for (const char* text : zones) {
    SCOPED_TRACE(text);
    const uint32_t dim = std::string(text).find('y') == std::string::npos ? 2 : 3;
    const TestZone z = zone(text, dim);
    const CDDHandle r(testPackage, cddReduce(testPackage, cddFromDbm(testPackage, z.data(), dim)));
    std::vector<int32_t> d(dim * dim, 0);
    const CDDHandle rest(testPackage, cddExtractDbm(testPackage, r, d.data(), dim));
    EXPECT_EQ(d, z.matrix());
    EXPECT_EQ(cddReduce(testPackage, rest), cddFalse);
  }
}

// Zones come out in path order: lower levels (x before y) first, and at each node the first
// interval that does not lead to false.
TEST_F(CDDTest, ExtractionFollowsTheFirstOpenPath) {
  struct Case {
    const char* zone;
    const char* minus;
    uint32_t dim;
    std::vector<const char*> parts;
  };
  const Case cases[] = {
      {"x<=10", "x>=3, x<=5", 2, {"x<3", "x>5, x<=10"}},
      {"x<=4, y<=4", "x>=2, y>=2", 3, {"x<2, y<=4", "x>=2, x<=4, y<2"}},
      {"x<=4, y<=4", "y>=1", 3, {"x<=4, y<1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " minus " + c.minus);
    const TestZone z = zone(c.zone, c.dim);
    const TestZone m = zone(c.minus, c.dim);
    CDDHandle acc(testPackage, cddFromDbm(testPackage, z.data(), c.dim));
    acc = cddReduce(testPackage,
                    cddAnd(testPackage, acc, cddNot(cddFromDbm(testPackage, m.data(), c.dim))));
    for (const char* text : c.parts) {
      ASSERT_NE(acc.get(), cddFalse) << "missing " << text;
      std::vector<int32_t> d(c.dim * c.dim);
      acc = cddExtractDbm(testPackage, acc, d.data(), c.dim);
      EXPECT_EQ(d, zone(text, c.dim).matrix()) << "expected " << text;
      acc = cddReduce(testPackage, acc);
    }
    EXPECT_EQ(acc.get(), cddFalse);
  }
}

// Random zones Z, Z1 .. Zk: Z minus the Zi, reduced and cut into zones until nothing is left.
// The zones must be non-empty and canonical, and every grid point must lie in exactly one of
// them when it lies in the difference and in none otherwise.
TEST_F(CDDTest, DifferenceCutsIntoDisjointZonesCoveringIt) {
  std::mt19937 rng(2024);
  for (uint32_t round = 0; round < 60; ++round) {
    const uint32_t dim = 2 + round % 3;
    const int64_t scale = dim;  // step 1 / (clocks + 1)
    const TestZone z = TestZone::random(rng, dim, 5);
    std::vector<TestZone> minus;
    const uint32_t k = 1 + rng() % 4;
    for (uint32_t m = 0; m < k; ++m) minus.push_back(TestZone::random(rng, dim, 5));
    std::string trace = "Z = " + z.str();
    for (const TestZone& m : minus) trace += " minus " + m.str();
    SCOPED_TRACE(trace);

    CDDHandle acc(testPackage, cddFromDbm(testPackage, z.data(), dim));
    for (const TestZone& m : minus)
      acc = cddAnd(testPackage, acc, cddNot(cddFromDbm(testPackage, m.data(), dim)));
    acc = cddReduce(testPackage, acc);
    std::vector<TestZone> parts;
    while (acc.get() != cddFalse) {
      ASSERT_LT(parts.size(), 200u) << "extraction does not end";
      TestZone part =
          TestZone::fromMatrix(std::vector<int32_t>(dim * dim), TestZone::defaultClocks(dim));
      acc = cddExtractDbm(testPackage, acc, part.data(), dim);
      ASSERT_GE(part.at(0, 0), DBM_LE_ZERO) << "empty zone extracted";
      TestZone closed = part;
      ASSERT_TRUE(naiveClose(closed.data(), dim));
      ASSERT_EQ(closed.matrix(), part.matrix()) << part.str() << " is not canonical";
      parts.push_back(part);
      acc = cddReduce(testPackage, acc);
    }
    for (const std::vector<int64_t>& p : grid(dim, 0, 7, scale)) {
      bool inDifference = z.containsScaled(p.data(), scale);
      for (const TestZone& m : minus) {
        inDifference = inDifference && !m.containsScaled(p.data(), scale);
      }
      uint32_t covering = 0;
      for (const TestZone& part : parts) covering += part.containsScaled(p.data(), scale) ? 1 : 0;
      ASSERT_EQ(covering, inDifference ? 1u : 0u) << "at point " << p[1] << "/" << scale;
    }
  }
}

// Random formulas over random zones: every intermediate result of cddAnd, cddNot and cddReduce
// is compared with the formula evaluated on sample points, while handle slots are overwritten
// so that nodes die, pools run out and dead nodes are collected and reused.
TEST_F(CDDTest, OperationsAgreeWithPointsWhileCollecting) {
  std::mt19937 rng(77);
  const uint32_t dim = 4;
  const int64_t scale = 4;
  std::vector<std::vector<int64_t>> points;
  std::uniform_int_distribution<int64_t> coordinate(-2 * scale, 44 * scale);
  for (uint32_t k = 0; k < 300; ++k) {
    points.push_back({0, coordinate(rng), coordinate(rng), coordinate(rng)});
  }
  const auto membership = [&points, scale](cddRef r) {
    std::vector<bool> in;
    for (const std::vector<int64_t>& p : points) in.push_back(contains(r, p.data(), scale));
    return in;
  };

  constexpr uint32_t SLOTS = 12;
  std::vector<CDDHandle> slots(SLOTS, CDDHandle(testPackage));
  std::vector<std::vector<bool>> expected(SLOTS, std::vector<bool>(points.size(), false));
  for (uint32_t step = 0; step < 8000; ++step) {
    const uint32_t target = rng() % SLOTS;
    const uint32_t a = rng() % SLOTS;
    const uint32_t b = rng() % SLOTS;
    std::vector<bool> want(points.size());
    switch (rng() % 4) {
    case 0: {
      const TestZone z = TestZone::random(rng, dim, 40);
      slots[target] = cddFromDbm(testPackage, z.data(), dim);
      for (size_t k = 0; k < points.size(); ++k) {
        want[k] = z.containsScaled(points[k].data(), scale);
      }
      break;
    }
    case 1:
      slots[target] = cddAnd(testPackage, slots[a], slots[b]);
      for (size_t k = 0; k < points.size(); ++k) want[k] = expected[a][k] && expected[b][k];
      break;
    case 2:
      slots[target] = cddAnd(testPackage, cddNot(slots[a]), slots[b]);
      for (size_t k = 0; k < points.size(); ++k) want[k] = !expected[a][k] && expected[b][k];
      break;
    default:
      slots[target] = cddReduce(testPackage, slots[a]);
      want = expected[a];
      break;
    }
    expected[target] = want;
    ASSERT_EQ(membership(slots[target]), want) << "step " << step;
  }
  uint32_t collections = 0;
  for (uint32_t width = 2; width < 200; ++width) {
    CDDPoolStatistics s;
    if (cddGetPoolStatistics(testPackage, width, s)) collections += s.collections;
  }
  EXPECT_GT(collections, 0u);
  slots.clear();
  EXPECT_EQ(cddGetLiveNodes(testPackage), 0u);  // nothing leaked once every handle is gone
}

TEST_F(CDDTest, AssigningASubDiagramOfTheOldValueKeepsIt) {
  // acc = (x <= 5 leads to y <= 2, otherwise y <= 4); acc and (y <= 2) is the sub-diagram
  // y <= 2, which only acc's root counts.
  const auto upTo = [](uint32_t level, int32_t c) {
    return cddFromIntervals(testPackage, level, std::vector<cddRef>{cddTrue, cddFalse}.data(),
                            std::vector<RawBound>{weak(c), DBM_INFINITY}.data(), 2);
  };
  const cddRef y2 = upTo(1, 2);
  const cddRef y4 = upTo(1, 4);
  CDDHandle acc(testPackage,
                cddFromIntervals(testPackage, 0, std::vector<cddRef>{y2, y4}.data(),
                                 std::vector<RawBound>{weak(5), DBM_INFINITY}.data(), 2));
  const cddRef oldRoot = acc.get();
  ASSERT_EQ(cddGetRefCount(testPackage, y2), 1u);
  acc = cddAnd(testPackage, acc, y2);
  EXPECT_EQ(acc.get(), y2);
  EXPECT_EQ(cddGetRefCount(testPackage, y2), 1u);
  EXPECT_EQ(cddGetRefCount(testPackage, oldRoot), 0u);
  // Pressure on the pools must not take the result.
  for (int32_t c = 0; c < 20000; ++c) {
    const CDDHandle h(testPackage, upTo(2, c));
  }
  EXPECT_EQ(cddGetChild(testPackage, acc, 0), cddTrue);
  EXPECT_EQ(cddGetBound(testPackage, acc, 0), weak(2));
}

TEST_F(CDDTest, CountSaturatesAndTheNodeOutlivesItsHandles) {
  const TestZone z = zone("x<=3, y>1", 3);
  const cddRef r = cddFromDbm(testPackage, z.data(), 3);
  {
    std::vector<CDDHandle> handles;
    for (int k = 0; k < 1100; ++k) handles.emplace_back(testPackage, r);
    EXPECT_EQ(cddGetRefCount(testPackage, r), 1023u);
  }
  EXPECT_EQ(cddGetRefCount(testPackage, r), 1023u);
  const CDDHandle again(testPackage, cddFromDbm(testPackage, z.data(), 3));
  EXPECT_EQ(again.get(), r);
}

TEST_F(CDDTest, HandlesFromAFinishedPackageAreInert) {
  const TestZone z = zone("x<=3", 2);
  auto stale = std::make_unique<CDDHandle>(testPackage, cddFromDbm(testPackage, z.data(), 2));
  const cddRef old = stale->get();
  cddDone(testPackage);
  ASSERT_EQ(cddInit(testPackage, 64, 10000, 10000), 0);
  cddAddClocks(testPackage, CLOCKS);
  const CDDHandle fresh(testPackage, cddFromDbm(testPackage, z.data(), 2));
  ASSERT_EQ(fresh.get(), old);  // the new package hands out the same offset again
  {
    const CDDHandle copy(*stale);  // a copy of an inert handle is inert
    CDDHandle assigned(fresh);
    assigned = *stale;
    EXPECT_EQ(cddGetRefCount(testPackage, fresh), 1u);
  }
  stale.reset();  // must not release the new package's node
  EXPECT_EQ(cddGetRefCount(testPackage, fresh), 1u);
  cddDone(testPackage);
  // Released after the package is gone: must not touch freed memory (checked by ASan).
  CDDHandle late(testPackage, cddTrue);
  late = cddFalse;
  ASSERT_EQ(cddInit(testPackage, 64, 10000, 10000), 0);
}

TEST_F(CDDTest, SecondInitIsRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(cddInit(testPackage, 64, 10000, 10000), CDD_ERROR_ALREADY_SET_UP);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CDD Error: -5\n");
  EXPECT_EQ(cddGetClockCount(testPackage), CLOCKS);  // the package set up first is untouched
}

TEST_F(CDDTest, NodesWiderThanSixtyFourIntervals) {
  // Two unions of 90 disjoint x-intervals each: nodes of about 180 intervals, whose
  // conjunction needs more still.
  CDDHandle u(testPackage, cddFalse);
  CDDHandle v(testPackage, cddFalse);
  for (int32_t k = 0; k < 90; ++k) {
    const auto at = [k](int32_t offset) { return std::to_string(4 * k + offset); };
    const TestZone a = zone("x>=" + at(0) + ", x<=" + at(2), 2);
    const TestZone b = zone("x>" + at(1) + ", x<" + at(4), 2);
    u = cddNot(cddAnd(testPackage, cddNot(u), cddNot(cddFromDbm(testPackage, a.data(), 2))));
    v = cddNot(cddAnd(testPackage, cddNot(v), cddNot(cddFromDbm(testPackage, b.data(), 2))));
  }
  const CDDHandle both(testPackage, cddAnd(testPackage, u, v));
  EXPECT_GT(cddGetWidth(testPackage, u), 127u);
  EXPECT_GT(cddGetWidth(testPackage, both), 127u);
  for (int64_t p2 = -2; p2 < 2 * 370; ++p2) {  // x = p2 / 2
    const int64_t p[] = {0, p2};
    const int64_t x2 = p2 % 8;  // position within the period of 4 time units
    const bool inU = p2 >= 0 && p2 < 720 && x2 <= 4;
    const bool inV = p2 >= 0 && p2 < 720 && x2 > 2;
    ASSERT_EQ(contains(u, p, 2), inU) << p2;
    ASSERT_EQ(contains(both, p, 2), inU && inV) << p2;
  }
}

}  // namespace

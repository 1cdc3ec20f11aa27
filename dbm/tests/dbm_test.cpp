/*
 * Tests the zone operations against independent ways of getting the same answer. The differential
 * tests run an operation on one copy of a random zone, make the plain edit of its entries on
 * another, close that copy with naiveClose and compare the two matrices. Tables of small zones fix
 * the emptiness marks, the edge cases and the exact results. The grid tests decide membership
 * point by point and compare that with what the matrices say. The random generators have constant
 * seeds, so a failing case comes back on the next run.
 */
#include "dbm/dbm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dbm/tests/test_zone.h"

namespace {

// ---- Differential tests against "apply the change literally, then Floyd-Warshall" ----------

// The random inputs of one case; each operation reads the ones it needs.
struct Params {
  // With dim 1 these defaults stay as they are, and clock 1 then lies outside the matrix;
  // operations that read i, j or clock therefore set minDim to 2.
  uint32_t i = 0, j = 0, clock = 1;
  RawBound bound = DBM_LE_ZERO;
  int32_t value = 0;
  std::vector<ClockConstraint> list;
  std::vector<int32_t> other;  // a second canonical zone of the same dim

  // Bounds are printed raw, not decoded: bound=-3 means (-2, <=), because 2 * -2 + 1 = -3.
  std::string str() const {
    std::ostringstream out;
    out << "i=" << i << " j=" << j << " bound=" << bound << " clock=" << clock << " value=" << value
        << " list={";
    for (const ClockConstraint& c : list) out << "{" << c.i << "," << c.j << "," << c.b << "}";
    out << "}";
    return out.str();
  }
};

// Draws every input whichever operation will read it. maxConstant limits the bounds to
// -maxConstant..maxConstant; small constants make ties and contradictions between constraints
// frequent.
Params randomParams(std::mt19937& rng, uint32_t dim, int32_t maxConstant) {
  Params p;
  std::uniform_int_distribution<uint32_t> clockIndex(0, dim - 1);
  std::uniform_int_distribution<int32_t> constant(-maxConstant, maxConstant);
  // The low bit is the weak flag, so half of the bounds are strict: constant -2 gives -4 for < -2
  // or -3 for <= -2.
  auto randomBound = [&] { return 2 * constant(rng) + static_cast<int32_t>(rng() & 1); };
  if (dim >= 2) {
    // Redraws until the clocks differ, which needs at least two indices to end. Constraints of a
    // clock with itself have their own test, because the literal edit would write to the diagonal.
    do {
      p.i = clockIndex(rng);
      p.j = clockIndex(rng);
    } while (p.i == p.j);
    // Maps the draw to 1..dim-1 so that the reference clock is not chosen: for dim 4 the draws 0,
    // 1, 2, 3 give clocks 1, 2, 3, 1.
    p.clock = 1 + clockIndex(rng) % (dim - 1);
  }
  p.bound = randomBound();
  // From 0 to maxConstant + 1, non-negative as dbmPinClock and dbmAssignClock require.
  p.value = static_cast<int32_t>(rng() % (maxConstant + 2));
  // Zero to four constraints, so that dbmTightenList meets the empty list, the single constraint
  // and the batch, which it closes in different ways. With dim 1 there is no pair of distinct
  // clocks to draw.
  const uint32_t n = dim >= 2 ? rng() % 5 : 0;
  for (uint32_t k = 0; k < n; ++k) {
    int32_t a, b;
    do {
      a = static_cast<int32_t>(clockIndex(rng));
      b = static_cast<int32_t>(clockIndex(rng));
    } while (a == b);
    p.list.push_back({a, b, randomBound()});
  }
  p.other = TestZone::random(rng, dim, maxConstant).matrix();
  return p;
}

// Takes the minimum and checks nothing: the entry may now contradict its opposite, and it is left
// to naiveClose to find that.
void tightenEntry(TestZone& z, uint32_t i, uint32_t j, RawBound b) {
  if (b < z.at(i, j)) z.at(i, j) = b;
}

struct Operation {
  const char* name;
  // Whether apply may return false. An operation documented as never giving an empty zone sets
  // this to false, and the test then fails if an empty result turns up.
  bool canEmpty;
  std::function<bool(TestZone&, const Params&)> apply;  // the library
  std::function<void(TestZone&, const Params&)> naive;  // the literal change, closed afterwards
  uint32_t minDim = 1;
};

// The table is built at the first call and shared afterwards. A new operation needs one entry: the
// library call, returning whether the zone is non-empty, and an edit of the entries that leaves
// the closing to the test.
const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = {
      {"dbmTighten", true,
       [](TestZone& z, const Params& p) {
         return dbmTighten(z.data(), z.dim(), p.i, p.j, p.bound);
       },
       [](TestZone& z, const Params& p) { tightenEntry(z, p.i, p.j, p.bound); }, 2},
      {"dbmTightenUnclosed+dbmCanonicaliseMarked", true,
       [](TestZone& z, const Params& p) {
         // One word holds 32 clocks, enough for the dimensions up to 6 used here; it must start at
         // zero because dbmTightenUnclosed only sets bits.
         uint32_t set[1] = {0};
         // Stops at the first contradiction: the matrix is then marked empty and its other entries
         // are unspecified, so closing it would make no sense.
         for (const ClockConstraint& c : p.list)
           if (!dbmTightenUnclosed(z.data(), z.dim(), c.i, c.j, c.b, set)) return false;
         return dbmCanonicaliseMarked(z.data(), z.dim(), set);
       },
       [](TestZone& z, const Params& p) {
         for (const ClockConstraint& c : p.list) tightenEntry(z, c.i, c.j, c.b);
       }},
      {"dbmTightenList", true,
       [](TestZone& z, const Params& p) {
         return dbmTightenList(z.data(), z.dim(), p.list.data(),
                               static_cast<uint32_t>(p.list.size()));
       },
       [](TestZone& z, const Params& p) {
         for (const ClockConstraint& c : p.list) tightenEntry(z, c.i, c.j, c.b);
       }},
      {"dbmPinClock", true,
       [](TestZone& z, const Params& p) {
         return dbmPinClock(z.data(), z.dim(), p.clock, p.value);
       },
       [](TestZone& z, const Params& p) {
         // Equality takes two opposite bounds: for value 3, x <= 3 is raw 7 and 0 - x <= -3 is raw
         // -5.
         tightenEntry(z, p.clock, 0, weak(p.value));
         tightenEntry(z, 0, p.clock, weak(-p.value));
       },
       2},
      {"dbmIntersectWith", true,
       [](TestZone& z, const Params& p) {
         return dbmIntersectWith(z.data(), p.other.data(), z.dim());
       },
       [](TestZone& z, const Params& p) {
         // Intersection is the entry-wise minimum, since a point must satisfy both bounds of each
         // pair of clocks.
         for (uint32_t e = 0; e < p.other.size(); ++e)
           if (p.other[e] < z.data()[e]) z.data()[e] = p.other[e];
       }},
      {"dbmDelay", false,
       [](TestZone& z, const Params&) {
         dbmDelay(z.data(), z.dim());
         return true;
       },
       [](TestZone& z, const Params&) {
         // Only column 0 goes. Differences stay, because all clocks advance together, and with
         // every path into clock 0 cut the closure cannot bring an upper bound back.
         for (uint32_t i = 1; i < z.dim(); ++i) z.at(i, 0) = DBM_INFINITY;
       }},
      {"dbmPast", false,
       [](TestZone& z, const Params&) {
         dbmPast(z.data(), z.dim());
         return true;
       },
       [](TestZone& z, const Params&) {
         // Lowers each lower bound to 0; closing then raises it again as far as the differences
         // demand, for instance to x >= 2 when x - y = 2.
         for (uint32_t i = 1; i < z.dim(); ++i) z.at(0, i) = DBM_LE_ZERO;
       }},
      {"dbmReleaseClock", false,
       [](TestZone& z, const Params& p) {
         dbmReleaseClock(z.data(), z.dim(), p.clock);
         return true;
       },
       [](TestZone& z, const Params& p) {
         // The clock's diagonal entry must survive, hence the skip. Its lower bound becomes x >= 0
         // rather than infinite, as clocks cannot be negative; closing then bounds x_k - x by the
         // upper bound of x_k.
         for (uint32_t k = 0; k < z.dim(); ++k) {
           if (k == p.clock) continue;
           z.at(k, p.clock) = k == 0 ? DBM_LE_ZERO : DBM_INFINITY;
           z.at(p.clock, k) = DBM_INFINITY;
         }
       },
       2},
      {"dbmAssignClock", false,
       [](TestZone& z, const Params& p) {
         dbmAssignClock(z.data(), z.dim(), p.clock, p.value);
         return true;
       },
       [](TestZone& z, const Params& p) {
         // Drops all that was known about the clock, including its bounds against clock 0. The two
         // bounds of the new value must be written after this loop, which would otherwise erase
         // them; closing derives the differences to the other clocks from them.
         for (uint32_t k = 0; k < z.dim(); ++k) {
           if (k == p.clock) continue;
           z.at(k, p.clock) = DBM_INFINITY;
           z.at(p.clock, k) = DBM_INFINITY;
         }
         z.at(p.clock, 0) = weak(p.value);
         z.at(0, p.clock) = weak(-p.value);
       },
       2},
      {"dbmWeakenUpperBounds", false,
       [](TestZone& z, const Params&) {
         dbmWeakenUpperBounds(z.data(), z.dim());
         return true;
       },
       [](TestZone& z, const Params&) {
         // Setting the low bit turns 2c into 2c + 1, that is x < c into x <= c. DBM_INFINITY is
         // even, so it must be skipped or it would become a value that no longer compares equal to
         // infinity. Closing restores the strictness that follows from strict differences.
         for (uint32_t i = 1; i < z.dim(); ++i)
           if (z.at(i, 0) != DBM_INFINITY) z.at(i, 0) |= 1;
       }},
      {"dbmHullWith", false,
       [](TestZone& z, const Params& p) {
         dbmHullWith(z.data(), p.other.data(), z.dim());
         return true;
       },
       [](TestZone& z, const Params& p) {
         // The larger bound of each pair admits the points of both zones.
         for (uint32_t e = 0; e < p.other.size(); ++e)
           if (p.other[e] > z.data()[e]) z.data()[e] = p.other[e];
       }},
  };
  return ops;
}

// Runs each operation on 300 random zones per dimension, up to dim 6, and requires the same
// verdict on emptiness and, for non-empty results, the same matrix. The canonical form of a
// non-empty zone is unique, so comparing the matrices entry by entry is a fair test.
TEST(DbmDifferential, EveryOperationEqualsTheClosureOfItsLiteralChange) {
  std::mt19937 rng(20261213);
  for (const Operation& op : operations()) {
    SCOPED_TRACE(op.name);
    for (uint32_t dim = op.minDim; dim <= 6; ++dim) {
      for (int round = 0; round < 300; ++round) {
        const TestZone input = TestZone::random(rng, dim, 5);
        const Params p = randomParams(rng, dim, 5);
        TestZone expected = input, actual = input;
        op.naive(expected, p);
        const bool expectedNonEmpty = naiveClose(expected.data(), dim);
        const bool nonEmpty = op.apply(actual, p);
        // Streamed into the assertions, so the text is built only when one fails.
        auto what = [&] {
          return "zone \"" + input.str() + "\" dim " + std::to_string(dim) + " " + p.str();
        };
        ASSERT_EQ(nonEmpty, expectedNonEmpty) << what();
        // An empty result has no canonical form: beyond the mark in D[0][0] its entries are
        // unspecified, so comparing them with the naive matrix would fail for no reason.
        if (nonEmpty) {
          ASSERT_EQ(actual.matrixText(), expected.matrixText()) << what();
        } else {
          ASSERT_TRUE(op.canEmpty) << what();
          ASSERT_EQ(actual.at(0, 0), -1) << "emptiness mark, " << what();
        }
      }
    }
  }
}

// Unlike the operations above, dbmCanonicalise accepts any matrix, so the input here need not be
// near a closed one.
TEST(DbmDifferential, FullClosureOfArbitraryMatricesMatchesFloydWarshall) {
  std::mt19937 rng(7);
  for (uint32_t dim = 1; dim <= 6; ++dim) {
    for (int round = 0; round < 500; ++round) {
      TestZone z(TestZone::defaultClocks(dim));
      // About two thirds of the entries outside the diagonal get a raw bound from -10 to 11, that
      // is from (-5, <) to (5, <=). Row 0 is included, so a clock may even be allowed below 0.
      for (uint32_t i = 0; i < dim; ++i)
        for (uint32_t j = 0; j < dim; ++j)
          if (i != j && rng() % 3 != 0)
            z.at(i, j) =
                2 * static_cast<int32_t>(rng() % 11) - 10 + static_cast<int32_t>(rng() & 1);
      TestZone expected = z;
      const bool expectedNonEmpty = naiveClose(expected.data(), dim);
      // Taken before the closure, which works in place and would leave only its result to report.
      const std::string what = z.matrixText();
      ASSERT_EQ(dbmCanonicalise(z.data(), dim), expectedNonEmpty) << what;
      if (expectedNonEmpty) {
        ASSERT_EQ(z.matrixText(), expected.matrixText()) << what;
      } else {
        ASSERT_EQ(z.at(0, 0), -1) << what;
      }
    }
  }
}

TEST(DbmDifferential, PropagateEdgeClosesAfterOneConsistentTightening) {
  std::mt19937 rng(11);
  for (uint32_t dim = 2; dim <= 6; ++dim) {
    for (int round = 0; round < 300; ++round) {
      const TestZone input = TestZone::random(rng, dim, 5);
      const Params p = randomParams(rng, dim, 5);
      // Skips the cases outside the precondition of dbmPropagateEdge: a bound that tightens
      // nothing, or one that contradicts the opposite entry. Against an opposite entry of -5 (<=
      // -3), bound 7 (<= 3) passes since 1 - 7 = -6 < -5, but 5 (<= 2) is dropped since 1 - 5 = -4
      // >= -5.
      if (p.bound >= input.at(p.i, p.j) || dbmIsInconsistent(p.bound, input.at(p.j, p.i))) continue;
      TestZone expected = input, actual = input;
      expected.at(p.i, p.j) = p.bound;
      // One consistent tightening of a canonical zone cannot empty it: any negative cycle would
      // pass through the new entry, and the shortest way back is the opposite entry already
      // checked.
      ASSERT_TRUE(naiveClose(expected.data(), dim));
      actual.at(p.i, p.j) = p.bound;
      dbmPropagateEdge(actual.data(), dim, p.i, p.j);
      ASSERT_EQ(actual.matrixText(), expected.matrixText()) << input.str() << " " << p.str();
    }
  }
}

// Raises random entries of canonical zones, as extrapolation does, and marks their rows, the only
// ones that dbmCloseLoosenedRows relaxes.
TEST(DbmDifferential, ClosingLoosenedRowsMatchesFloydWarshall) {
  std::mt19937 rng(13);
  for (uint32_t dim = 2; dim <= 8; ++dim) {
    for (int round = 0; round < 300; ++round) {
      const TestZone input = TestZone::random(rng, dim, 6);
      TestZone loosened = input;
      std::vector<uint32_t> rows(dbmClockSetWords(dim), 0);
      for (uint32_t i = 0; i < dim; ++i)
        for (uint32_t j = 0; j < dim; ++j) {
          if (i == j || rng() % 4 != 0) continue;
          int32_t& e = loosened.at(i, j);
          // Half of the chosen entries become infinite, the others rise by 1 to 6 raw steps. An
          // entry that is infinite already must stay so, because adding to it would leave the
          // single encoding of infinity.
          e = rng() % 2 == 0 || e >= DBM_INFINITY - 8 ? DBM_INFINITY
                                                      : e + 1 + static_cast<int32_t>(rng() % 6);
          // A row must be marked for each raised entry, or its new value would not be relaxed. A
          // row whose infinite entry stayed as it was gets marked too.
          base::setBit(rows.data(), i);
        }
      TestZone expected = loosened;
      // Raising entries only lengthens cycles, so a non-empty zone stays non-empty.
      ASSERT_TRUE(naiveClose(expected.data(), dim));
      dbmCloseLoosenedRows(loosened.data(), dim, rows.data());
      ASSERT_EQ(loosened.matrixText(), expected.matrixText()) << input.str();
    }
  }
}

// ---- Emptiness -------------------------------------------------------------------------------

TEST(DbmEmptiness, EveryOperationThatFindsEmptinessLeavesTheMark) {
  // Clocks x, y and z have the indices 1, 2 and 3 used in the calls below; index 0 is the
  // reference clock.
  const std::vector<std::string> clocks = {"x", "y", "z"};
  struct Case {
    const char* name;
    const char* zone;
    std::function<bool(TestZone&)> apply;
  };
  const Case cases[] = {
      {"tighten against the opposite entry", "x>=3",
       [](TestZone& z) { return dbmTighten(z.data(), z.dim(), 1, 0, weak(2)); }},
      {"list: two constraints empty only after closure", "x-y<=0, y-z<=0",
       [](TestZone& z) {
         // No pair of opposite entries clashes here. The contradiction is the cycle x >= 2, x <=
         // y, y <= z, z <= 1, whose bounds add up to -2 + 0 + 0 + 1 = -1, and only closing finds
         // it.
         const ClockConstraint list[] = {{3, 0, weak(1)}, {0, 1, weak(-2)}};  // z<=1, x>=2
         return dbmTightenList(z.data(), z.dim(), list, 2);
       }},
      {"intersection with two changed entries", "x-y<=0, y-z<=0",
       [](TestZone& z) {
         const TestZone other = TestZone::parse("z<=1, x>=2, x<=2", {"x", "y", "z"});
         return dbmIntersectWith(z.data(), other.data(), z.dim());
       }},
      {"unclosed tightening then marked closure", "x-y<=0, y-z<=0",
       [](TestZone& z) {
         uint32_t set[1] = {0};
         return dbmTightenUnclosed(z.data(), z.dim(), 3, 0, weak(1), set) &&
                dbmTightenUnclosed(z.data(), z.dim(), 0, 1, weak(-2), set) &&
                dbmCanonicaliseMarked(z.data(), z.dim(), set);
       }},
      {"unclosed tightening against the opposite entry", "x>=3",
       [](TestZone& z) {
         uint32_t set[1] = {0};
         // Touching bounds are empty when one is strict: x < 3 is raw 6 and x >= 3 is raw -5, and
         // 1 - 6 >= -5 holds.
         return dbmTightenUnclosed(z.data(), z.dim(), 1, 0, strict(3), set);
       }},
      {"pin below a strict lower bound", "x>5",
       [](TestZone& z) { return dbmPinClock(z.data(), z.dim(), 1, 5); }},
      {"pin above an upper bound", "x<5",
       [](TestZone& z) { return dbmPinClock(z.data(), z.dim(), 1, 5); }},
      {"pin contradicting a difference", "x-y<=-2, y<=3",
       [](TestZone& z) { return dbmPinClock(z.data(), z.dim(), 1, 2); }},
  };
  // In the last case the upper bound of x is implied: y <= 3 and x - y <= -2 give x <= 1, which
  // excludes the value 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestZone z = TestZone::parse(c.zone, clocks);
    // A zone that was empty from the start could carry the mark already, and the check after the
    // operation would prove nothing.
    ASSERT_FALSE(z.isEmpty());
    EXPECT_FALSE(c.apply(z));
    EXPECT_EQ(z.at(0, 0), -1);
  }
}

TEST(DbmEmptiness, PinningMarksTheClockDiagonalToo) {
  TestZone z = TestZone::parse("x>5", {"x", "y"});
  EXPECT_FALSE(dbmPinClock(z.data(), z.dim(), 1, 5));
  EXPECT_EQ(z.at(0, 0), -1);
  EXPECT_EQ(z.at(1, 1), -1);
}

TEST(DbmEmptiness, FullClosureStopsAtANegativeCycle) {
  // Written as raw entries: -3 is (-2, <=). All bounds to or from y are infinite, even y >= 0, so
  // the only negative cycle runs between clock 0 and x, with sum -2 + 0.
  TestZone z =
      TestZone::fromMatrix({1, -3, DBM_INFINITY, 1, 1, DBM_INFINITY, DBM_INFINITY, DBM_INFINITY, 1},
                           {"x", "y"});  // x >= 2 and x <= 0
  EXPECT_FALSE(dbmCanonicalise(z.data(), z.dim()));
  EXPECT_EQ(z.at(0, 0), -1);
}

// ---- Edge cases ------------------------------------------------------------------------------

TEST(DbmEdgeCases, ZoneWithoutClocks) {
  // With dim 1 the matrix is the single diagonal entry. The set marks clock 0, yet nothing may be
  // relaxed, and a null list is fine with a count of 0; the entry must come out unchanged.
  int32_t a[1] = {DBM_LE_ZERO}, b[1] = {DBM_LE_ZERO};
  uint32_t set[1] = {1};
  EXPECT_EQ(dbmCompare(a, b, 1), RELATION_EQUAL);
  EXPECT_TRUE(dbmIntersectWith(a, b, 1));
  EXPECT_TRUE(dbmCanonicaliseMarked(a, 1, set));
  EXPECT_TRUE(dbmCanonicalise(a, 1));
  EXPECT_TRUE(dbmTightenList(a, 1, nullptr, 0));
  EXPECT_EQ(a[0], DBM_LE_ZERO);
}

TEST(DbmEdgeCases, UnconstrainedAndOrigin) {
  TestZone z({"x", "y"});
  dbmMakeOrigin(z.data(), z.dim());
  EXPECT_EQ(z.str(), "x<=0, x-y<=0, y<=0, y-x<=0");
  // Run on the origin zone rather than on a fresh one, so that any entry it failed to overwrite
  // would show.
  dbmMakeUnconstrained(z.data(), z.dim());
  EXPECT_EQ(z.str(), "true");
  EXPECT_EQ(z, TestZone({"x", "y"}));
}

TEST(DbmTighten, StrictAndWeakMeetAtZero) {
  struct Case {
    const char* zone;
    RawBound bound;
    bool nonEmpty;
  };
  // Clock 1 is x and clock 2 is y. The bounds meet at x - y = 3, which survives only when both are
  // weak: raw 7 against -5 is consistent because 1 - 7 = -6 < -5, while 7 against -6 and 6 against
  // -5 are not.
  const Case cases[] = {
      // tighten x - y (clocks x = 1, y = 2) by `bound`
      {"y-x<=-3", weak(3), true},  // x - y = 3 stays possible
      {"y-x<-3", weak(3), false},
      {"y-x<=-3", strict(3), false},
      {"x-y<=3", weak(3), true},  // equal bound: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    TestZone z = TestZone::parse(c.zone, {"x", "y"});
    EXPECT_EQ(dbmTighten(z.data(), z.dim(), 1, 2, c.bound), c.nonEmpty);
  }
}

TEST(DbmTighten, ConstraintOfAClockWithItself) {
  // x - x compared with a bound, as a guard x[a] - x[b] < 1 gives it when a == b: it holds
  // everywhere or nowhere, whichever way the constraint reaches the matrix.
  struct Case {
    RawBound bound;
    bool holds;
  };
  const Case cases[] = {{weak(0), true}, {strict(0), false}, {weak(-1), false}, {strict(1), true}};
  const TestZone input = TestZone::parse("x-y<=3, y<=4", {"x", "y"});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bound " << c.bound);
    TestZone single = input;
    EXPECT_EQ(dbmTighten(single.data(), single.dim(), 1, 1, c.bound), c.holds);
    TestZone listed = input;
    // The first constraint repeats y <= 4 from the input and changes nothing, so the outcome
    // depends on the constraint of x with itself alone and a true one must leave the zone as it
    // was.
    const ClockConstraint constraints[] = {{2, 0, weak(4)}, {1, 1, c.bound}};
    EXPECT_EQ(dbmTightenList(listed.data(), listed.dim(), constraints, 2), c.holds);
    if (c.holds) {
      EXPECT_EQ(single, input);
      EXPECT_EQ(listed, input);
    } else {
      EXPECT_TRUE(dbmIsMarkedEmpty(single.data()));
      EXPECT_TRUE(dbmIsMarkedEmpty(listed.data()));
    }
  }
}

TEST(DbmTighten, BoundNoTighterThanTheEntryChangesNothing) {
  const TestZone input = TestZone::parse("x-y<=3, y<=4", {"x", "y"});
  // The equal bound, a looser one and no bound at all.
  for (RawBound b : {weak(3), weak(4), DBM_INFINITY}) {
    TestZone z = input;
    EXPECT_TRUE(dbmTighten(z.data(), z.dim(), 1, 2, b));
    EXPECT_EQ(z, input);
  }
}

TEST(DbmPast, LowerBoundsBecomeTheTightestDifference) {
  struct Case {
    const char* zone;
    const char* past;
  };
  const Case cases[] = {
      {"x>=3, x<=5", "x<=5"},
      {"x>=3, y>=1, x-y==2", "x-y==2, x>=2"},  // y >= 0 keeps x >= 2
      {"x>2, y>1, y-x<-1", "y-x<-1"},          // x > 1 follows from y >= 0
      // A clock whose lower bound is already 0 stays untouched.
      {"x<=4, y>=2, y<=3", "x<=4, y<=3, x-y<=2"},
  };
  // The last case keeps x-y<=2, which came from x <= 4 and y >= 2, although y >= 2 itself goes:
  // moving back in time shifts both clocks alike and leaves their difference.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    TestZone z = TestZone::parse(c.zone, {"x", "y"});
    dbmPast(z.data(), z.dim());
    EXPECT_EQ(z, TestZone::parse(c.past, {"x", "y"}));
  }
}

TEST(DbmCompare, AllFourOutcomesAndTheSamePointer) {
  struct Case {
    const char* a;
    const char* b;
    Relation expected;
  };
  // DIFFERENT needs a larger entry on each side. In the fourth case x <= 3 (raw 7) exceeds x <= 2
  // (raw 5), while y >= 1 (raw -1) is below y >= 0 (raw 1).
  const Case cases[] = {
      {"x<=3", "x<=3", RELATION_EQUAL},
      {"x<=3", "x<3", RELATION_SUPERSET},
      {"x<3", "x<=3", RELATION_SUBSET},
      {"x<=3, y>=1", "x<=2, y>=0", RELATION_DIFFERENT},
      {"x-y<=1", "x-y<=1, y<=5", RELATION_SUPERSET},
      {"y<=5", "x-y<1", RELATION_DIFFERENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const TestZone a = TestZone::parse(c.a, {"x", "y"}), b = TestZone::parse(c.b, {"x", "y"});
    EXPECT_EQ(dbmCompare(a.data(), b.data(), a.dim()), c.expected);
  }
  // The same matrix is equal to itself without reading it: even a matrix that is not a zone.
  TestZone garbage = TestZone::fromMatrix({-5, 7, 3, 9}, {"x"});
  EXPECT_EQ(dbmCompare(garbage.data(), garbage.data(), 2), RELATION_EQUAL);
}

TEST(DbmRelationName, NamesEveryValueAndErrorOtherwise) {
  EXPECT_STREQ(dbmRelationName(RELATION_DIFFERENT), "Different");
  EXPECT_STREQ(dbmRelationName(RELATION_SUPERSET), "Superset");
  EXPECT_STREQ(dbmRelationName(RELATION_SUBSET), "Subset");
  EXPECT_STREQ(dbmRelationName(RELATION_EQUAL), "Equal");
  // The enum has a fixed underlying type, so converting 4 or -1 to it is well defined and the
  // fallback name can be tested.
  EXPECT_STREQ(dbmRelationName(static_cast<Relation>(4)), "Error");
  EXPECT_STREQ(dbmRelationName(static_cast<Relation>(-1)), "Error");
}

TEST(DbmMayIntersect, FalseOnlyWhenTheIntersectionIsEmpty) {
  std::mt19937 rng(5);
  for (uint32_t dim = 1; dim <= 5; ++dim)
    for (int round = 0; round < 300; ++round) {
      const TestZone a = TestZone::random(rng, dim, 5), b = TestZone::random(rng, dim, 5);
      TestZone both = a;
      for (uint32_t e = 0; e < dim * dim; ++e) both.data()[e] = std::min(a.data()[e], b.data()[e]);
      const bool nonEmpty = naiveClose(both.data(), dim);
      // Checked one way only: a true answer may still go with an empty intersection, when the
      // contradiction needs a cycle through three or more clocks.
      if (!dbmMayIntersect(a.data(), b.data(), dim)) {
        ASSERT_FALSE(nonEmpty) << a.str() << " and " << b.str();
      }
    }
  // x <= 2 is raw 5 and x > 2 is raw -4, inconsistent since 1 - 5 >= -4; x >= 2 is raw -3 and
  // shares the point 2. Both argument orders are tried because each pair takes one entry from
  // either zone.
  const TestZone low = TestZone::parse("x<=2", {"x"}), high = TestZone::parse("x>2", {"x"});
  EXPECT_FALSE(dbmMayIntersect(low.data(), high.data(), 2));
  EXPECT_FALSE(dbmMayIntersect(high.data(), low.data(), 2));
  const TestZone touching = TestZone::parse("x>=2", {"x"});
  EXPECT_TRUE(dbmMayIntersect(low.data(), touching.data(), 2));
}

TEST(DbmHasNoUpperBounds, OnlyAfterEveryUpperBoundIsGone) {
  TestZone z = TestZone::parse("x<=3, y>=2, x-y<=1", {"x", "y"});
  EXPECT_FALSE(dbmHasNoUpperBounds(z.data(), z.dim()));
  dbmDelay(z.data(), z.dim());
  EXPECT_TRUE(dbmHasNoUpperBounds(z.data(), z.dim()));
  // The difference x - y <= 1 and the lower bound y >= 2 must outlive the delay; x <= 3 is the one
  // bound to go.
  EXPECT_EQ(z, TestZone::parse("y>=2, x-y<=1", {"x", "y"}));
}

// ---- Semantics on a grid of points -------------------------------------------------------------

// Calls visit(point) for each point of the grid {0, 1/scale, ..., range} over the clocks of dim;
// point[0] is 0 and coordinates are scaled by `scale`.
template <typename Visit>
void forEachGridPoint(uint32_t dim, int64_t scale, int64_t range, Visit visit) {
  std::vector<int64_t> p(dim, 0);
  const int64_t top = range * scale;
  // Counts like an odometer with clock 1 turning fastest: with dim 3 and top 1 it visits (0,0),
  // (1,0), (0,1), (1,1). A coordinate at the top wraps to 0 and carries to the next; running out
  // of clocks ends the walk.
  for (;;) {
    visit(p.data());
    uint32_t k = 1;
    while (k < dim && p[k] == top) p[k++] = 0;
    if (k >= dim) return;
    ++p[k];
  }
}

// True when p + t (t >= 0, any multiple of 1/scale up to the range) lies in z for some t;
// `direction` -1 moves back in time instead.
bool reachesByDelay(const TestZone& z, const int64_t* p, int64_t scale, int64_t range,
                    int direction) {
  std::vector<int64_t> q(p, p + z.dim());
  // Starts at t = 0, so a point already in z counts as reaching it.
  for (int64_t t = 0; t <= 2 * range * scale; ++t) {
    for (uint32_t k = 1; k < z.dim(); ++k) q[k] = p[k] + direction * t;
    bool nonNegative = true;
    for (uint32_t k = 1; k < z.dim(); ++k) nonNegative &= q[k] >= 0;
    // Only moving back can make a coordinate negative, and further steps would lower it more, so
    // the search can stop.
    if (!nonNegative) return false;
    if (z.containsScaled(q.data(), scale)) return true;
  }
  return false;
}

TEST(DbmSemantics, DelayAndPastAreTheTimeSuccessorsAndPredecessors) {
  std::mt19937 rng(3);
  const int64_t range = 8;
  for (uint32_t dim = 2; dim <= 3; ++dim) {
    const int64_t scale = 2 * dim;  // half of 1/(clocks+1): open intervals of one step count
    for (int round = 0; round < 25; ++round) {
      const TestZone z = TestZone::random(rng, dim, 3);
      TestZone future = z, past = z;
      dbmDelay(future.data(), dim);
      dbmPast(past.data(), dim);
      // A point is in the future when going back from it meets z, and in the past when going
      // forward does, hence the opposite directions. A failed ASSERT leaves the lambda only, so
      // the walk over the grid goes on after it.
      forEachGridPoint(dim, scale, range, [&](const int64_t* p) {
        ASSERT_EQ(future.containsScaled(p, scale), reachesByDelay(z, p, scale, range, -1))
            << z.str();
        ASSERT_EQ(past.containsScaled(p, scale), reachesByDelay(z, p, scale, range, 1)) << z.str();
      });
    }
  }
}

TEST(DbmSemantics, CompareAgreesWithInclusionOfGridPoints) {
  std::mt19937 rng(4);
  const int64_t range = 10;
  for (uint32_t dim = 2; dim <= 3; ++dim) {
    // Steps of 1/dim leave room for each of the dim - 1 clocks to have its own fraction: for 0 < x
    // < y < 1 with dim 3 the grid has x = 1/3, y = 2/3. A coarser grid could miss thin zones and
    // report a false inclusion.
    const int64_t scale = dim;
    for (int round = 0; round < 150; ++round) {
      const TestZone a = TestZone::random(rng, dim, 3);
      // Two independent zones are rarely nested, so every third round starts from a copy, which
      // the tightening below leaves equal or smaller.
      TestZone b = round % 3 == 0 ? a : TestZone::random(rng, dim, 3);
      if (round % 3 == 0) dbmTighten(b.data(), dim, 1, 0, weak(2));  // often a subset
      // The added x <= 2 may empty the copy, and dbmCompare accepts non-empty zones only.
      if (b.isEmpty()) continue;
      bool aInB = true, bInA = true;
      forEachGridPoint(dim, scale, range, [&](const int64_t* p) {
        const bool inA = a.containsScaled(p, scale), inB = b.containsScaled(p, scale);
        // Each inclusion holds until a point of one zone is found outside the other.
        aInB &= !inA || inB;
        bInA &= !inB || inA;
      });
      // Builds the bits of Relation: b inside a is SUPERSET (1), a inside b is SUBSET (2), and
      // both together make EQUAL (3).
      const Relation expected = static_cast<Relation>((bInA ? 1 : 0) | (aInB ? 2 : 0));
      ASSERT_EQ(dbmCompare(a.data(), b.data(), dim), expected) << a.str() << " vs " << b.str();
    }
  }
}

TEST(DbmSemantics, HullContainsBothZones) {
  std::mt19937 rng(6);
  const int64_t range = 10;
  for (uint32_t dim = 2; dim <= 3; ++dim) {
    const int64_t scale = dim;
    for (int round = 0; round < 100; ++round) {
      const TestZone a = TestZone::random(rng, dim, 3), b = TestZone::random(rng, dim, 3);
      TestZone hull = a;
      dbmHullWith(hull.data(), b.data(), dim);
      // Closing a copy must change nothing, which shows that the entry-wise maximum of two
      // canonical matrices is canonical by itself.
      TestZone closed = hull;
      ASSERT_TRUE(naiveClose(closed.data(), dim));
      ASSERT_EQ(closed, hull) << "hull stays canonical: " << a.str() << " and " << b.str();
      forEachGridPoint(dim, scale, range, [&](const int64_t* p) {
        // Only this direction holds: the hull may contain points of neither zone, as x = 2 for the
        // zones x <= 1 and x >= 3.
        if (a.containsScaled(p, scale) || b.containsScaled(p, scale)) {
          ASSERT_TRUE(hull.containsScaled(p, scale)) << a.str() << " and " << b.str();
        }
      });
    }
  }
}

// ---- Picking a point -------------------------------------------------------------------------

bool containsPoint(const TestZone& z, const std::vector<float>& v) {
  // Row and column 0 are checked with the rest, so v[0] must be 0 for the bounds on single clocks
  // to mean what they say.
  for (uint32_t i = 0; i < z.dim(); ++i)
    for (uint32_t j = 0; j < z.dim(); ++j) {
      const int32_t b = z.at(i, j);
      if (i == j || b == DBM_INFINITY) continue;
      // Subtracts in double, so that rounding in float cannot move a difference onto or across a
      // bound.
      const double diff = double{v[i]} - double{v[j]}, c = b >> 1;
      if ((b & 1) ? diff > c : diff >= c) return false;
    }
  return true;
}

std::vector<float> pickAll(const TestZone& z) {
  // All zero, including the entry of clock 0, which dbmPickPoint does not use but containsPoint
  // reads.
  std::vector<float> values(z.dim(), 0.0f);
  // dbmPickPoint needs a bool*, which the packed std::vector<bool> cannot provide.
  std::unique_ptr<bool[]> flags(new bool[z.dim()]);
  for (uint32_t k = 0; k < z.dim(); ++k) flags[k] = k != 0;
  dbmPickPoint(z.data(), z.dim(), values.data(), flags.get());
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  for (uint32_t k = 1; k < z.dim(); ++k) EXPECT_FALSE(flags[k]);
  return values;
}

TEST(DbmPickPoint, ChoosesTheExpectedPoints) {
  struct Case {
    const char* zone;
    std::vector<float> point;  // x, y
  };
  // In the last case x = 5 turns y - x < -2 into y < 3, which must prevail over y <= 3; with y > 2
  // this leaves 2.5, whereas 3 would lie outside. The expected values are exact in float, so they
  // can be compared with ==.
  const Case cases[] = {
      {"x>1, x<2", {1.5f, 0.0f}},
      {"x>1, x<=2", {2.0f, 0.0f}},
      {"x>=3", {3.0f, 0.0f}},
      // A strict difference with the same sum as a weak upper bound must win.
      {"x>4, y>2, y<=3, y-x<-2", {5.0f, 2.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const TestZone z = TestZone::parse(c.zone, {"x", "y"});
    const std::vector<float> v = pickAll(z);
    EXPECT_EQ(v[1], c.point[0]);
    EXPECT_EQ(v[2], c.point[1]);
    EXPECT_TRUE(containsPoint(z, v));
  }
}

// Asks only that the point lies inside the zone, not which point is picked.
TEST(DbmPickPoint, RandomZonesGivePointsInside) {
  std::mt19937 rng(8);
  for (uint32_t dim = 2; dim <= 6; ++dim)
    for (int round = 0; round < 400; ++round) {
      const TestZone z = TestZone::random(rng, dim, 5);
      const std::vector<float> v = pickAll(z);
      std::ostringstream point;
      for (uint32_t k = 1; k < dim; ++k) point << " " << v[k];
      ASSERT_TRUE(containsPoint(z, v)) << z.str() << " ->" << point.str();
    }
}

TEST(DbmPickPoint, KeepsTheValuesOfUnflaggedClocks) {
  const TestZone z = TestZone::parse("x-y<=1, y-x<=1, y<=4", {"x", "y"});
  // y is given as 3.5 and not flagged, so x must be placed within 1 of it, from 2.5 to 4.5; a
  // choice made from the bounds of x alone could miss that range.
  std::vector<float> values = {0.0f, 0.0f, 3.5f};
  bool flags[3] = {false, true, false};
  dbmPickPoint(z.data(), z.dim(), values.data(), flags);
  EXPECT_EQ(values[2], 3.5f);
  EXPECT_FALSE(flags[1]);
  EXPECT_TRUE(containsPoint(z, values));
}

}  // namespace

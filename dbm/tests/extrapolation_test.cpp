/*
 * Checks the extrapolation operators against hand-worked zones, against one another and against a
 * slow reference written entry by entry. An operator rewrites a canonical matrix in place, reading
 * constants indexed by clock with index 0 for the reference clock, so tests that need the input
 * afterwards run it on copies. Expected zones come from TestZone's own parser and closure, not
 * from the operators. The random tests use fixed seeds, so a failing zone comes back on the next
 * run.
 */
#include "dbm/extrapolation.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "dbm/dbm.h"
#include "dbm/tests/test_zone.h"

namespace {

using Constants = std::vector<int32_t>;

struct Operator {
  const char* name;
  std::function<void(TestZone&, const Constants& l, const Constants& u)> apply;
};

// The max operators read l as their single table; the LU operator reads both.
const Operator operators[] = {
    {"dbmExtrapolateMax", [](TestZone& z, const Constants& l,
                             const Constants&) { dbmExtrapolateMax(z.data(), z.dim(), l.data()); }},
    {"dbmExtrapolateMaxDiagonal",
     [](TestZone& z, const Constants& l, const Constants&) {
       dbmExtrapolateMaxDiagonal(z.data(), z.dim(), l.data());
     }},
    {"dbmExtrapolateLUDiagonal",
     [](TestZone& z, const Constants& l, const Constants& u) {
       dbmExtrapolateLUDiagonal(z.data(), z.dim(), l.data(), u.data());
     }},
};

TEST(Extrapolation, WorkedExamples) {
  struct Case {
    const char* zone;
    std::vector<std::string> clocks;
    // One constant per matrix index: m[0] belongs to the reference clock and is 0, so {0, 3, 2}
    // gives x the constant 3 and y the constant 2.
    Constants m;
    const char* classical;
    // The diagonal forms drop an entry beyond the constants, and closure puts back what still
    // follows. With x>=10, y<=1 and constants 3, y-x<=-9 goes to infinity, then y<=1 (raw 3) plus
    // x>3 (raw -6) gives raw -4, y-x<-2, where the classical form stops at y-x<-3.
    const char* diagonal;
  };
  const Case cases[] = {
      {"x>=5", {"x"}, {0, 2}, "x>2", "x>2"},
      {"x>=3, x<=4", {"x"}, {0, 2}, "x>2", "x>2"},
      {"x>=10, x<=11, y>=0, y<=1, x-y<=10",
       {"x", "y"},
       {0, 3, 3},
       "x>3, y<=1, y-x<-3",
       "x>3, y<=1, y-x<-2"},
      // A difference just below -M: classical keeps it bounded by -M, strictly.
      {"x>=4, x<=5, y<=1, y-x<=-4",
       {"x", "y"},
       {0, 3, 3},
       "x>3, y<=1, y-x<-3",
       "x>3, y<=1, y-x<-2"},
      // Already within the constants: unchanged.
      {"x>=1, x<=3, y<2, x-y<=2",
       {"x", "y"},
       {0, 3, 3},
       "x>=1, x<=3, x-y<=2, y<2, y-x<1",
       "x>=1, x<=3, x-y<=2, y<2, y-x<1"},
      {"x>=1, x<=3, y<2, x-y<=2",
       {"x", "y"},
       {0, 3, 2},
       "x>=1, x<=3, x-y<=2, y<2, y-x<1",
       "x>=1, x<=3, x-y<=2, y<2, y-x<1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const TestZone input = TestZone::parse(c.zone, c.clocks);
    TestZone classical = input, diagonal = input, lu = input;
    dbmExtrapolateMax(classical.data(), classical.dim(), c.m.data());
    dbmExtrapolateMaxDiagonal(diagonal.data(), diagonal.dim(), c.m.data());
    dbmExtrapolateLUDiagonal(lu.data(), lu.dim(), c.m.data(), c.m.data());
    EXPECT_EQ(classical.str(), c.classical);
    EXPECT_EQ(diagonal.str(), c.diagonal);
    EXPECT_EQ(lu, diagonal);
  }
}

// A lower bound x>=5 sits in row 0 with value -5 and is loosened when -5 < -U: U = 2 gives x>2, U
// = 10 leaves it. An upper bound x<=7 is dropped when 7 > L, so L = 5 removes it and L = 10 keeps
// it.
TEST(Extrapolation, LowerAndUpperConstantsActSeparately) {
  struct Case {
    const char* zone;
    Constants l, u;
    const char* result;
  };
  const Case cases[] = {
      {"x>=5", {0, 10}, {0, 2}, "x>2"},  // a lower bound is measured against U
      {"x>=5", {0, 2}, {0, 10}, "x>=5"},
      {"x<=7", {0, 5}, {0, 10}, "true"},  // an upper bound is measured against L
      {"x<=7", {0, 10}, {0, 5}, "x<=7"},
      {"x>=1, x<=7", {0, 5}, {0, 10}, "x>=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    TestZone z = TestZone::parse(c.zone, {"x"});
    dbmExtrapolateLUDiagonal(z.data(), z.dim(), c.l.data(), c.u.data());
    EXPECT_EQ(z.str(), c.result);
  }
}

// The input implies y-x<=1 through x>=2. Without a constant for x its lower bound falls back to
// x>=0, so closure leaves y-x<=3, from y<=3. The bounds 1 and 3 of y stay, being within its
// constant 5.
TEST(Extrapolation, ClocksWithoutConstantKeepOnlyTheirLowerBoundZero) {
  const TestZone input = TestZone::parse("x>=2, x<=4, y>=1, y<=3, x-y<=2", {"x", "y"});
  const Constants m = {0, DBM_NO_CONSTANT, 5};
  for (const Operator& op : operators) {
    SCOPED_TRACE(op.name);
    TestZone z = input;
    op.apply(z, m, m);
    TestZone released = input;
    dbmReleaseClock(released.data(), released.dim(), 1);
    EXPECT_EQ(z, released);
    EXPECT_EQ(z.str(), "y>=1, y<=3, y-x<=3");
  }
}

// Random constants in [-1, 6] (-1 standing for "no constant") for dim - 1 clocks.
Constants randomConstants(std::mt19937& rng, uint32_t dim) {
  Constants m(dim, 0);
  for (uint32_t k = 1; k < dim; ++k) {
    // The cast comes before the subtraction: rng() is unsigned, and 0 - 1 would wrap instead of
    // giving -1.
    const int32_t c = static_cast<int32_t>(rng() % 8) - 1;
    m[k] = c < 0 ? DBM_NO_CONSTANT : c;
  }
  return m;
}

TEST(Extrapolation, ResultsContainTheInputAndAreCanonicalAndStable) {
  std::mt19937 rng(17);
  for (const Operator& op : operators) {
    SCOPED_TRACE(op.name);
    for (uint32_t dim = 1; dim <= 6; ++dim)
      for (int round = 0; round < 300; ++round) {
        const TestZone input = TestZone::random(rng, dim, 8);
        const Constants l = randomConstants(rng, dim), u = randomConstants(rng, dim);
        TestZone once = input;
        op.apply(once, l, u);
        auto what = [&] { return input.str() + " dim " + std::to_string(dim); };
        const Relation r = dbmCompare(once.data(), input.data(), dim);
        ASSERT_TRUE(r == RELATION_SUPERSET || r == RELATION_EQUAL) << what();
        // Closing a canonical matrix again changes nothing, so a difference here means the
        // operator left an entry that some path still tightens.
        TestZone closed = once;
        ASSERT_TRUE(naiveClose(closed.data(), dim)) << what();
        ASSERT_EQ(closed, once) << what();
        // A loosened lower bound must not be loosened again: x>2 with constant 2 has value -2,
        // which is not below -2.
        TestZone twice = once;
        op.apply(twice, l, u);
        ASSERT_EQ(twice, once) << what();
      }
  }
}

TEST(Extrapolation, DiagonalOperatorsAreCoarserThanClassical) {
  std::mt19937 rng(19);
  for (uint32_t dim = 1; dim <= 6; ++dim)
    for (int round = 0; round < 300; ++round) {
      const TestZone input = TestZone::random(rng, dim, 8);
      const Constants m = randomConstants(rng, dim);
      Constants l = m, u = m;  // smaller constants coarsen further
      for (uint32_t k = 1; k < dim; ++k) {
        if (m[k] > 0 && (rng() & 1)) l[k] = m[k] - 1;
        if (m[k] > 0 && (rng() & 1)) u[k] = m[k] - 1;
      }
      TestZone classical = input, diagonal = input, lu = input, luSame = input;
      dbmExtrapolateMax(classical.data(), dim, m.data());
      dbmExtrapolateMaxDiagonal(diagonal.data(), dim, m.data());
      dbmExtrapolateLUDiagonal(lu.data(), dim, l.data(), u.data());
      dbmExtrapolateLUDiagonal(luSame.data(), dim, m.data(), m.data());
      const std::string what = input.str();
      ASSERT_EQ(luSame, diagonal) << what;
      // Together with the LU check below this gives the chain of inclusions: classical within
      // diagonal within LU.
      Relation r = dbmCompare(diagonal.data(), classical.data(), dim);
      ASSERT_TRUE(r == RELATION_SUPERSET || r == RELATION_EQUAL) << what;
      r = dbmCompare(lu.data(), diagonal.data(), dim);
      ASSERT_TRUE(r == RELATION_SUPERSET || r == RELATION_EQUAL) << what;
    }
}

// The LU operator written from its definition, entry by entry, closed by Floyd-Warshall: the
// operator's branch-free rows and its closure of the loosened entries or of the changed rows
// must give the same matrix. Every other input has been extrapolated before with other
// constants, and every third round leaves some clocks without any constant, as a search meets
// its zones (few entries loosened at a time).
TEST(Extrapolation, LUDiagonalMatchesItsDefinition) {
  std::mt19937 rng(23);
  for (uint32_t dim = 1; dim <= 9; ++dim)
    for (int round = 0; round < 600; ++round) {
      TestZone input = TestZone::random(rng, dim, 8);
      Constants l = randomConstants(rng, dim), u = randomConstants(rng, dim);
      if (round % 2 == 1) {
        const Constants earlierL = randomConstants(rng, dim), earlierU = randomConstants(rng, dim);
        dbmExtrapolateLUDiagonal(input.data(), dim, earlierL.data(), earlierU.data());
        if (rng() % 2 == 0) dbmDelay(input.data(), dim);
      }
      if (round % 3 == 0)
        for (uint32_t k = 1; k < dim; ++k)
          if (rng() % 2 == 0) l[k] = u[k] = DBM_NO_CONSTANT;
      TestZone expected = input;
      int32_t* d = expected.data();
      // Decisions read the untouched input while d is rewritten, so loosening one entry cannot
      // change the test of a later one.
      const int32_t* in = input.data();
      for (uint32_t i = 1; i < dim; ++i)
        for (uint32_t j = 0; j < dim; ++j) {
          if (i == j) continue;
          // Row 0 holds negated lower bounds: x>=5 has value -5, and with l = 2, -5 < -2 frees the
          // row of x except its diagonal.
          const bool lowerBeyond = dbmBoundValue(in[i]) < -l[i];
          const bool entryBeyond = dbmBoundValue(in[i * dim + j]) > l[i];
          // False for j = 0, since in[0] has value 0 and u[0] is 0; upper bounds are judged by the
          // other two tests.
          const bool columnBeyond = dbmBoundValue(in[j]) < -u[j];
          if (lowerBeyond || entryBeyond || columnBeyond) d[i * dim + j] = DBM_INFINITY;
        }
      for (uint32_t j = 1; j < dim; ++j)
        if (dbmBoundValue(in[j]) < -u[j]) d[j] = u[j] >= 0 ? -2 * u[j] : DBM_LE_ZERO;
      // Entries were only loosened, so a non-empty input cannot close to an empty zone.
      ASSERT_TRUE(naiveClose(d, dim));
      TestZone actual = input;
      dbmExtrapolateLUDiagonal(actual.data(), dim, l.data(), u.data());
      ASSERT_EQ(actual.matrixText(), expected.matrixText()) << input.str() << " dim " << dim;
    }
}

}  // namespace

#include "dbm/raw_bound.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(RawBound, BuildersEncodeAndClampConstants) {
  struct Case {
    int32_t c;
    bool strict;
    RawBound raw;
  };
  const Case cases[] = {
      {0, false, 1},
      {0, true, 0},
      {3, false, 7},
      {-3, true, -6},
      {DBM_MAX_CONSTANT, false, 2 * DBM_MAX_CONSTANT + 1},
      {-DBM_MAX_CONSTANT, true, -2 * DBM_MAX_CONSTANT},
      {DBM_MAX_CONSTANT + 1, false, DBM_INFINITY},  // too large: no bound
      {1 << 30, true, DBM_INFINITY},                // 2c would overflow
      {INT_MAX, false, DBM_INFINITY},
      {-DBM_MAX_CONSTANT - 1, false, DBM_EMPTY_BOUND},
      {INT_MIN, true, DBM_EMPTY_BOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(dbmBound(c.c, c.strict), c.raw);
  }
}

TEST(RawBound, ArithmeticKeepsStrictness) {
  struct Case {
    RawBound a, b, sum;
  };
  const Case cases[] = {
      {7, 5, 11},  // <= 3 plus <= 2 is <= 5
      {6, 5, 10},  // < 3 plus <= 2 is < 5
      {6, 4, 10},  // < 3 plus < 2 is < 5
      {-5, 7, 1},  // <= -3 plus <= 3 is <= 0
      {-6, 7, 0},  // < -3 plus <= 3 is < 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dbmBoundSum(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(dbmBoundSum(c.b, c.a), c.sum) << c.b << " + " << c.a;
  }
  EXPECT_EQ(dbmComplement(7), -6);  // not (d <= 3) is -d < -3
  EXPECT_EQ(dbmComplement(-6), 7);
  EXPECT_TRUE(dbmIsInconsistent(7, -7));   // d <= 3 and -d <= -4
  EXPECT_FALSE(dbmIsInconsistent(7, -5));  // d <= 3 and -d <= -3: d = 3
  EXPECT_TRUE(dbmIsInconsistent(6, -5));   // d < 3 and -d <= -3
  EXPECT_FALSE(dbmIsInconsistent(DBM_INFINITY, DBM_EMPTY_BOUND));
  EXPECT_TRUE(dbmIsInconsistent(dbmWeakBound(DBM_MAX_CONSTANT), DBM_EMPTY_BOUND));
}

}  // namespace

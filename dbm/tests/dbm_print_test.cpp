/*
 * Compares printed zones and constraints with exact strings, which fixes the order of the
 * constraints, the separators and the strictness signs. Zones come from TestZone::parse, single
 * constraints from raw bounds.
 */
#include "dbm/dbm_print.h"

#include <gtest/gtest.h>

#include <sstream>

#include "dbm/tests/test_zone.h"

namespace {

TEST(DbmPrintConstraints, WritesTheFiniteEntriesRowByRow) {
  struct Case {
    const char* zone;
    std::vector<std::string> clocks;
    const char* text;
  };
  // The whole closed matrix is printed, so implied bounds appear as well: x>=3 with y<5 gives
  // y-x<2, and x-y<-2 with x>=0 gives y>2.
  const Case cases[] = {
      {"true", {"x", "y"}, ""},
      {"x>0, x<=2", {"x"}, "x>0, x<=2"},
      {"x>=3, y<5", {"x", "y"}, "x>=3, y<5, y-x<2"},
      {"x-y<-2", {"x", "y"}, "y>2, x-y<-2"},
      {"x==1, y==1", {"x", "y"}, "x>=1, y>=1, x<=1, x-y<=0, y<=1, y-x<=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const TestZone z = TestZone::parse(c.zone, c.clocks);
    std::ostringstream out;
    dbmPrintConstraints(out, z.data(), z.dim(), z.clockNames());
    EXPECT_EQ(out.str(), c.text);
  }
}

TEST(DbmPrintConstraint, WritesOneDifference) {
  const std::vector<std::string> names = {"t(0)", "x", "y"};
  struct Case {
    uint32_t i, j;
    RawBound b;
    const char* text;
  };
  const Case cases[] = {
      {1, 2, weak(3), "x-y<=3"},
      {2, 1, strict(-2), "y-x<-2"},
      {1, 0, weak(0), "x-t(0)<=0"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    dbmPrintConstraint(out, c.i, c.j, c.b, names);
    EXPECT_EQ(out.str(), c.text);
  }
}

}  // namespace

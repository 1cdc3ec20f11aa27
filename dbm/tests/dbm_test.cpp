#include "dbm/dbm.h"

#include <gtest/gtest.h>

#include "dbm/tests/test_zone.h"

TEST(DbmTighten, StrictAndWeakMeetAtZero) {
  struct Case {
    const char* zone;
    RawBound bound;
    bool nonEmpty;
  };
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

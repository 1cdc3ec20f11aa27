// Receiving a counterexample's trace identifiers and stopping the search that found it.
#include "trace/trace_stop_sink.h"

#include <gtest/gtest.h>

#include "property/property_keys.h"

namespace verifier {
namespace {

// Stands in for the search: counts the stop requests it is sent.
class StopTarget : public pipeline::Connectable {
public:
  void setProperty(const char* key, void* value) override {
    if (key == KEY_STOP && *static_cast<bool*>(value)) ++stops;
  }
  int stops = 0;
};

TEST(TraceStopSink, KeepsTheLastPairAndStopsTheTargetEachTime) {
  StopTarget target;
  TraceStopSink sink(&target);
  TraceIdPair ids{4, 9};
  EXPECT_TRUE(sink.put(&ids));
  ids = {2, NO_TRACE};
  EXPECT_TRUE(sink.put(&ids));
  EXPECT_TRUE(sink.found);
  EXPECT_EQ(sink.first, 2);
  EXPECT_EQ(sink.second, NO_TRACE);
  EXPECT_EQ(target.stops, 2);
}

}  // namespace
}  // namespace verifier
